// The sorting group manager: renderers without a group, the search past groups that do not
// govern, the dirty list's order, the frame's records of top-level groups, and the player-loop
// system it installs.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/2D/Sorting/SortingGroupManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::vector<SortingGroup*>* s_SortingGroupUpdates = nullptr;

// SortingGroup::update is a plain function pointer with no context argument, so the recorder finds
// the running test's vector through a static pointer.
void RecordSortingGroupUpdate(SortingGroup& group)
{
    if (s_SortingGroupUpdates != nullptr)
        s_SortingGroupUpdates->push_back(&group);
}

class SortingGroupManagerTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        s_SortingGroupUpdates = &m_Updates;
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so that an update running from there on records
        // nothing.
        s_SortingGroupUpdates = nullptr;
        UnloadTestFixture::TearDown();
    }

    GameObject& Child(const char* name, GameObject& parent)
    {
        GameObject& go = MakeGameObject(name);
        go.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
        return go;
    }
    MeshRenderer& AddRenderer(GameObject& go)
    {
        return *static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>()));
    }
    // The manager stores the address of the group it is given, so the returned value has to sit in
    // its final variable before AddSortingGroup is called.
    static SortingGroup Group(GameObject& go, int16_t layer = 0, int16_t order = 0)
    {
        SortingGroup group;
        group.gameObject = &go;
        group.added = true;
        group.sortingLayer = layer;
        group.sortingOrder = order;
        group.update = &RecordSortingGroupUpdate;
        return group;
    }

    std::vector<SortingGroup*> m_Updates;
};
} // namespace

TEST_F(SortingGroupManagerTest, ARendererWithoutASortingGroupReadsNoGroupAfterActivation)
{
    ASSERT_NE(GetSortingGroupManager(), nullptr);
    GameObject& go = MakeGameObject("Alone");
    MeshRenderer& renderer = AddRenderer(go);
    EXPECT_EQ(renderer.GetSortingGroupID(0), kNoSortingGroup);
    renderer.SetSortingGroupID(7, 0); // left from a group that no longer exists
    go.Deactivate(kNormalDeactivate);
    EXPECT_EQ(renderer.GetSortingGroupID(0), kNoSortingGroup) << "deactivation clears the slot";
    // The slot is filled again because deactivation has just emptied it; the activation that
    // follows then starts from a renderer that has an ID.
    renderer.SetSortingGroupID(9, 0);
    go.Activate();
    renderer.AwakeFromLoad(kAwakeFromLoadActivation);
    EXPECT_EQ(renderer.GetSortingGroupID(0), 9u) << "a slot with an ID only marks that group";
    renderer.SetSortingGroupID(kNoSortingGroup, 0);
    // A non-zero order is stored beside the empty ID, so a clear that wiped more than the ID would
    // show up as a lost 0x55.
    renderer.SetSortingGroupOrder(0x55, 0);
    renderer.AwakeFromLoad(kAwakeFromLoadActivation);
    EXPECT_EQ(renderer.GetSortingGroupID(0), kNoSortingGroup);
    EXPECT_EQ(renderer.GetSortingGroupOrder(0), 0x55u) << "only the ID bits are cleared";
}

TEST_F(SortingGroupManagerTest, TheSearchSkipsGroupsThatDoNotGovernAndContinuesAboveThem)
{
    // A local manager starts with an empty table, so the IDs below begin at 0 whatever the global
    // manager holds.
    SortingGroupManager manager(kMemTempAlloc);
    GameObject& top = MakeGameObject("Top");
    GameObject& middle = Child("Middle", top);
    GameObject& leaf = Child("Leaf", middle);
    MeshRenderer& renderer = AddRenderer(leaf);
    EXPECT_EQ(manager.FindSortingGroup(renderer), nullptr) << "an empty table";

    SortingGroup topGroup = Group(top);
    SortingGroup middleGroup = Group(middle);
    manager.AddSortingGroup(topGroup);
    manager.AddSortingGroup(middleGroup);
    EXPECT_EQ(topGroup.sortingGroupID, 0u);
    EXPECT_EQ(middleGroup.sortingGroupID, 1u);
    EXPECT_EQ(manager.FindSortingGroup(renderer), &middleGroup) << "the nearest";

    struct Case
    {
        const char* what;
        bool enabled;
        bool added;
    };
    // Each case turns off just one of the two flags, which shows that either one alone is enough
    // to make the search pass over the group.
    const Case skipped[] = {{"disabled", false, true}, {"on an inactive game object", true, false}};
    for (const Case& c : skipped)
    {
        middleGroup.enabled = c.enabled;
        middleGroup.added = c.added;
        EXPECT_EQ(manager.FindSortingGroup(renderer), &topGroup) << c.what;
        // With Middle already skipped, disabling Top as well makes the walk run out of parents,
        // which is the null result.
        topGroup.enabled = false;
        EXPECT_EQ(manager.FindSortingGroup(renderer), nullptr) << c.what << ", and the top one disabled";
        topGroup.enabled = true;
    }
    // Both flags are restored so that leaving the table is the only reason for the next search to
    // skip this group.
    middleGroup.enabled = true;
    middleGroup.added = true;
    // Middle holds the last slot, so the table shrinks to one entry. No group matches the Middle
    // object any more and the search goes on to Top.
    manager.RemoveSortingGroup(middleGroup);
    EXPECT_EQ(middleGroup.sortingGroupID, kNoSortingGroup);
    EXPECT_EQ(manager.FindSortingGroup(renderer), &topGroup) << "a group out of the table";
    EXPECT_EQ(topGroup.sortingGroupID, 0u) << "the others keep their IDs";
}

TEST_F(SortingGroupManagerTest, RenderersQueueTheirGroupsAndTheUpdateRunsThemFrontFirst)
{
    SortingGroupManager manager(kMemTempAlloc);
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    GameObject& c = MakeGameObject("C");
    SortingGroup groupA = Group(a);
    SortingGroup groupB = Group(b);
    SortingGroup groupC = Group(c);
    manager.AddSortingGroup(groupA);
    manager.AddSortingGroup(groupB);
    manager.AddSortingGroup(groupC);

    MeshRenderer& underB = AddRenderer(Child("Under B", b));
    // The renderer has no ID yet, so its group is found by walking from "Under B" up to B. The
    // list is now B.
    manager.UpdateRendererSortingGroup(underB);
    EXPECT_EQ(groupB.dirty, 1);
    EXPECT_EQ(underB.GetSortingGroupID(0), kNoSortingGroup) << "the group writes the renderer's slot, not the manager";

    // The list goes from B to A, B with this call, to C, A, B with the next, and to A, C, B when 0
    // is marked again.
    manager.MarkDirty(0);
    manager.MarkDirty(2);
    manager.MarkDirty(0); // moves to the front again
    manager.MarkDirty(kNoSortingGroup);
    // Three groups occupy IDs 0 to 2, so 3 is the first ID past the table and is ignored, as
    // kNoSortingGroup is.
    manager.MarkDirty(3);
    MeshRenderer& inA = AddRenderer(Child("In A", a));
    // The stored ID sends this renderer straight to MarkDirty(0) without a search, and A is
    // already the head, so the order does not change.
    inA.SetSortingGroupID(0, 0);
    manager.UpdateRendererSortingGroup(inA); // already the front: stays
    manager.Update();
    EXPECT_EQ(m_Updates, (std::vector<SortingGroup*>{&groupA, &groupC, &groupB}));
    m_Updates.clear();
    manager.Update();
    EXPECT_TRUE(m_Updates.empty()) << "the list was emptied";
}

TEST_F(SortingGroupManagerTest, TheUpdateRecordsTopLevelGroupsAndLeavesNestedOnes)
{
    SortingGroupManager manager(kMemTempAlloc);
    dynamic_array<SortingGroupSortRecord> records(kMemTempAlloc);
    // With no groups, Update returns before it sizes the record array.
    manager.Update();
    manager.GetSortRecords(records);
    EXPECT_TRUE(records.empty()) << "an empty manager changes nothing";

    GameObject& outer = MakeGameObject("Outer");
    outer.QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    GameObject& inner = Child("Inner", outer);
    inner.QueryComponent<Transform>()->SetPosition(Vector3f(7.0f, 8.0f, 9.0f));
    SortingGroup outerGroup = Group(outer, -2, 40);
    SortingGroup innerGroup = Group(inner, 5, 5);
    manager.AddSortingGroup(outerGroup);
    manager.AddSortingGroup(innerGroup);
    // This has to follow AddSortingGroup, which assigns the outer group's ID; before that the
    // field would still read kNoSortingGroup and mark the inner group as top-level.
    innerGroup.nestedInID = outerGroup.sortingGroupID;
    manager.Update();
    manager.GetSortRecords(records);
    // The array has one record per table slot, so the nested group takes up index 1 even though
    // its values are not filled in.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].position, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(records[0].scale, Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(records[0].sortKey, BaseRenderer::ComputeSortingKey(-2, 40));
    EXPECT_NE(records[1].sortKey, BaseRenderer::ComputeSortingKey(5, 5)) << "a nested group's record is not written";

    outerGroup.sortingOrder = -1;
    outer.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, -4.0f));
    // Nothing was marked dirty after these changes: the records are recomputed from the groups on
    // every update, whether or not any group is queued.
    manager.Update();
    manager.GetSortRecords(records);
    EXPECT_EQ(records[0].position, Vector3f(0.0f, 0.0f, -4.0f));
    EXPECT_EQ(records[0].sortKey, BaseRenderer::ComputeSortingKey(-2, -1));
}

TEST_F(SortingGroupManagerTest, TheManagerRunsAsItsPlayerLoopSystem)
{
    const int slot = FindPlayerLoopSystemSlot("PostLateUpdate/SortingGroupsUpdate");
    ASSERT_GE(slot, 0);
    PlayerLoopNativeFunction function = GetPlayerLoopSystemFunction(static_cast<size_t>(slot));
    ASSERT_NE(function, nullptr) << "start-up installs the manager's update";
    // The installed function takes no arguments and works on the global manager, so the group has
    // to be registered there and not in a local one.
    SortingGroupManager& manager = *GetSortingGroupManager();
    GameObject& go = MakeGameObject("Grouped");
    SortingGroup group = Group(go);
    manager.AddSortingGroup(group);
    manager.MarkDirty(group.sortingGroupID);
    function();
    // The global manager outlives this test, so the local group must leave its table before going
    // out of scope. The check below compares only addresses.
    manager.RemoveSortingGroup(group);
    EXPECT_EQ(m_Updates, (std::vector<SortingGroup*>{&group}));
}

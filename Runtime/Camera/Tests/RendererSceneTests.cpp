// The renderer scene with real mesh renderers: entering and leaving as renderers are enabled and
// their game objects activated, swap-removal with handle rewriting, static slots and placeholders
// of occlusion data, queued changes in pending mode, and the became-visible and became-invisible
// notices across frames.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingVisibleLists.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererParentHierarchy.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// One log is shared by every renderer of a test, in the order the notices arrive, so the ID is
// what tells the renderers apart.
struct SceneEventLog
{
    std::vector<std::pair<int32_t, int>> events; // (renderer ID, event code)
};

// The user data must be the SceneEventLog given to AddEvent. RemoveEvent in TearDown names the
// same function and pointer pair.
void RecordSceneEvent(void* userData, Object* sender, int eventCode)
{
    static_cast<SceneEventLog*>(userData)->events.emplace_back(sender->GetInstanceID(), eventCode);
}

// The scene is global and may already hold entries, so tests measure counts against the number
// found in SetUp instead of against zero.
class RendererSceneTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        m_Scene = &GetRendererScene();
        m_BaseCount = m_Scene->GetEntryCount();
    }
    void TearDown() override
    {
        // The listeners point into m_Log, so they are detached before the base class tears down.
        // This dereferences each pointer, so a test must not destroy a renderer it got from
        // AddRenderer.
        for (MeshRenderer* renderer : m_Renderers)
            renderer->RemoveEvent(&RecordSceneEvent, &m_Log);
        UnloadTestFixture::TearDown();
    }

    // The listener is attached after AddComponent has returned, so the log starts empty for the
    // new renderer even though it may already be in the scene.
    MeshRenderer& AddRenderer(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>()));
        renderer->AddEvent(&RecordSceneEvent, &m_Log);
        m_Renderers.push_back(renderer);
        return *renderer;
    }

    // One culling pass that saw these renderers (as dynamic entries), then the frame's end.
    void Frame(std::initializer_list<const MeshRenderer*> visible)
    {
        std::vector<int32_t> indices;
        // Dynamic lists number entries from the end of the static ones: with 3 static entries,
        // handle 4 becomes index 1. Each renderer passed must therefore be in the scene, at a
        // handle not below the static count.
        for (const MeshRenderer* renderer : visible)
            indices.push_back(renderer->GetSceneHandle() - int32_t(m_Scene->GetStaticCount()));
        // The lists only point at the indices, so the vector must outlive the culling call. An
        // empty frame passes a count of 0, where data() may be null.
        CullingVisibleLists lists;
        lists.indices[CullingVisibleLists::kDynamicList] = indices.data();
        lists.counts[CullingVisibleLists::kDynamicList] = indices.size();
        // Visibility is reported before the frame is closed. A renderer seen in an earlier frame
        // and absent from this one has had its invisible notice once both calls are done.
        m_Scene->NotifySceneCulled(lists);
        m_Scene->NotifyInvisible();
    }

    int Events(const MeshRenderer& renderer, int code) const
    {
        int n = 0;
        // The conditional binds looser than && and tighter than +=, so each event adds 1 when both
        // its ID and code match and 0 otherwise.
        for (const auto& [id, event] : m_Log.events)
            n += id == renderer.GetInstanceID() && event == code ? 1 : 0;
        return n;
    }

    RendererScene* m_Scene = nullptr;
    uint32_t m_BaseCount = 0;
    SceneEventLog m_Log;
    std::vector<MeshRenderer*> m_Renderers;
};
} // namespace

TEST_F(RendererSceneTest, RenderersEnterWhileEnabledOnActiveGameObjectsAndLeaveOtherwise)
{
    MeshRenderer& renderer = AddRenderer("Crate");
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_EQ(m_Scene->GetEntryCount(), m_BaseCount + 1);
    EXPECT_EQ(m_Scene->GetEntry(renderer.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&renderer));

    const SceneHandle handle = renderer.GetSceneHandle();
    renderer.SetEnabled(true); // unchanged: no traffic
    EXPECT_EQ(renderer.GetSceneHandle(), handle);
    EXPECT_EQ(m_Scene->GetEntryCount(), m_BaseCount + 1);

    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(m_Scene->GetEntryCount(), m_BaseCount);
    renderer.SetEnabled(true);
    EXPECT_TRUE(renderer.IsInScene());

    // The component stays enabled here; only its game object changes, which shows that both
    // conditions are needed for a place in the scene.
    renderer.GetGameObject().SetActive(false);
    EXPECT_FALSE(renderer.IsInScene()) << "an inactive game object's renderer leaves";
    // Switching off and on again ends with the component enabled, so the later activation alone is
    // enough to bring it back.
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene()) << "and never enters while inactive";
    renderer.GetGameObject().SetActive(true);
    EXPECT_TRUE(renderer.IsInScene());

    // A third condition, tested with the component enabled and its game object active, so nothing
    // else can explain the exit.
    renderer.SetRenderingAllowed(false);
    EXPECT_FALSE(renderer.IsInScene());
    renderer.SetRenderingAllowed(true);
    EXPECT_TRUE(renderer.IsInScene());
}

TEST_F(RendererSceneTest, RemovingTheLastEntryShrinksAndAnyOtherMovesTheLastEntryIntoItsPlace)
{
    // The three take consecutive handles h, h + 1 and h + 2. Removing C drops the end; removing A
    // then leaves a hole at h, which B fills from h + 1.
    MeshRenderer& a = AddRenderer("A");
    MeshRenderer& b = AddRenderer("B");
    MeshRenderer& c = AddRenderer("C");
    const SceneHandle aHandle = a.GetSceneHandle();
    c.SetEnabled(false);
    EXPECT_EQ(m_Scene->GetEntryCount(), m_BaseCount + 2);
    EXPECT_EQ(b.GetSceneHandle(), aHandle + 1) << "removing the last entry moves nothing";
    a.SetEnabled(false);
    EXPECT_EQ(m_Scene->GetEntryCount(), m_BaseCount + 1);
    EXPECT_EQ(b.GetSceneHandle(), aHandle) << "the last entry took the hole and its handle was rewritten";
    EXPECT_EQ(m_Scene->GetEntry(aHandle).renderer, static_cast<BaseRenderer*>(&b));
}

TEST_F(RendererSceneTest, ABadHandleIsRefusedWithAnError)
{
    // The capture must exist before the bad calls, or their error would not be recorded.
    LogCapture capture;
    EXPECT_EQ(m_Scene->RemoveRenderer(-1), nullptr);
    // Valid handles run from 0 to the count minus 1, so the count itself is the first bad one
    // above the range, as -1 is the first below it.
    EXPECT_EQ(m_Scene->RemoveRenderer(SceneHandle(m_Scene->GetEntryCount())), nullptr);
    EXPECT_TRUE(capture.Contains("Invalid SceneHandle"));
}

TEST_F(RendererSceneTest, PendingModeQueuesAdditionsAndRemovalsUntilTheyAreApplied)
{
    MeshRenderer& stays = AddRenderer("Stays");
    MeshRenderer& enters = AddRenderer("Enters");
    // Done before pending mode starts, so this removal is immediate and the count taken next
    // covers the staying renderer but not the entering one.
    enters.SetEnabled(false);
    const uint32_t before = m_Scene->GetEntryCount();

    m_Scene->SetPendingMode(true);
    enters.SetEnabled(true);
    EXPECT_FALSE(enters.IsInScene()) << "queued: no handle yet";
    EXPECT_EQ(m_Scene->GetEntryCount(), before);
    const SceneHandle handle = stays.GetSceneHandle();
    // The scene is called directly and twice with one handle: the entry is still there while the
    // removal waits, so both calls return the renderer, yet only one removal may be queued.
    EXPECT_EQ(m_Scene->RemoveRenderer(handle), &stays);
    EXPECT_EQ(m_Scene->RemoveRenderer(handle), &stays);
    EXPECT_EQ(m_Scene->GetEntryCount(), before) << "the removal waits too";
    // The removal did not go through the renderer, so the test clears its handle by hand;
    // otherwise it would keep naming a slot that is about to go.
    stays.SetSceneHandle(kInvalidSceneHandle);
    m_Scene->SetPendingMode(false);

    m_Scene->ApplyPendingChanges();
    EXPECT_TRUE(enters.IsInScene());
    EXPECT_EQ(m_Scene->GetEntryCount(), before) << "one removal (queued once) and one addition";
    // Swap-removal does not keep the order of entries, so the whole range added since SetUp is
    // searched instead of one slot.
    for (uint32_t i = m_BaseCount; i < m_Scene->GetEntryCount(); ++i)
        EXPECT_NE(m_Scene->GetEntry(SceneHandle(i)).renderer, static_cast<BaseRenderer*>(&stays));
}

TEST_F(RendererSceneTest, AddThenRemoveInPendingModeCancelsTheAddition)
{
    MeshRenderer& renderer = AddRenderer("Renderer");
    const uint32_t before = m_Scene->GetEntryCount();
    const SceneHandle handle = renderer.GetSceneHandle();
    m_Scene->SetPendingMode(true);
    // The renderer is already in the scene, and this queues a second addition for it. No slot
    // exists for that yet, so the result is the invalid handle.
    EXPECT_EQ(m_Scene->AddRenderer(renderer), kInvalidSceneHandle);
    EXPECT_EQ(m_Scene->GetPendingAdditionCount(), 1u);
    m_Scene->RemoveRenderer(handle); // clears the queued addition of the renderer holding the handle
    renderer.SetSceneHandle(kInvalidSceneHandle);
    m_Scene->SetPendingMode(false);
    m_Scene->ApplyPendingChanges();
    // Only the addition is cancelled; the removal still takes effect. Had both been applied the
    // count would be unchanged, and had both been dropped it would be too.
    EXPECT_EQ(m_Scene->GetEntryCount(), before - 1);
    EXPECT_FALSE(renderer.IsInScene()) << "the cancelled addition did not bring it back";
}

TEST_F(RendererSceneTest, RemoveThenAddInPendingModeRemovesFirstThenAddsAgain)
{
    MeshRenderer& first = AddRenderer("First");
    MeshRenderer& renderer = AddRenderer("Renderer");
    MeshRenderer& last = AddRenderer("Last");
    const uint32_t before = m_Scene->GetEntryCount();
    m_Scene->SetPendingMode(true);
    // With the three at h, h + 1 and h + 2, applying the removal first moves the last one to h +
    // 1, and the addition then lands at h + 2, which is the old count minus 1.
    renderer.SetEnabled(false); // queued removal
    renderer.SetEnabled(true);  // queued addition after it
    EXPECT_FALSE(renderer.IsInScene());
    m_Scene->SetPendingMode(false);
    m_Scene->ApplyPendingChanges();
    EXPECT_EQ(m_Scene->GetEntryCount(), before);
    // An assertion that stops the test, because the lines below use the handle to index the scene.
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_EQ(renderer.GetSceneHandle(), SceneHandle(before - 1)) << "re-added at the end";
    // Checks the link both ways: the handle a renderer holds must lead to the entry that names
    // that renderer, also for the one that was moved.
    EXPECT_EQ(m_Scene->GetEntry(renderer.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&renderer));
    EXPECT_EQ(m_Scene->GetEntry(last.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&last));
    EXPECT_EQ(m_Scene->GetEntry(first.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&first));
}

TEST_F(RendererSceneTest, BecameVisibleOnceOverVisibleFramesAndInvisibleInTheFirstFrameNotSeen)
{
    MeshRenderer& renderer = AddRenderer("Seen");
    // Two frames in a row see the renderer, but a notice belongs to the change from unseen to
    // seen, so the second adds none.
    Frame({&renderer});
    Frame({&renderer});
    EXPECT_EQ(Events(renderer, kObjectEventBecameVisible), 1);
    EXPECT_TRUE(renderer.IsVisibleInScene());
    EXPECT_EQ(Events(renderer, kObjectEventBecameInvisible), 0);
    Frame({});
    EXPECT_EQ(Events(renderer, kObjectEventBecameInvisible), 1);
    EXPECT_FALSE(renderer.IsVisibleInScene());
    Frame({});
    EXPECT_EQ(Events(renderer, kObjectEventBecameInvisible), 1) << "only once";
    // Having gone invisible in between, the renderer changes state again and the total rises from
    // 1 to 2.
    Frame({&renderer});
    EXPECT_EQ(Events(renderer, kObjectEventBecameVisible), 2);
}

TEST_F(RendererSceneTest, RemovingAVisibleRendererSendsInvisibleAndAnInvisibleOneNothing)
{
    MeshRenderer& seen = AddRenderer("Seen");
    MeshRenderer& unseen = AddRenderer("Unseen");
    Frame({&seen});
    // No frame ends after this, so the notice counted below can only come from the removal itself.
    seen.SetEnabled(false);
    unseen.SetEnabled(false);
    EXPECT_EQ(Events(seen, kObjectEventBecameInvisible), 1);
    EXPECT_EQ(Events(unseen, kObjectEventBecameInvisible), 0);
}

TEST_F(RendererSceneTest, OcclusionDataOrdersStaticRenderersFirstAndKeepsTheirSlots)
{
    MeshRenderer& a = AddRenderer("A");
    MeshRenderer& b = AddRenderer("B");
    MeshRenderer& dynamic = AddRenderer("Dynamic");
    // Leave only our renderers in the scene's numbering checks: the static list names b, a
    // renderer that is not loaded, then a.
    const int32_t ids[] = {b.GetInstanceID(), 987654321, a.GetInstanceID()};
    const uint32_t before = m_Scene->GetEntryCount();
    // Slots follow the list: B takes 0, the ID that matches no renderer leaves an empty 1, and A
    // takes 2. The dynamic renderer comes after them, so its handle is read afresh below.
    m_Scene->ApplyOcclusionData(ids, 3);
    EXPECT_EQ(m_Scene->GetStaticCount(), 3u);
    EXPECT_EQ(m_Scene->GetEntryCount(), before + 1) << "one placeholder for the missing renderer";
    EXPECT_EQ(b.GetSceneHandle(), 0);
    EXPECT_EQ(m_Scene->GetEntry(1).renderer, nullptr);
    EXPECT_EQ(a.GetSceneHandle(), 2);
    EXPECT_EQ(m_Scene->GetEntry(dynamic.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&dynamic));

    // A static slot leaves a placeholder behind: the count and the others' slots stay.
    const uint32_t count = m_Scene->GetEntryCount();
    // Swap-removal would put another renderer into slot 0 and break the numbering the occlusion
    // data relies on, so a static entry is emptied in place.
    b.SetEnabled(false);
    EXPECT_EQ(m_Scene->GetEntryCount(), count);
    EXPECT_EQ(m_Scene->GetEntry(0).renderer, nullptr);
    EXPECT_EQ(a.GetSceneHandle(), 2);

    // Visible lists count static entries absolutely and dynamic ones after them.
    CullingVisibleLists lists;
    // A is named by its slot, 2, while the dynamic renderer's handle is reduced by the 3 static
    // slots: handle 3 would be index 0.
    const int32_t staticVisible[] = {2};
    const int32_t dynamicVisible[] = {dynamic.GetSceneHandle() - 3};
    lists.indices[0] = staticVisible;
    lists.counts[0] = 1;
    lists.indices[1] = dynamicVisible;
    lists.counts[1] = 1;
    m_Scene->NotifySceneCulled(lists);
    EXPECT_EQ(Events(a, kObjectEventBecameVisible), 1);
    EXPECT_EQ(Events(dynamic, kObjectEventBecameVisible), 1);

    // The two placeholders are slot 0, emptied when B was disabled, and slot 1, empty from the
    // start. Closing the gaps may move entries, so handles are read again afterwards.
    m_Scene->CleanupOcclusionData();
    EXPECT_EQ(m_Scene->GetStaticCount(), 0u);
    EXPECT_EQ(m_Scene->GetEntryCount(), count - 2) << "both placeholders removed";
    for (uint32_t i = 0; i < m_Scene->GetEntryCount(); ++i)
        EXPECT_NE(m_Scene->GetEntry(SceneHandle(i)).renderer, nullptr);
    EXPECT_EQ(m_Scene->GetEntry(a.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&a));
    EXPECT_EQ(m_Scene->GetEntry(dynamic.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&dynamic));
}

TEST_F(RendererSceneTest, TheFirstRendererOfAGameObjectSetsTheParentInterestAndTheLastClearsIt)
{
    // Built without AddRenderer because two renderers must share one game object; no listener is
    // attached, so the log plays no part here.
    GameObject& go = MakeGameObject("Two");
    auto* first = static_cast<Renderer*>(AddComponent(go, TypeOf<MeshRenderer>()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Renderer::GetRenderersInSceneOfGameObject(go.GetInstanceID()), 1);
    EXPECT_TRUE(GetRendererParentHierarchyInterest(go));
    // A second renderer of another kind on the same game object.
    auto* second = static_cast<Renderer*>(AddComponent(go, TypeOf<LineRenderer>()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Renderer::GetRenderersInSceneOfGameObject(go.GetInstanceID()), 2);
    // The interest follows the count of renderers in the scene: going from 2 to 1 keeps it, and
    // only going from 1 to 0 clears it.
    first->SetEnabled(false);
    EXPECT_TRUE(GetRendererParentHierarchyInterest(go));
    second->SetEnabled(false);
    EXPECT_FALSE(GetRendererParentHierarchyInterest(go));
    EXPECT_EQ(Renderer::GetRenderersInSceneOfGameObject(go.GetInstanceID()), 0);
}

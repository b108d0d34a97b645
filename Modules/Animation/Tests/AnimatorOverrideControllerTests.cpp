// Override controllers over a test base controller: effective and original clip lists, the
// first record of an original winning, overrides that no longer load, change messages that
// drop the animation set, a rebuild after the override clip goes, a missing base controller,
// and the stored form.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace override_controller_tests
{
// A base controller with a fixed clip list and controller data.
class TestBaseController : public RuntimeAnimatorController
{
public:
    DECLARE_OBJECT_CLASS(TestBaseController, RuntimeAnimatorController)
    TestBaseController(MemLabelId label, ObjectCreationMode mode)
        : RuntimeAnimatorController(label, mode), m_ClipList(kMemDynamicArray)
    {
    }
    ~TestBaseController() override = default;

    // The object's own address serves as the data, since the tests only ask whether it is null.
    // Clearing m_HasData makes this base answer as one without controller data.
    const void* GetControllerData(bool) override { return m_HasData ? this : nullptr; }
    AnimationSetBinding* GetAnimationSetBinding() override { return nullptr; }
    const dynamic_array<int32_t>& GetEffectiveClips() override { return m_ClipList; }
    std::string LookupName(uint32_t) override { return "base"; }
    const void* QueryA() override { return this; }
    const void* QueryB() override { return this; }
    const void* QueryC() override { return this; }
    // Returns a copy, while GetEffectiveClips hands out a reference to the member itself. A test
    // can therefore change m_ClipList between queries without touching a dependency list it
    // already holds.
    dynamic_array<int32_t> GetDependencyClips() override { return m_ClipList; }

    dynamic_array<int32_t> m_ClipList;
    bool m_HasData = true;
};
} // namespace override_controller_tests

using override_controller_tests::TestBaseController;

// Neither m_ClipList nor m_HasData is transferred. They are set directly by the tests and would
// not survive a write and read of this object.
template <class TransferFunction>
void TestBaseController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_CLASS(TestBaseController, 930611, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestBaseController)

namespace override_controller_tests
{
class OverrideControllerTest : public testing::Test
{
protected:
    // The object model has to run before the first object is created. Every test starts with four
    // legacy clips, an empty base clip list and an override table to which nothing has been added
    // yet. No test gets AwakeFromLoad from here, so one that needs it calls it itself.
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Base = CreateObjectFromCode<TestBaseController>();
        for (int i = 0; i < 4; ++i)
        {
            m_Clips.push_back(CreateObjectFromCode<AnimationClip>());
            m_Clips.back()->SetLegacy(true);
        }
        m_Controller = CreateObjectFromCode<AnimatorOverrideController>();
        m_Controller->SetController(m_Base);
    }
    // The controller goes before the clips and the base it refers to, so none of them disappears
    // under a live controller. A test that destroys one of the clips must null its entry in
    // m_Clips, or the clip would be destroyed a second time here.
    void TearDown() override
    {
        DestroySingleObject(m_Controller);
        for (AnimationClip* clip : m_Clips)
            if (clip != nullptr)
                DestroySingleObject(clip);
        DestroySingleObject(m_Base);
    }
    int32_t ID(int clip) const { return m_Clips[clip]->GetInstanceID(); }
    // Appends straight to the controller's table and never replaces a record, so two calls with
    // one original leave two records. A negative replacement stores a null override clip.
    void Override(int original, int replacement)
    {
        m_Controller->GetClips().push_back({m_Clips[original], replacement >= 0 ? m_Clips[replacement] : nullptr});
    }
    // Takes a snapshot, because the controller returns a reference to a list that a later query
    // may refill.
    std::vector<int32_t> Effective()
    {
        const dynamic_array<int32_t>& clips = m_Controller->GetEffectiveClips();
        return std::vector<int32_t>(clips.begin(), clips.end());
    }

    TestBaseController* m_Base = nullptr;
    AnimatorOverrideController* m_Controller = nullptr;
    std::vector<AnimationClip*> m_Clips;
};
} // namespace override_controller_tests

using override_controller_tests::OverrideControllerTest;

TEST_F(OverrideControllerTest, AnEmptyTableGivesTheBaseListAndTheOriginalsSortedOnce)
{
    // The repeated clip 1 separates the two lists: the effective list keeps base order and
    // duplicates (three entries), the original list holds each clip once in ascending ID order
    // (two entries).
    m_Base->m_ClipList = {ID(1), ID(0), ID(1)};
    EXPECT_EQ((std::vector<int32_t>{ID(1), ID(0), ID(1)}), Effective());
    const dynamic_array<int32_t>& originals = m_Controller->GetOriginalClips();
    ASSERT_EQ(2u, originals.size());
    // Instance IDs need not rise in creation order, so the expected order is worked out from the
    // IDs themselves.
    EXPECT_EQ(std::min(ID(0), ID(1)), originals[0]);
    EXPECT_EQ(std::max(ID(0), ID(1)), originals[1]);
}

TEST_F(OverrideControllerTest, OfTwoRecordsWithOneOriginalOnlyTheFirstApplies)
{
    m_Base->m_ClipList = {ID(0), ID(1), ID(0)};
    Override(0, 2);
    Override(0, 3);
    // Clip 0 becomes clip 2 in both places it occurs, clip 1 has no record and stays, and the
    // second record (0 to 3) has no effect.
    EXPECT_EQ((std::vector<int32_t>{ID(2), ID(1), ID(2)}), Effective());
    const dynamic_array<int32_t> dependencies = m_Controller->GetDependencyClips();
    ASSERT_EQ(2u, dependencies.size());
    // There is one entry per record. The record that applies gives clip 2 and the one that lost
    // gives 0 instead of clip 3. The order is left open, so both arrangements pass.
    EXPECT_TRUE((dependencies[0] == ID(2) && dependencies[1] == 0) || (dependencies[1] == ID(2) && dependencies[0] == 0));
}

TEST_F(OverrideControllerTest, DeletingAnOverrideClipInUseRebuildsWithTheOriginal)
{
    m_Base->m_ClipList = {ID(0), ID(1)};
    Override(1, 2);
    m_Controller->AwakeFromLoad(kAwakeFromLoadFromFile);
    AnimationSetBinding* binding = m_Controller->GetAnimationSetBinding();
    ASSERT_NE(nullptr, binding);
    ASSERT_EQ(2u, binding->animationSet->clipCount);
    // The base list is {0, 1} and the record maps 1 to 2, so the set holds clips 0 and 2 in that
    // order.
    EXPECT_EQ(m_Clips[2], binding->animationSet->clips[1].clip);
    EXPECT_EQ(1u, m_Clips[2]->GetUsers().size()) << "the controller depends on the override clip";

    // Event values are added up, so a single 2 gives 2, while an extra rebuild event 1 would give
    // 3.
    int notified = 0;
    ChangeCallback callback;
    callback.Assign(ChangeCallback(&m_Controller->GetChangeCallbacks(), &notified,
                                   [](void* userData, int event) { *static_cast<int*>(userData) += event; }));
    DestroySingleObject(m_Clips[2]);
    m_Clips[2] = nullptr;
    EXPECT_EQ(2, notified) << "invalidated (2) by the deletion";
    // This query builds a new set. The record still names the deleted clip, which no longer loads,
    // so slot 1 falls back to clip 1.
    binding = m_Controller->GetAnimationSetBinding();
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(m_Clips[1], binding->animationSet->clips[1].clip) << "the original takes its place again";
    EXPECT_EQ(m_Clips[0], binding->animationSet->clips[0].clip);
    // The registration leaves the controller's list here, while the counter it writes to still
    // exists.
    callback.Assign(ChangeCallback());
}

TEST_F(OverrideControllerTest, AModifiedClipOrBaseDropsTheSetAndTellsTheControllersUsers)
{
    m_Base->m_ClipList = {ID(0)};
    Override(0, 3);
    m_Controller->AwakeFromLoad(kAwakeFromLoadFromFile);
    // A second override controller on top of the first.
    AnimatorOverrideController* top = CreateObjectFromCode<AnimatorOverrideController>();
    // The chain is base, m_Controller, top. Clip 0 of the base reaches top as clip 3, because top
    // sees the effective list of the controller below it.
    top->SetController(m_Controller);
    top->AwakeFromLoad(kAwakeFromLoadFromFile);
    // The set is built before the callbacks are registered, so the recorded events begin with the
    // rename.
    ASSERT_NE(nullptr, top->GetAnimationSetBinding());
    EXPECT_EQ(m_Clips[3], top->GetAnimationSetBinding()->animationSet->clips[0].clip);
    std::vector<int> events[2];
    const ChangeCallback::Function record = [](void* userData, int event)
    { static_cast<std::vector<int>*>(userData)->push_back(event); };
    ChangeCallback lower;
    lower.Assign(ChangeCallback(&m_Controller->GetChangeCallbacks(), &events[0], record));
    ChangeCallback upper;
    upper.Assign(ChangeCallback(&top->GetChangeCallbacks(), &events[1], record));
    m_Clips[3]->SetName("Renamed"); // "OnDidModifyMotion" to its users
    EXPECT_EQ(std::vector<int>{2}, events[0]) << "the clip's user is invalidated";
    EXPECT_EQ(std::vector<int>{2}, events[1]) << "and passes it on to its own users";
    // Nothing is rebuilt eagerly; the next query does it (event 1 first).
    ASSERT_NE(nullptr, top->GetAnimationSetBinding());
    // The 2 came from dropping the set, the 1 from building it again during the query.
    EXPECT_EQ((std::vector<int>{2, 1}), events[1]);
    EXPECT_EQ(m_Clips[3], top->GetAnimationSetBinding()->animationSet->clips[0].clip);
    // A change of the base controller reaches the override controller through its link.
    m_Base->GetControllerUsers().NotifyUsers(kOnDidModifyAnimatorController);
    EXPECT_EQ((std::vector<int>{2, 2}), events[0]); // its lists were refilled on the query, not rebuilt
    lower.Assign(ChangeCallback());
    upper.Assign(ChangeCallback());
    // TearDown knows nothing of this second controller, so it is destroyed here, before the
    // controller below it.
    DestroySingleObject(top);
}

TEST_F(OverrideControllerTest, WithoutABaseControllerTheTableIsEmptiedAndQueriesAnswerNothing)
{
    Override(0, 1);
    m_Controller->SetController(nullptr);
    // The record added above survives SetController(nullptr) only until this point at the latest:
    // after waking without a base the table must be empty.
    m_Controller->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_TRUE(m_Controller->GetClips().empty());
    EXPECT_EQ(nullptr, m_Controller->GetAnimationSetBinding());
    EXPECT_EQ(nullptr, m_Controller->GetControllerData(true));
    EXPECT_EQ(nullptr, m_Controller->QueryC());
    EXPECT_EQ("", m_Controller->LookupName(5));
    EXPECT_TRUE(m_Controller->GetEffectiveClips().empty());
    // A base without controller data empties the table as well.
    Override(0, 1);
    m_Base->m_HasData = false;
    m_Controller->SetController(m_Base);
    m_Controller->Rebuild();
    EXPECT_TRUE(m_Controller->GetClips().empty());
    // Unlike the case with no base at all, where the answer was empty, a base without data is
    // still asked for names.
    EXPECT_EQ("base", m_Controller->LookupName(5));
}

TEST_F(OverrideControllerTest, TheStoredFormNamesTheBaseAndThePairsInOrder)
{
    Override(0, 1);
    Override(2, -1);
    TypeTree tree;
    TypeTreeGenerate generate(tree, 0);
    m_Controller->VirtualTransfer(generate);
    std::string text;
    // One line per tree node, type first and then field, so that a plain text search finds either.
    for (int node = 0; node < static_cast<int>(tree.GetNodeCount()); ++node)
        text += std::string(tree.GetTypeName(node)) + " " + tree.GetFieldName(node) + "\n";
    for (const char* field : {"m_Name", "m_Controller", "PPtr<RuntimeAnimatorController>", "m_Clips",
                              "AnimationClipOverride", "m_OriginalClip", "m_OverrideClip", "PPtr<AnimationClip>"})
        EXPECT_NE(std::string::npos, text.find(field)) << field << "\n" << text;
    // The element type of the pair list is described in the tree, so the first hit of each name
    // shows the order in which a pair is stored.
    EXPECT_LT(text.find("m_OriginalClip"), text.find("m_OverrideClip"));
}

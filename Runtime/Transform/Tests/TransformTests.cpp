// The transform as a component: what a new one holds, and how the game object's replacement and
// merging of transform components leave the tree and its storage.
#include <gtest/gtest.h>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Tests/TransformTestHelpers.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

using namespace TransformTestHelpers;

namespace
{
class TransformTest : public GameObjectTestBase
{
};
} // namespace

TEST_F(TransformTest, ANewTransformIsAResetRootWithoutStorage)
{
    // Made with no game object and without Track, so the test frees it itself. The delete at the
    // end is the counterpart of this call and must stay the last use of the pointer.
    Transform* transform = NewObjectUnregistered<Transform>();
    EXPECT_EQ(transform->GetTransformHierarchy(), nullptr);
    EXPECT_EQ(transform->GetTransformIndex(), 0u);
    EXPECT_EQ(transform->GetParent(), nullptr);
    EXPECT_EQ(transform->GetChildCount(), 0);
    EXPECT_EQ(transform->GetScene(), nullptr);
    EXPECT_FALSE(transform->IsInSceneRootList());
    // The list node already points back at its transform while it is in no list, so code that
    // walks a root list can get from node to transform without a separate set-up step.
    EXPECT_EQ(transform->GetSceneRootNode().GetData(), transform);
    // With no hierarchy there is no slot to read, so the checks go to the staging values the
    // transform holds itself. The scale has to start at one, not zero.
    EXPECT_EQ(transform->GetStagingLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(transform->GetStagingLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(transform->GetStagingLocalScale(), Vector3f(1.0f, 1.0f, 1.0f));
    DeleteObjectWithoutUnregister(transform);
}

TEST_F(TransformTest, AGameObjectsTransformIsAnAwakeRoot)
{
    GameObject& go = MakeGameObject("Root");
    Transform& transform = *go.QueryTransform();
    // A root answers with itself rather than null, so callers can use GetRoot without a special
    // case.
    EXPECT_EQ(transform.GetRoot(), &transform);
    EXPECT_TRUE(transform.IsSceneRoot());
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(1.0f, 1.0f, 1.0f));
    ExpectHierarchyMatchesTree(transform);
}

TEST_F(TransformTest, ReplacingTheTransformComponentKeepsTheTree)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Go");
    GameObject& child = MakeGameObject("Child");
    Parent(go, parent);
    Parent(child, go);
    // All six numbers differ, so a value that lands in the wrong transform or on the wrong axis
    // shows up below.
    go.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    child.QueryTransform()->SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));

    // Adding a second transform class goes through replacement, not through a second component.
    // From here on the transform must be fetched again from the game object, as a pointer taken
    // earlier would still name the old one.
    TestTransform& replacement = Add<TestTransform>(go);
    ASSERT_EQ(go.QueryTransform(), &replacement);
    EXPECT_EQ(replacement.GetParent(), parent.QueryTransform());
    EXPECT_EQ(parent.QueryTransform()->GetChild(0), &replacement);
    EXPECT_EQ(child.QueryTransform()->GetParent(), &replacement);
    EXPECT_EQ(replacement.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(child.QueryTransform()->GetLocalPosition(), Vector3f(4.0f, 5.0f, 6.0f));
    ExpectHierarchyMatchesTree(*parent.QueryTransform());
}

TEST_F(TransformTest, MergingTransformsOnCheckKeepsTheTree)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Go");
    GameObject& child = MakeGameObject("Child");
    Parent(go, parent);
    Parent(child, go);
    child.QueryTransform()->SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
    // A second transform of the same class, as corrupt data could bring.
    Transform* extra = static_cast<Transform*>(ProduceComponent(TypeOf<Transform>(), nullptr));
    ASSERT_NE(extra, nullptr);
    // Appending the pair directly leaves the game object with two transforms, the state
    // CheckConsistency has to repair. Add would not do, since it replaces the existing transform,
    // as the test above shows.
    go.AppendComponentPair(extra);
    extra->AwakeFromLoad(kAwakeFromLoadFromCode);
    {
        // The capture lives only in this block, so it sees the messages of the check and nothing
        // that is logged later.
        LogCapture capture;
        go.CheckConsistency();
        EXPECT_TRUE(capture.Contains("GameObject has multiple Transform components! Merged into single one."));
    }
    // The test does not fix which of the two survives. If the extra one lost, the game object no
    // longer holds it and it must be destroyed here; if it won, it belongs to the game object and
    // must be left alone.
    if (extra != go.QueryTransform())
        DestroySingleObject(extra);
    EXPECT_EQ(child.QueryTransform()->GetParent(), go.QueryTransform());
    EXPECT_EQ(child.QueryTransform()->GetLocalPosition(), Vector3f(4.0f, 5.0f, 6.0f));
    ExpectHierarchyMatchesTree(*parent.QueryTransform());
}

TEST_F(TransformTest, TakingOverASlotMovesTheStorageOnly)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    Transform& old = *child.QueryTransform();
    old.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Hierarchy and index are saved before the move, because old has neither afterwards and the
    // checks need to know which slot it gave up.
    const TransformAccess access = old.GetTransformAccess();

    Transform* replacement = CreateObjectFromCode<Transform>();
    Track(replacement);
    replacement->TakeOverHierarchySlot(old);
    EXPECT_EQ(replacement->GetTransformAccess(), access);
    // Ownership runs both ways: the transform knows its slot and the slot names its transform. A
    // takeover that updated one side only would fail here or on the line above.
    EXPECT_EQ(access.hierarchy->transforms[access.index], replacement);
    EXPECT_EQ(old.GetTransformHierarchy(), nullptr);
    // The local values come along too and can be read from the staging copy of the new transform.
    EXPECT_EQ(replacement->GetStagingLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));

    // And back, so that the tree is whole again.
    old.TakeOverHierarchySlot(*replacement);
    EXPECT_EQ(old.GetTransformAccess(), access);
    EXPECT_EQ(replacement->GetTransformHierarchy(), nullptr);
    ExpectHierarchyMatchesTree(*root.QueryTransform());
}

// A rect transform added to a game object that has a plain transform takes over the old slot
// instead of new storage, turns the old local position into its anchored position (a plain
// parent has a rectangle of zero size, so the local position stays), and systems hear a
// replacement for exactly that slot.
TEST_F(TransformTest, ARectTransformReplacingATransformTakesOverItsSlot)
{
    HierarchyChangeRecorder recorder;
    GameObject& root = MakeGameObject("Root");
    GameObject& go = MakeGameObject("Go");
    GameObject& child = MakeGameObject("Child");
    Parent(go, root);
    Parent(child, go);
    go.QueryTransform()->SetLocalPosition(Vector3f(7.0f, 8.0f, 9.0f));
    const TransformAccess before = go.QueryTransform()->GetTransformAccess();
    // Building the tree is itself recorded, so the entries are dropped here; what is left at the
    // end comes from adding the rect transform alone.
    recorder.entries.clear();

    RectTransform& rect = Add<RectTransform>(go);
    ASSERT_EQ(go.QueryTransform(), &rect);
    EXPECT_EQ(rect.GetTransformAccess(), before);
    EXPECT_EQ(before.hierarchy->transforms[before.index], &rect);
    // Only x and y go into the anchored position. The depth of 9 has no place there and is checked
    // through the local position.
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(7.0f, 8.0f));
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(child.QueryTransform()->GetParent(), &rect);
    EXPECT_EQ(recorder.Of(kHierarchyChangeReplaced), std::vector<std::string>{"Go"});
    EXPECT_TRUE(recorder.Of(kHierarchyChangeStorage).empty()) << "no storage was rebuilt";
    ExpectHierarchyMatchesTree(*root.QueryTransform());
}

// Replacing the transform of a root keeps the root listed in its scene, under the new transform.
TEST_F(TransformTest, ReplacingARootsTransformKeepsItListedInItsScene)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* scene = manager.CreateEmptyScene(0);
    struct SceneGuard
    {
        RuntimeSceneManager& manager;
        TevraScene* scene;
        // A failed ASSERT returns from the test at once; the destructor still removes the scene
        // then, and on a normal end it does so before the fixture's TearDown.
        ~SceneGuard() { RemoveSceneForTest(scene); }
    } guard{manager, scene};
    // The scene has to be active before the game object is made, so that the new root is listed in
    // it.
    ASSERT_TRUE(manager.SetActiveScene(scene));
    GameObject& go = MakeGameObject("Root");
    Transform* old = go.QueryTransform();
    ASSERT_TRUE(old->IsInSceneRootList());

    TestTransform& replacement = Add<TestTransform>(go);
    EXPECT_TRUE(replacement.IsInSceneRootList());
    EXPECT_EQ(replacement.GetScene(), scene);
    // One root, not two: the new transform takes the old entry's place instead of being listed
    // beside it.
    EXPECT_EQ(scene->GetRootCount(), 1u);
    EXPECT_EQ(FindSceneOfRoot(replacement), scene);
}

// Merging a later rect transform into a kept plain transform's place (a class mismatch on load)
// copies the local values and sets the rect transform's anchored position from them.
TEST_F(TransformTest, MergingIntoARectTransformSetsItsAnchoredPosition)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Go");
    Parent(go, parent);
    go.QueryTransform()->SetLocalPosition(Vector3f(3.0f, 4.0f, 5.0f));
    RectTransform* extra = static_cast<RectTransform*>(ProduceComponent(TypeOf<RectTransform>(), nullptr));
    ASSERT_NE(extra, nullptr);
    go.AppendComponentPair(extra);
    extra->AwakeFromLoad(kAwakeFromLoadFromCode);
    {
        LogCapture capture;
        go.CheckConsistency();
    }
    // The cast gives null for a plain transform. The ASSERT on the next line then stops the test
    // before the pointer is used.
    RectTransform* kept = DynamicObjectCast<RectTransform>(go.QueryTransform());
    ASSERT_EQ(kept, extra);
    EXPECT_EQ(kept->GetParent(), parent.QueryTransform());
    EXPECT_EQ(kept->GetAnchoredPosition(), Vector2f(3.0f, 4.0f));
    EXPECT_EQ(kept->GetLocalPosition(), Vector3f(3.0f, 4.0f, 5.0f));
    // The extra transform was woken without a parent. After the merge it has one, and a transform
    // with a parent must not stay in a scene's root list.
    EXPECT_FALSE(kept->IsInSceneRootList());
    ExpectHierarchyMatchesTree(*parent.QueryTransform());
}

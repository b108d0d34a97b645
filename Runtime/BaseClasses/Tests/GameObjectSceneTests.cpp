// Game objects and scenes: the culling mask a game object takes from its scene, and the scene
// that a transform added by the repair after loading ends up in.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Checks which scene a game object draws its culling mask from, and which scene a transform added
// by CheckConsistency lands in. MakeScene stores its scenes in m_Scenes, and TearDown removes them
// after the base fixture has cleaned up. A test that wants to follow scene moves calls
// ListenForSceneChanges after its scenes are set up. From then on the manager's callback appends
// to m_Moves, which the test reads back.
class GameObjectSceneTest : public GameObjectTestBase
{
protected:
    void TearDown() override
    {
        // Runs first, so that moves caused by the cleanup below are not recorded and the manager
        // keeps no pointer to this fixture after the test.
        GetSceneManager().UnregisterSceneChangedCallback(&Heard, this);
        GameObjectTestBase::TearDown();
        for (TevraScene* scene : m_Scenes)
            RemoveSceneForTest(scene);
    }
    // The name only tells the scenes apart where the test is read; scenes made here have none.
    TevraScene* MakeScene(const char* /*name*/, uint64_t cullingMask)
    {
        TevraScene* scene = GetSceneManager().CreateEmptyScene(0);
        scene->SetCullingMask(cullingMask);
        // TearDown removes what is listed here, so a test that removes a scene itself must also
        // erase its entry.
        m_Scenes.push_back(scene);
        return scene;
    }
    // A game object made the way the loader makes one: registered, not awoken, no components.
    GameObject& MakeLoadedGameObject(const char* name)
    {
        GameObject* gameObject = NewObjectUnregistered<GameObject>();
        Object::AllocateInstanceIDAndRegister(gameObject);
        gameObject->SetName(name);
        Track(gameObject);
        return *gameObject;
    }
    void ListenForSceneChanges() { GetSceneManager().RegisterSceneChangedCallback(&Heard, this); }
    static void Heard(void* userData, GameObject* gameObject, TevraScene* newScene, TevraScene* oldScene)
    {
        // The callback has no this pointer, so the fixture travels as userData. The braces fill
        // Move in declaration order, new scene before old scene.
        static_cast<GameObjectSceneTest*>(userData)->m_Moves.push_back({gameObject, newScene, oldScene});
    }

    struct Move
    {
        GameObject* gameObject;
        TevraScene* newScene;
        TevraScene* oldScene;
    };
    std::vector<TevraScene*> m_Scenes;
    std::vector<Move> m_Moves;
};
} // namespace

TEST_F(GameObjectSceneTest, CullingMaskComesFromTheRootsSceneElseTheActiveSceneElseAllBits)
{
    RuntimeSceneManager& manager = GetSceneManager();
    // Made before any scene exists, so its root belongs to no scene for the whole test and its
    // mask shows the fallback at each stage.
    GameObject& early = MakeGameObject("Early");
    GameObject& bare = MakeBareGameObject("Bare");
    EXPECT_EQ(early.GetSceneCullingMask(), ~uint64_t(0)) << "no scene at all";
    EXPECT_EQ(bare.GetSceneCullingMask(), ~uint64_t(0));

    TevraScene* active = MakeScene("Active", 0x5);
    TevraScene* other = MakeScene("Other", 0x30);
    ASSERT_TRUE(manager.SetActiveScene(active));
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    // Puts the root into the scene that is not active, so 0x30 can come from nowhere but the
    // root's own scene. The child is left untouched and has to go through its parent.
    AddToSceneRoots(*root.QueryTransform(), *other);

    EXPECT_EQ(root.GetSceneCullingMask(), 0x30u) << "the root's own scene";
    EXPECT_EQ(child.GetSceneCullingMask(), 0x30u) << "a child answers with its root's scene";
    EXPECT_EQ(early.GetSceneCullingMask(), 0x5u) << "a root in no scene answers with the active scene";
    EXPECT_EQ(bare.GetSceneCullingMask(), 0x5u) << "so does a game object without a transform";

    other->SetCullingMask(0x100);
    EXPECT_EQ(child.GetSceneCullingMask(), 0x100u) << "the mask is read, not remembered";

    RemoveSceneForTest(active);
    // The first entry is the scene just removed; left in the list, it would be removed a second
    // time in TearDown.
    m_Scenes.erase(m_Scenes.begin());
    EXPECT_EQ(early.GetSceneCullingMask(), 0x100u) << "none set active: the most recently loaded scene";
    other->SetState(TevraScene::kNotLoaded);
    EXPECT_EQ(early.GetSceneCullingMask(), ~uint64_t(0)) << "no scene loaded";
    // The scene was just marked as not loaded, so this answer comes from its being integrated.
    manager.PushIntegratingScene(other);
    EXPECT_EQ(early.GetSceneCullingMask(), 0x100u) << "the scene being integrated";
    manager.FinishSceneLoad(other, kLoadSceneAdditive);
    // Takes the loaded state away again after the load has finished, so the child's mask rests on
    // its root's link to the scene alone.
    other->SetState(TevraScene::kNotLoaded);
    EXPECT_EQ(child.GetSceneCullingMask(), 0x100u) << "its own scene, loaded or not";
}

TEST_F(GameObjectSceneTest, AMissingTransformIsAddedToTheMostRecentlyLoadedScene)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* first = MakeScene("First", 1);
    // Created second, which makes it the most recently loaded scene while the first one is active.
    // The two rules would therefore pick different scenes.
    TevraScene* last = MakeScene("Last", 2);
    ASSERT_TRUE(manager.SetActiveScene(first));
    ListenForSceneChanges();

    GameObject& go = MakeLoadedGameObject("NoTransform");
    LogCapture capture;
    // Adds the missing transform. The new root first enters the active scene and is then moved,
    // which is why the root counts end as 0 and 1.
    go.CheckConsistency();
    Transform* transform = go.QueryTransform();
    ASSERT_NE(transform, nullptr);
    EXPECT_TRUE(capture.Contains("Transform component could not be found on game object. Adding one!"));
    EXPECT_EQ(transform->GetScene(), last) << "not the active scene, which took the new root in";
    EXPECT_EQ(first->GetRootCount(), 0u);
    EXPECT_EQ(last->GetRootCount(), 1u);
    ASSERT_FALSE(m_Moves.empty());
    // Earlier moves may have been recorded on the way, so just the final one, from first to last,
    // is checked.
    const Move& move = m_Moves.back();
    EXPECT_EQ(move.gameObject, &go);
    EXPECT_EQ(move.newScene, last);
    EXPECT_EQ(move.oldScene, first);
}

TEST_F(GameObjectSceneTest, AMissingTransformStaysWhereItIsWhenThatIsTheMostRecentlyLoadedScene)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* loaded = MakeScene("Loaded", 1);
    TevraScene* notLoaded = MakeScene("NotLoaded", 2);
    // With the newer scene out of the running, the active scene and the most recently loaded one
    // are the same, and no second move is due.
    notLoaded->SetState(TevraScene::kNotLoaded);
    ASSERT_TRUE(manager.SetActiveScene(loaded));
    EXPECT_EQ(manager.GetLastLoadedScene(), loaded) << "a scene not loaded does not count";
    ListenForSceneChanges();

    GameObject& go = MakeLoadedGameObject("NoTransform");
    go.CheckConsistency();
    ASSERT_NE(go.QueryTransform(), nullptr);
    EXPECT_EQ(go.QueryTransform()->GetScene(), loaded);
    ASSERT_EQ(m_Moves.size(), 1u) << "only its arrival in the scene";
    // A null old scene marks an arrival from no scene, as opposed to a move between two scenes.
    EXPECT_EQ(m_Moves[0].oldScene, nullptr);
}

TEST_F(GameObjectSceneTest, AMissingTransformJoinsNoSceneWhenNoneIsLoaded)
{
    // Precondition: a loaded scene left behind by another test would take the new transform in and
    // make the checks below fail.
    ASSERT_EQ(GetSceneManager().GetLastLoadedScene(), nullptr);
    GameObject& go = MakeLoadedGameObject("NoTransform");
    go.CheckConsistency();
    ASSERT_NE(go.QueryTransform(), nullptr);
    EXPECT_EQ(go.QueryTransform()->GetScene(), nullptr);
    // The transform is added all the same; it just has no scene and no place in a root list.
    EXPECT_FALSE(go.QueryTransform()->IsInSceneRootList());
}

TEST_F(GameObjectSceneTest, DestroyingARootTakesItOutOfItsSceneEvenWhenItIsSkipped)
{
    TevraScene* scene = MakeScene("Scene", 1);
    ASSERT_TRUE(GetSceneManager().SetActiveScene(scene));
    GameObject& gone = MakeGameObject("Gone");
    GameObject& busy = MakeGameObject("Busy");
    TestComponent& component = Add<TestComponent>(busy, "busy");
    ASSERT_EQ(scene->GetRootCount(), 2u);

    DestroyObjectChecked(&gone, false);
    EXPECT_EQ(scene->GetRootCount(), 1u);

    // The hierarchy destruction skips a game object in activation (the checked destruction refuses
    // it before); its transform still leaves the scene's root list with its hierarchy.
    LogCapture capture;
    component.onDeactivate = [&](TestComponent& self)
    {
        self.onDeactivate = nullptr;
        DestroyObjectHighLevel(&busy);
    };
    // Starts the deactivation during which the handler above asks for the destruction of this same
    // game object.
    busy.SetActive(false);
    EXPECT_TRUE(capture.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
    // The game object and its transform outlive the refused destruction, yet the scene's root
    // count still drops from 1 to 0.
    ASSERT_NE(busy.QueryTransform(), nullptr);
    EXPECT_FALSE(busy.QueryTransform()->IsInSceneRootList());
    EXPECT_EQ(busy.QueryTransform()->GetScene(), nullptr);
    EXPECT_EQ(scene->GetRootCount(), 0u);
}

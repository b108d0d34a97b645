// The scene list, the active scene, the scene for new roots and the root lists.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class SceneManagerTest : public GameObjectTestBase
{
protected:
    void TearDown() override
    {
        for (TevraScene* scene : m_Scenes)
            GetSceneManager().DestroyScene(scene);
        GameObjectTestBase::TearDown();
    }
    TevraScene* MakeScene(const char* name)
    {
        TevraScene* scene = GetSceneManager().CreateEmptyScene(name);
        m_Scenes.push_back(scene);
        return scene;
    }
    std::vector<TevraScene*> m_Scenes;
};
} // namespace

TEST_F(SceneManagerTest, ScenesAndTheActiveOne)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* a = MakeScene("A");
    TevraScene* b = MakeScene("B");
    EXPECT_STREQ(a->GetName(), "A");
    EXPECT_EQ(a->GetState(), TevraScene::kLoaded);
    EXPECT_NE(a->GetHandle(), b->GetHandle());
    EXPECT_EQ(manager.GetSceneByHandle(b->GetHandle()), b);
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    EXPECT_EQ(manager.GetSceneForNewRoots(), nullptr);

    EXPECT_TRUE(manager.SetActiveScene(a));
    EXPECT_FALSE(manager.SetActiveScene(a)) << "already active";
    b->SetState(TevraScene::kLoading);
    EXPECT_FALSE(manager.SetActiveScene(b)) << "not loaded";
    EXPECT_FALSE(manager.SetActiveScene(nullptr));
    EXPECT_EQ(manager.GetActiveScene(), a);

    // A scene being integrated takes the new roots.
    manager.PushIntegratingScene(b);
    EXPECT_EQ(manager.GetSceneForNewRoots(), b);
    EXPECT_EQ(manager.GetActiveScene(), a);
    manager.PopIntegratingScene();
    EXPECT_EQ(manager.GetSceneForNewRoots(), a);

    const int32_t handleOfA = a->GetHandle();
    manager.DestroyScene(a);
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    EXPECT_EQ(manager.GetSceneByHandle(handleOfA), nullptr);
    EXPECT_EQ(manager.GetSceneByHandle(b->GetHandle()), b);
    manager.DestroyScene(a); // unknown now: ignored
}

TEST_F(SceneManagerTest, RootsJoinAndLeaveTheirLists)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* a = MakeScene("A");
    TevraScene* b = MakeScene("B");
    ASSERT_TRUE(manager.SetActiveScene(a));
    GameObject& first = MakeGameObject("First");
    GameObject& second = MakeGameObject("Second");
    Transform& t1 = *first.QueryTransform();
    Transform& t2 = *second.QueryTransform();
    ASSERT_EQ(a->GetRootCount(), 2u);
    EXPECT_EQ(a->GetRootTransforms().begin()->GetData(), &t1) << "roots are appended";

    AddToSceneRoots(t1, *b);
    EXPECT_EQ(t1.GetScene(), b);
    EXPECT_EQ(a->GetRootCount(), 1u);
    EXPECT_EQ(b->GetRootCount(), 1u);
    EXPECT_EQ(FindSceneOfRoot(t1), b);
    RemoveFromSceneRoots(t1);
    EXPECT_EQ(t1.GetScene(), nullptr);
    EXPECT_EQ(FindSceneOfRoot(t1), nullptr);
    RemoveFromSceneRoots(t1); // not listed: nothing

    // A scene that goes away lets its roots go.
    manager.DestroyScene(a);
    EXPECT_EQ(t2.GetScene(), nullptr);
    EXPECT_FALSE(t2.IsInSceneRootList());
}

TEST_F(SceneManagerTest, MovesBetweenScenesAreAnnounced)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* a = MakeScene("A");
    TevraScene* b = MakeScene("B");
    static std::vector<TevraScene*> heard;
    heard.clear();
    auto callback = [](void* userData, GameObject*, TevraScene* to, TevraScene* from)
    {
        EXPECT_EQ(userData, &heard);
        heard.push_back(to);
        heard.push_back(from);
    };
    manager.RegisterSceneChangedCallback(callback, &heard);
    GameObject& go = MakeGameObject("Go");
    NotifyGameObjectSceneChanged(go, a, a);
    EXPECT_TRUE(heard.empty()) << "no move";
    NotifyGameObjectSceneChanged(go, b, a);
    EXPECT_EQ(heard, (std::vector<TevraScene*>{b, a}));
    manager.UnregisterSceneChangedCallback(callback, &heard);
    NotifyGameObjectSceneChanged(go, a, b);
    EXPECT_EQ(heard.size(), 2u);
}

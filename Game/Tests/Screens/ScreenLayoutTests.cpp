// The view's centre: found by its tag (none, a tagged object without the component, the tagged
// one), its cameras gathered at start, and the code that focuses the view on it: both match kinds
// move it to the player's start, and front spawn points face it.
#include <gtest/gtest.h>
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Spawning/FrontSpawnPoint.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace
{
namespace te = TevraEngine;
using Game::ScreenLayout;

class ScreenLayoutTest : public GameSceneTest
{
};

TEST_F(ScreenLayoutTest, TheTaggedObjectsLayoutIsFoundAndNothingElse)
{
    EXPECT_EQ(ScreenLayout::FindTaggedComponent(), nullptr); // no tagged object

    ::GameObject& bare = *MakeGameObject("Bare");
    SetTag(bare, ScreenLayout::kTag);
    EXPECT_EQ(ScreenLayout::FindTaggedComponent(), nullptr); // tagged, but no layout on it
    SetTag(bare, "Untagged");

    auto* untagged = AddGame<ScreenLayout>(*MakeGameObject("Untagged Layout"), "ScreenLayout");
    ::GameObject& viewObject = *MakeGameObject("View");
    auto* view = AddGame<ScreenLayout>(viewObject, "ScreenLayout");
    SetTag(viewObject, ScreenLayout::kTag);
    EXPECT_EQ(ScreenLayout::FindTaggedComponent(), view);
    EXPECT_NE(ScreenLayout::FindTaggedComponent(), untagged);
}

TEST_F(ScreenLayoutTest, AtStartItGathersTheCamerasOnItselfAndBelowInactiveOnesToo)
{
    ::GameObject& viewObject = *MakeGameObject("View");
    AddComponent(viewObject, "Camera");
    ::GameObject& eye = *MakeGameObject("Eye");
    AddComponent(eye, "Camera");
    ASSERT_TRUE(eye.QueryTransform()->SetParent(viewObject.QueryTransform(), false));
    ::GameObject& spare = *MakeGameObject("Spare");
    AddComponent(spare, "Camera");
    ASSERT_TRUE(spare.QueryTransform()->SetParent(eye.QueryTransform(), false));
    spare.Deactivate();
    AddComponent(*MakeGameObject("Elsewhere"), "Camera");

    auto* view = AddGame<ScreenLayout>(viewObject, "ScreenLayout");
    RunFrame();
    ASSERT_NE(view->cameras.Get(), nullptr);
    EXPECT_EQ(view->cameras->length, 3u);
}

TEST_F(ScreenLayoutTest, FrontSpawnPointsFaceTheViewsCentreWhenTheSceneHasOne)
{
    auto* sceneTarget = Wrap<te::Component>(MakeGameObject("Target")->QueryComponent<::Transform>());
    auto* first = AddGame<Game::FrontSpawnPoint>(*MakeGameObject("Front"), "FrontSpawnPoint");
    first->target = sceneTarget;
    RunFrame();
    EXPECT_EQ(first->target.Get(), sceneTarget); // no view centre: the scene's target stays

    ::GameObject& viewObject = *MakeGameObject("View");
    auto* view = AddGame<ScreenLayout>(viewObject, "ScreenLayout");
    SetTag(viewObject, ScreenLayout::kTag);
    auto* second = AddGame<Game::FrontSpawnPoint>(*MakeGameObject("Front 2"), "FrontSpawnPoint");
    second->target = sceneTarget;
    RunFrame();
    EXPECT_EQ(second->target.Get(), view);
}
} // namespace

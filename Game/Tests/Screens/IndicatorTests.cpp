// Off-screen indicators: where the marker of a target out of view sits on the inset screen edge,
// which targets show their marker, a hidden manager leaving them alone, and a target letting its
// marker go when it leaves.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Screens/Match/IndicatorManager.h"
#include "Game/Screens/Match/MarkedTarget.h"
#include "Game/Screens/Match/MarkedUnit.h"
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Tests/Fixtures/SizedScreen.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::IndicatorManager;
using te::Vector3;

struct EdgeCase
{
    const char* name;
    float dx, dz;
    float x, y;
};

// clang-format off
const EdgeCase kEdgeCases[] = {
    // Half extents 8 by 4.
    {"StraightRight", 1.0f, 0.0f, 8.0f, 0.0f},
    {"UpRightAt45", 0.70710678f, 0.70710678f, 4.0f, 4.0f},
    {"DownLeftAt45", -0.70710678f, -0.70710678f, -4.0f, -4.0f},
    {"UpLeftAt45", -0.70710678f, 0.70710678f, -4.0f, 4.0f},
    {"DownRightAt45", 0.70710678f, -0.70710678f, 4.0f, -4.0f},
    // Straight left, up and down: the tangent of 180 or 90 degrees in floats has no reliable
    // sign, yet each marker must sit on the edge towards its target.
    {"StraightLeft", -1.0f, 0.0f, -8.0f, 0.0f},
    {"StraightUp", 0.0f, 1.0f, 0.0f, 4.0f},
    {"StraightDown", 0.0f, -1.0f, 0.0f, -4.0f},
    // No direction at all (the target on the view's centre): the middle of the right edge.
    {"NoDirection", 0.0f, 0.0f, 8.0f, 0.0f},
    // Shallow: the right edge, a tenth of the half width below the middle.
    {"ShallowDownRight", 0.99503719f, -0.09950372f, 8.0f, -0.8f},
    // Steep: the top edge, left of the middle by the cotangent.
    {"SteepUpLeft", -0.24253563f, 0.97014250f, -1.0f, 4.0f},
};
// clang-format on

class EdgeOffsetTest : public testing::TestWithParam<EdgeCase>
{
};

TEST_P(EdgeOffsetTest, TheMarkerSitsWhereTheDirectionLeavesTheInsetRectangle)
{
    const EdgeCase& c = GetParam();
    const Vector3 offset = IndicatorManager::EdgeOffset(c.dx, c.dz, 8.0f, 4.0f);
    EXPECT_NEAR(offset.x, c.x, 1e-4f);
    EXPECT_NEAR(offset.y, c.y, 1e-4f);
    EXPECT_EQ(offset.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeOffsetTest, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// A 1136 x 640 screen; the battle camera 30 above the origin looks straight down at orthographic
// size 16 (28.4 by 16 world units either side of the middle, +z up the screen); the interface
// camera shows 1136 by 640 units and the manager keeps 20 free at the edges (half extents 548 by
// 300). The view's centre object stands at the origin.
class IndicatorTest : public PooledSceneTest
{
protected:
    void SetUp() override
    {
        PooledSceneTest::SetUp();
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        ::GameObject& eye = *MakeGameObject("Battle Camera");
        SetTag(eye, "MainCamera");
        te::GameObject* eyeObject = Wrap<te::GameObject>(&eye);
        te::Transform::set_position(te::GameObject::get_transform(eyeObject), Vector3{0.0f, 30.0f, 0.0f});
        te::Transform::Rotate(te::GameObject::get_transform(eyeObject), Vector3{90.0f, 0.0f, 0.0f});
        auto* battle = Wrap<te::Camera>(AddComponent(eye, "Camera"));
        te::Camera::set_orthographic(battle, true);
        te::Camera::set_orthographicSize(battle, 16.0f);
        ::GameObject& ui = *MakeGameObject("Interface Camera");
        auto* interfaceCamera = Wrap<te::Camera>(AddComponent(ui, "Camera"));
        te::Camera::set_orthographic(interfaceCamera, true);
        te::Camera::set_orthographicSize(interfaceCamera, 320.0f);
        ::GameObject& centre = *MakeGameObject("View Centre");
        SetTag(centre, Game::ScreenLayout::kTag);
        AddGame<Game::ScreenLayout>(centre, "ScreenLayout");
        ::GameObject& managerObject = *MakeGameObject("Indicators");
        te::GameObject::set_layer(Wrap<te::GameObject>(&managerObject), Game::kInterfaceLayer);
        manager = AddGame<IndicatorManager>(managerObject, "IndicatorManager");
        manager->interfaceCamera = interfaceCamera;
        manager->margin = 20.0f;
        // The marker prefab, inactive.
        ::GameObject& prefabObject = *MakeGameObject("Arrow");
        te::GameObject::set_layer(Wrap<te::GameObject>(&prefabObject), Game::kInterfaceLayer);
        te::GameObject::SetActive(Wrap<te::GameObject>(&prefabObject), false);
        arrow = AddGame<Game::EdgeMarker>(prefabObject, "EdgeMarker");
    }
    void TearDown() override
    {
        PooledSceneTest::TearDown();
        SetScreenManager(m_SavedScreen);
    }
    Game::MarkedTarget* Target(const char* name, Vector3 position)
    {
        ::GameObject& object = *MakeGameObject(name);
        auto* target = AddGame<Game::MarkedTarget>(object, "MarkedTarget");
        target->SetPosition(position);
        target->markerPrefab = arrow;
        return target;
    }
    static bool Shown(Game::EdgeMarker* marker)
    {
        return osk::CallVirtual<&Game::UiElement::IsVisible>(static_cast<Game::UiElement*>(marker));
    }

    IndicatorManager* manager = nullptr;
    Game::EdgeMarker* arrow = nullptr;

private:
    SizedScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
};

TEST_F(IndicatorTest, StartTakesTheInsetHalfExtentsOfTheInterface)
{
    RunFrame();
    EXPECT_FLOAT_EQ(manager->halfWidth, 548.0f);
    EXPECT_FLOAT_EQ(manager->halfHeight, 300.0f);
    EXPECT_EQ(IndicatorManager::Instance(), manager);
    EXPECT_TRUE(manager->IsOnScreen(Vector3{28.0f, 0.0f, 15.0f}));
    EXPECT_FALSE(manager->IsOnScreen(Vector3{29.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(manager->IsOnScreen(Vector3{0.0f, 0.0f, -17.0f}));
}

TEST_F(IndicatorTest, ATargetOutOfViewGetsItsMarkerOnTheEdgeTowardsIt)
{
    Game::MarkedTarget* east = Target("East", Vector3{100.0f, 0.0f, 0.0f});
    Game::MarkedTarget* north = Target("North", Vector3{-30.0f, 0.0f, 30.0f});
    Game::MarkedTarget* near = Target("Near", Vector3{5.0f, 0.0f, 5.0f});
    RunFrame(); // starts: markers under the manager, targets registered
    RunFrame();
    ASSERT_EQ(manager->targets->size, 3);
    ASSERT_NE(east->marker.Get(), nullptr);
    EXPECT_EQ(te::Transform::get_parent(east->marker->GetTransform()), manager->GetTransform());
    // East: the middle of the right edge, pointing right.
    EXPECT_TRUE(Shown(east->marker));
    EXPECT_NEAR(east->marker->GetLocalPosition().x, 548.0f, 1e-3f);
    EXPECT_NEAR(east->marker->GetLocalPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(east->marker->GetForward().x, 1.0f, 1e-4f);
    // North-west at 45 degrees: on the top edge, 300 left of the middle.
    EXPECT_TRUE(Shown(north->marker));
    EXPECT_NEAR(north->marker->GetLocalPosition().x, -300.0f, 1e-2f);
    EXPECT_NEAR(north->marker->GetLocalPosition().y, 300.0f, 1e-2f);
    // In view: no marker.
    EXPECT_FALSE(Shown(near->marker));
    // The east target comes into view: its marker hides and keeps its last place.
    east->SetPosition(Vector3{10.0f, 0.0f, 0.0f});
    RunFrame();
    EXPECT_FALSE(Shown(east->marker));
    EXPECT_NEAR(east->marker->GetLocalPosition().x, 548.0f, 1e-3f);
}

TEST_F(IndicatorTest, AHiddenManagerChangesNoTarget)
{
    Game::MarkedTarget* east = Target("East", Vector3{100.0f, 0.0f, 0.0f});
    RunFrame();
    RunFrame();
    ASSERT_TRUE(Shown(east->marker));
    osk::CallVirtual<&Game::UiElement::SetVisible>(static_cast<Game::UiElement*>(manager), false);
    osk::CallVirtual<&Game::UiElement::SetVisible>(static_cast<Game::UiElement*>(east->marker.Get()), true);
    east->SetPosition(Vector3{0.0f, 0.0f, 0.0f});
    RunFrame();
    EXPECT_TRUE(Shown(east->marker));
    EXPECT_NEAR(east->marker->GetLocalPosition().x, 548.0f, 1e-3f);
}

TEST_F(IndicatorTest, ADespawnedTargetReturnsItsMarkerAndIsNoLongerFollowed)
{
    Game::MarkedTarget* east = Target("East", Vector3{100.0f, 0.0f, 0.0f});
    RunFrame();
    Game::EdgeMarker* marker = east->marker;
    ASSERT_NE(marker, nullptr);
    osk::CallVirtual<&Game::IndicatorTarget::Despawn>(static_cast<Game::IndicatorTarget*>(east));
    EXPECT_EQ(manager->targets->size, 0);
    EXPECT_EQ(east->marker.Get(), nullptr);
    EXPECT_FALSE(te::GameObject::get_activeSelf(te::Component::get_gameObject(marker)));
    EXPECT_EQ(te::Transform::get_parent(marker->GetTransform()), nullptr);
    EXPECT_FALSE(te::GameObject::get_activeSelf(te::Component::get_gameObject(east)));
    RunFrame();
}

TEST_F(IndicatorTest, AUnitsMarkerShowsOnlyInsideAnAreaAndGoesWhenTheUnitLeaves)
{
    ::GameObject& areasObject = *MakeGameObject("Areas");
    AddGame<Game::AreaSet>(areasObject, "AreaSet");
    ::GameObject& unitObject = *MakeGameObject("Scout");
    auto* unit = AddGame<Game::CombatUnit>(unitObject, "CombatUnit");
    unit->SetPosition(Vector3{100.0f, 0.0f, 0.0f});
    auto* marked = AddGame<Game::MarkedUnit>(unitObject, "MarkedUnit");
    marked->unit = unit;
    marked->markerPrefab = arrow;
    RunFrame();
    RunFrame();
    ASSERT_NE(marked->marker.Get(), nullptr);
    // Off screen but outside every area: hidden.
    EXPECT_FALSE(Shown(marked->marker));
    ::GameObject& sourceObject = *MakeGameObject("Sight");
    auto* sight = AddGame<Game::FixedAreaSource>(sourceObject, "FixedAreaSource");
    sight->radius = 10.0f;
    sight->SetPosition(Vector3{100.0f, 0.0f, 0.0f});
    RunFrame(); // the source joins the areas as it starts
    RunFrame();
    EXPECT_TRUE(Shown(marked->marker));
    // Straight east of the view's centre: the middle of the inset right edge, pointing east.
    EXPECT_NEAR(marked->marker->GetLocalPosition().x, 548.0f, 1e-3f);
    EXPECT_NEAR(marked->marker->GetLocalPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(marked->marker->GetForward().x, 1.0f, 1e-4f);
    // The unit comes into view: the marker hides.
    unit->SetPosition(Vector3{5.0f, 0.0f, -5.0f});
    RunFrame();
    EXPECT_FALSE(Shown(marked->marker));
    unit->SetPosition(Vector3{100.0f, 0.0f, 0.0f});
    RunFrame();
    ASSERT_TRUE(Shown(marked->marker));
    Game::EdgeMarker* marker = marked->marker;
    unit->Removed.Raise(unit);
    EXPECT_EQ(manager->targets->size, 0);
    EXPECT_FALSE(te::GameObject::get_activeSelf(te::Component::get_gameObject(marker)));
    // The target object stays.
    EXPECT_TRUE(te::GameObject::get_activeSelf(te::Component::get_gameObject(marked)));
}
} // namespace

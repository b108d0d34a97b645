// The battle camera rig: the stored zoom applied and clamped, pinches that zoom within the
// orthographic range and store the level, drags on the map that pan at the zoom's pixel scale
// and coast on a fast release, minimap touches that move the rig smoothly to the snapped place
// within the map bounds; the snap point's unit and control-area rules; the orthographic fit of
// the interface cameras to the screen; the frame rate and quality set at the start of a battle.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <filesystem>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Touch/PickableSurface.h"
#include "Game/Screens/Match/InMatchScreen.h"
#include "Game/Tests/Fixtures/WorldTouchFixture.h"
#include "Game/Units/Battlefield/CameraRig.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Common/FrameRateSetting.h"
#include "Game/Units/Battlefield/MapBounds.h"
#include "Game/Units/Battlefield/MinimapWidget.h"
#include "Game/Units/Battlefield/OrthoCameraFitter.h"
#include "Game/Units/Battlefield/SnapPoint.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using Game::CameraRig;
using te::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

osk::String* ZoomKey()
{
    return osk::NewString(CameraRig::kZoomKey);
}

class CameraRigTest : public WorldTouchTest
{
protected:
    void SetUp() override
    {
        WorldTouchTest::SetUp();
        te::PlayerPrefs::DeleteKey(ZoomKey());
    }
    void TearDown() override
    {
        te::PlayerPrefs::DeleteKey(ZoomKey());
        WorldTouchTest::TearDown();
    }
    // A rig at (0, 30, 0) carrying an orthographic camera, inside map bounds 100 across; started.
    CameraRig* MakeRig()
    {
        ::GameObject& object = *MakeGameObject("Rig");
        m_Bounds = AddGame<Game::MapBounds>(*MakeGameObject("Bounds"), "MapBounds");
        m_Bounds->size = 100.0f;
        auto* rig = AddGame<CameraRig>(object, "CameraRig");
        rig->camera = te::GameObject::AddComponent<te::Camera>(te::Component::get_gameObject(rig));
        te::Camera::set_orthographic(rig->camera, true);
        rig->bounds = m_Bounds;
        rig->panEnabled = true;
        rig->coastDamping = 10.0f;
        rig->coastThreshold = 0.5f;
        rig->SetPosition(Vector3{0.0f, 30.0f, 0.0f});
        RunFrame();
        return rig;
    }
    // A pickable piece of the map, or a unit, on the layer.
    Game::PickableSurface* MakeSurface(int32_t layer)
    {
        ::GameObject& object = *MakeGameObject("Surface");
        object.SetLayer(layer);
        return AddGame<Game::PickableSurface>(object, "PickableSurface");
    }
    static Game::IPickable* Pick(Game::PickableSurface* surface) { return reinterpret_cast<Game::IPickable*>(surface); }
    float SizeOf(CameraRig* rig) { return te::Camera::get_orthographicSize(rig->camera); }

    Game::MapBounds* m_Bounds = nullptr;
};

TEST_F(CameraRigTest, TheStoredZoomIsAppliedClampedAndKeptAsStoredUntilTheNextChange)
{
    te::PlayerPrefs::SetFloat(ZoomKey(), 1.7f);
    CameraRig* rig = MakeRig();
    EXPECT_FLOAT_EQ(SizeOf(rig), 20.0f);
    EXPECT_FLOAT_EQ(rig->GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(te::PlayerPrefs::GetFloat(ZoomKey(), 0.0f), 1.7f);
    EXPECT_FLOAT_EQ(rig->unitsPerPixel, 40.0f / 480.0f);
    // The raw setter stores the level without applying it.
    rig->SetZoomRaw(0.25f);
    EXPECT_FLOAT_EQ(rig->GetZoom(), 0.25f);
    EXPECT_FLOAT_EQ(SizeOf(rig), 20.0f);
}

TEST_F(CameraRigTest, WithoutAStoredZoomTheRigStartsHalfwayAndPinchesZoomWithinTheRange)
{
    m_Screen.m_Width = 1334;
    m_Screen.m_Height = 750;
    CameraRig* rig = MakeRig();
    EXPECT_FLOAT_EQ(rig->GetZoom(), 0.5f);
    EXPECT_FLOAT_EQ(SizeOf(rig), 16.0f);
    EXPECT_FLOAT_EQ(rig->unitsPerPixel, 32.0f / 750.0f);
    // Spreading the fingers by 40 pixels brings the view closer.
    rig->OnPinched(40.0f);
    EXPECT_NEAR(rig->GetZoom(), 0.5f - 32.0f / 750.0f * 40.0f * 0.25f, 1e-5f);
    EXPECT_NEAR(SizeOf(rig), 12.0f + 8.0f * rig->GetZoom(), 1e-4f);
    EXPECT_NEAR(te::PlayerPrefs::GetFloat(ZoomKey(), 0.0f), rig->GetZoom(), 1e-5f);
    // Far beyond either end the size stays within the range.
    rig->OnPinched(100000.0f);
    EXPECT_FLOAT_EQ(SizeOf(rig), 12.0f);
    EXPECT_FLOAT_EQ(rig->GetZoom(), 0.0f);
    rig->OnPinched(-100000.0f);
    EXPECT_FLOAT_EQ(SizeOf(rig), 20.0f);
}

TEST_F(CameraRigTest, DragsOnTheMapPanAtThePixelScaleAndAFastReleaseCoastsUntilTheNextTouch)
{
    CameraRig* rig = MakeRig();
    const float perPixel = rig->unitsPerPixel;
    Game::IPickable* ground = Pick(MakeSurface(9));
    Game::IPickable* site = Pick(MakeSurface(13));
    Game::IPickable* unit = Pick(MakeSurface(18));

    // A drag on a unit does not pan.
    rig->OnDragged(unit, te::Vector2{30.0f, 0.0f});
    ExpectNear(rig->GetPosition(), Vector3{0.0f, 30.0f, 0.0f}, "unit drag");
    rig->OnDragged(ground, te::Vector2{30.0f, -12.0f});
    ExpectNear(rig->GetPosition(), Vector3{-30.0f * perPixel, 30.0f, 12.0f * perPixel}, "ground drag");
    ExpectNear(rig->coastVelocity, Vector3{-15.0f * perPixel, 0.0f, 6.0f * perPixel}, "coast velocity");
    rig->OnDragged(site, te::Vector2{0.0f, 12.0f});
    ExpectNear(rig->GetPosition(), Vector3{-30.0f * perPixel, 30.0f, 0.0f}, "site drag");
    // The pan never leaves the bounds.
    rig->OnDragged(ground, te::Vector2{-100000.0f, 0.0f});
    ExpectNear(rig->GetPosition(), Vector3{50.0f, 30.0f, 0.0f}, "clamped");

    // That last drag was fast: the release coasts, and the drift slows frame after frame.
    rig->OnReleased(ground);
    EXPECT_TRUE(rig->coasting);
    rig->SetPosition(Vector3{0.0f, 30.0f, 0.0f});
    rig->coastVelocity = Vector3{1.0f, 0.0f, 0.0f};
    RunFrame();
    const float first = rig->GetPosition().x;
    RunFrame();
    const float second = rig->GetPosition().x - first;
    EXPECT_GT(first, 0.0f);
    EXPECT_GT(second, 0.0f);
    EXPECT_LT(second, first);
    // A new touch on the world stops the drift.
    rig->OnPicked(ground);
    EXPECT_FALSE(rig->coasting);
    ExpectNear(rig->coastVelocity, Vector3{}, "stopped");
    const Vector3 resting = rig->GetPosition();
    RunFrame();
    ExpectNear(rig->GetPosition(), resting, "still");

    // A slow drag does not coast.
    rig->OnDragged(ground, te::Vector2{1.0f, 0.0f});
    rig->OnReleased(ground);
    EXPECT_FALSE(rig->coasting);
}

TEST_F(CameraRigTest, AMinimapPressMovesTheRigSmoothlyToTheMeanOfTheSidesMobileUnitsNearIt)
{
    ::GameObject& blue = *MakeGameObject("Blue");
    SetTag(blue, "Player");
    auto* side = AddGame<Game::TeamInfo>(blue, "TeamInfo");
    auto* snap = AddGame<Game::SnapPoint>(*MakeGameObject("Snap"), "SnapPoint");
    snap->teamTag = osk::NewString("Player");
    auto* minimap = MakeElement<Game::MinimapWidget>("Minimap", "MinimapWidget", nullptr, 0.0f, 0.0f, 0.0f);
    minimap->mapSize = 100.0f;
    auto addUnit = [&](const char* name, Vector3 at, int32_t kind)
    {
        auto* unit = AddGame<Game::CombatUnit>(*MakeGameObject(name), "CombatUnit");
        unit->kind = kind;
        unit->SetPosition(at);
        side->AddUnit(unit);
    };
    addUnit("A", Vector3{10.0f, 0.0f, 20.0f}, 2);
    addUnit("B", Vector3{30.0f, 0.0f, 40.0f}, 2);
    addUnit("Tower", Vector3{20.0f, 0.0f, 30.0f}, 1); // structures do not attract the point
    addUnit("Far", Vector3{-60.0f, 0.0f, -60.0f}, 2);
    CameraRig* rig = MakeRig();
    minimap->worldSize = 100.0f;
    rig->focus = snap;
    rig->OnPicked(nullptr);

    // Minimap point (20, 30) is world (20, 0, 30) at this scale.
    rig->OnMinimapPressed(minimap, Vector3{20.0f, 30.0f, 0.0f});
    EXPECT_TRUE(rig->moving);
    ExpectNear(rig->moveTarget, Vector3{20.0f, 30.0f, 30.0f}, "target at the rig's height");
    ExpectNear(snap->GetPoint(), Vector3{20.0f, 0.0f, 30.0f}, "snapped");
    RunFrames(60);
    ExpectNear(rig->GetPosition(), Vector3{20.0f, 30.0f, 30.0f}, "arrived", 0.05f);
    EXPECT_TRUE(rig->moving) << "a move stays set after arrival";

    // A drag moves the target round the snapped point by a quarter of the dragged world distance,
    // at the rig's own height.
    rig->OnMinimapDragged(minimap, Vector3{20.0f, 30.0f, 0.0f}, Vector3{8.0f, -4.0f, 0.0f});
    ExpectNear(rig->moveTarget, Vector3{22.0f, 30.0f, 29.0f}, "dragged target");
    // A far press is clamped into the bounds; a touch on the world cancels the move.
    rig->OnMinimapPressed(minimap, Vector3{500.0f, 0.0f, 0.0f});
    ExpectNear(rig->moveTarget, Vector3{50.0f, 30.0f, 0.0f}, "clamped target");
    rig->OnPicked(nullptr);
    EXPECT_FALSE(rig->moving);
}

TEST_F(CameraRigTest, TheSnapFallsBackToTheFirstControlAreaNearThePointThenToThePoint)
{
    auto* near = AddGame<Game::ControlArea>(*MakeGameObject("Near"), "ControlArea");
    near->SetPosition(Vector3{40.0f, 0.0f, 0.0f});
    auto* snap = AddGame<Game::SnapPoint>(*MakeGameObject("Snap"), "SnapPoint");
    snap->teamTag = osk::NewString("NoSuchSide");
    RunFrame();
    EXPECT_EQ(snap->team, nullptr);
    ExpectNear(snap->Snap(Vector3{0.0f, 0.0f, 10.0f}), Vector3{40.0f, 0.0f, 0.0f}, "area within 50");
    ExpectNear(snap->Snap(Vector3{0.0f, 0.0f, -50.0f}), Vector3{0.0f, 0.0f, -50.0f}, "nothing near");
    ExpectNear(snap->GetPoint(), Vector3{0.0f, 0.0f, -50.0f}, "kept");
}

TEST_F(CameraRigTest, WithoutAnInMatchScreenNoGestureIsHeardAndWithOneThePickersGesturesMoveTheRig)
{
    CameraRig* rig = MakeRig();
    auto* screen = AddGame<Game::InMatchScreen>(*MakeGameObject("InMatch"), "InMatchScreen");
    Game::WorldPicker* picker = MakePicker(2);
    screen->picker = picker;
    Game::IPickable* ground = Pick(MakeSurface(9));
    // The rig started before the screen existed: it heard nothing, and kept the stored zoom.
    picker->DraggedBy.Raise(ground, te::Vector2{24.0f, 0.0f});
    picker->Pinched.Raise(-1000.0f);
    ExpectNear(rig->GetPosition(), Vector3{0.0f, 30.0f, 0.0f}, "not heard");
    EXPECT_FLOAT_EQ(SizeOf(rig), 16.0f);

    rig->Initialise();
    picker->DraggedBy.Raise(ground, te::Vector2{24.0f, 0.0f});
    EXPECT_NEAR(rig->GetPosition().x, -24.0f * rig->unitsPerPixel, 1e-4f);
    picker->Pinched.Raise(-1000.0f);
    EXPECT_FLOAT_EQ(SizeOf(rig), 20.0f);
}

TEST_F(CameraRigTest, TheFitterSizesTheCamerasFromTheScreenHeightAtTheReferenceWidth)
{
    const struct
    {
        int width, height;
        float size;
    } cases[] = {{1334, 750, 320.0f}, {1024, 768, 384.0f}, {1136, 640, 320.0f}, {2436, 1125, 320.0f}, {800, 700, 350.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        m_Screen.m_Width = c.width;
        m_Screen.m_Height = c.height;
        auto* fitter = AddGame<Game::OrthoCameraFitter>(*MakeGameObject("Fitter"), "OrthoCameraFitter");
        fitter->cameras = osk::NewArray(te::Camera::GetClass(), 2);
        for (int i = 0; i < 2; ++i)
            osk::ArrayElements<te::Camera*>(fitter->cameras)[i] =
                te::GameObject::AddComponent<te::Camera>(Wrap<te::GameObject>(MakeGameObject("Fitted")));
        RunFrame();
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(te::Camera::get_orthographicSize(osk::ArrayElements<te::Camera*>(fitter->cameras)[i]), c.size,
                        1e-3f);
    }
}

TEST_F(CameraRigTest, TheBattleStartsAtThirtyFramesASecondAndQualityLevelSix)
{
    // Choosing a quality level stores it in the preferences: those of a home of the test's own, so
    // that no other test, of this process or another running beside it, reads the level chosen.
    std::string home = (std::filesystem::temp_directory_path() / "camera-rig-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    ASSERT_TRUE(foundation::SetHomeDirectory(home.c_str()));
    TestManagerSlot<::QualitySettings> quality{ManagerContext::kQualitySettings};
    quality.Install().SetQualityLevels(std::vector<::QualitySettings::QualitySetting>(8));
    AddGame<Game::FrameRateSetting>(*MakeGameObject("Display"), "FrameRateSetting");
    RunFrame();
    EXPECT_EQ(te::Application::get_targetFrameRate(), 30);
    EXPECT_EQ(quality.Get()->GetCurrentIndex(), 6);
    EXPECT_EQ(te::PlayerPrefs::GetInt(osk::NewString("TevraGraphicsQuality"), 0), 6) << "the level is stored";
    te::Application::set_targetFrameRate(-1);
    foundation::SetHomeDirectory(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
} // namespace

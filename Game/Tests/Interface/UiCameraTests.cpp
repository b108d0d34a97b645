// The interface camera: the orthographic fit of the reference area to the screen, the view and
// safe-area edges and their event, creating the camera under the main camera, and the root
// dispatch of engine touches through the camera's rays.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Elements/UiCamera.h"
#include "Game/Interface/Elements/UiPanel.h"
#include "Game/Tests/Fixtures/InterfaceCameraFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.EdgeWatcher: logs "safe <left> <right> <top> <bottom>" for each safe-area change.
struct EdgeWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    // The casts drop the fraction towards zero, so 340.7 would be logged as 340 and -300.7 as
    // -300. Tests that need finer checks read the edges directly.
    void OnSafeArea(float left, float right, float top, float bottom)
    {
        Log().push_back("safe " + std::to_string(static_cast<int>(left)) + " " +
                        std::to_string(static_cast<int>(right)) + " " + std::to_string(static_cast<int>(top)) + " " +
                        std::to_string(static_cast<int>(bottom)));
    }
};

OSK_DEFINE_CLASS(EdgeWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnSafeArea, "left", "right", "top", "bottom");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::UiCamera;
typedef std::vector<std::string> Lines;

// Feeds touches to the root by hand: MakeTouch and Touches build the array that PollTouches takes,
// and MakeButton places targets whose presses and clicks land in the log. On the default 1136 x
// 640 screen, pixel (568, 320) is the interface origin while the camera stands at zero.
class UiCameraTest : public InterfaceCameraTest
{
protected:
    Game::UiButton* MakeButton(const char* name, te::Transform* parent, float x, float y)
    {
        Game::UiButton* button = MakeElement<Game::UiButton>(name, "UiButton", parent, x, y, 0.0f);
        button->width = 100.0f;
        button->height = 100.0f;
        // The log names a button by its object name, so buttons within one test need different
        // names.
        Watch(button);
        return button;
    }
    static te::Touch MakeTouch(int32_t finger, int32_t phase, float x, float y)
    {
        // The empty braces zero the fields that are not set below, so no indeterminate values
        // reach the dispatch.
        te::Touch touch{};
        touch.m_FingerId = finger;
        touch.m_Phase = phase;
        touch.m_Position = te::Vector2{x, y};
        touch.m_Pressure = 1.0f;
        return touch;
    }
    // Keeps the order of the list; the expected log lines depend on it, as touches in one array
    // are served one after another.
    static osk::Array* Touches(std::initializer_list<te::Touch> touches)
    {
        osk::Array* array = osk::NewArray(te::Touch::GetClass(), static_cast<int64_t>(touches.size()));
        int64_t i = 0;
        for (const te::Touch& touch : touches)
            osk::ArrayElements<te::Touch>(array)[i++] = touch;
        return array;
    }
};

TEST_F(UiCameraTest, TheFitShowsTheReferenceAreaOnEveryScreen)
{
    // The size is half the visible height: 320, or more where the screen is too narrow for the
    // 1136 width. 2048 x 1536 needs 568 * 1536 / 2048 = 426. 960 x 640 gives 378.67 and 640 x 1136
    // gives 1008.2, which shows rounding to the nearest whole number. 2436 x 1125 would need only
    // 262.3 and stays at 320, as does a screen with no size.
    struct Case
    {
        int width;
        int height;
        float size;
    } cases[] = {{1136, 640, 320.0f},  {2048, 1536, 426.0f}, {960, 640, 379.0f},
                 {2436, 1125, 320.0f}, {640, 1136, 1008.0f}, {0, 0, 320.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(Game::FitOrthographicSize(c.width, c.height, 1136.0f, 640.0f), c.size) << c.width << "x" << c.height;
}

TEST_F(UiCameraTest, StartFitsTheCameraAndComputesTheViewEdges)
{
    // Set before the first frame, because the fit runs in the camera's start during that frame.
    m_Screen.m_Width = 2048;
    m_Screen.m_Height = 1536;
    UiCamera* ui = MakeInterfaceCamera(te::Vector3{0.0f, 0.0f, 0.0f});
    RunFrame();
    EXPECT_FLOAT_EQ(te::Camera::get_orthographicSize(ui->camera), 426.0f);
    const Game::ViewEdges edges = ui->GetViewEdges();
    // The side edges are the size times the aspect, 426 * 2048 / 1536 = 568, so the whole
    // reference width is visible and the spare room goes above and below.
    EXPECT_NEAR(edges.left, -568.0f, 1e-3f);
    EXPECT_NEAR(edges.right, 568.0f, 1e-3f);
    EXPECT_FLOAT_EQ(edges.top, 426.0f);
    EXPECT_FLOAT_EQ(edges.bottom, -426.0f);
}

TEST_F(UiCameraTest, WithoutTheFitTheSceneSizeStaysAndTheEdgesFollowIt)
{
    UiCamera* ui = MakeInterfaceCamera(te::Vector3{0.0f, 0.0f, 0.0f});
    // Cleared before any frame has run, or the start would already have replaced the scene's size.
    ui->fitToScreen = false;
    te::Camera::set_orthographicSize(ui->camera, 100.0f);
    ui->Fit();
    EXPECT_FLOAT_EQ(te::Camera::get_orthographicSize(ui->camera), 100.0f);
    // Half the width is 100 * 1136 / 640 = 177.5: the edges are still computed when the fit is
    // off.
    EXPECT_NEAR(ui->GetViewEdges().right, 100.0f * 1136.0f / 640.0f, 1e-3f);
    EXPECT_FLOAT_EQ(ui->GetViewEdges().bottom, -100.0f);
}

TEST_F(UiCameraTest, AWholeScreenSafeAreaIsTheViewShiftedByTheCameraAndIsAnnounced)
{
    UiCamera* ui = MakeInterfaceCamera(te::Vector3{10.0f, 20.0f, -5.0f});
    auto* watcher = static_cast<gametests::EdgeWatcher*>(osk::AllocateObject(gametests::EdgeWatcher::GetClass()));
    // Subscribed ahead of the fit, since the first fit already announces the safe area.
    ui->SafeAreaChanged.Subscribe<&gametests::EdgeWatcher::OnSafeArea>(watcher);
    ui->Fit();
    const Game::ViewEdges safe = ui->GetSafeEdges();
    EXPECT_NEAR(safe.left, -568.0f + 10.0f, 1e-2f);
    EXPECT_NEAR(safe.right, 568.0f + 10.0f, 1e-2f);
    EXPECT_NEAR(safe.top, 320.0f + 20.0f, 1e-2f);
    EXPECT_NEAR(safe.bottom, -320.0f + 20.0f, 1e-2f);
    EXPECT_EQ(gametests::TakeLog(), Lines{"safe -558 578 340 -300"});
    // A changed safe area is picked up by the next frame, once.
    m_Screen.m_Safe = Rectf(44.0f, 0.0f, 1048.0f, 640.0f);
    // The new area spans pixels 44 to 1092, so with the camera at x = 10 the edges are 44 - 568 +
    // 10 = -514 and 1092 - 568 + 10 = 534. A repeat in the second frame would add a second line.
    RunFrames(2);
    EXPECT_EQ(gametests::TakeLog(), Lines{"safe -514 534 340 -300"});
    // The remembered area is in screen pixels, not interface units.
    EXPECT_FLOAT_EQ(ui->lastSafeArea.x, 44.0f);
}

TEST_F(UiCameraTest, EngineTouchesReachButtonsThroughTheCameraRays)
{
    UiCamera* ui = MakeInterfaceCamera(te::Vector3{0.0f, 0.0f, 0.0f});
    RunFrame(); // the fit: size 320 on 1136 x 640, so pixels are interface units
    te::Transform* root = te::Component::get_transform(ui);
    MakeButton("Left", root, -300.0f, 0.0f);
    MakeButton("Right", root, 300.0f, 0.0f);
    // Pixels 268 and 868 less the half width of 568 are -300 and 300, the centres of the two
    // buttons.
    ui->PollTouches(
        Touches({MakeTouch(0, Game::kTouchBegan, 268.0f, 320.0f), MakeTouch(1, Game::kTouchBegan, 868.0f, 320.0f)}));
    // Finger 0 went down on Left but lifts over Right, so it clicks neither; finger 1 lifts where
    // it pressed and gives the only click.
    ui->PollTouches(
        Touches({MakeTouch(1, Game::kTouchEnded, 868.0f, 320.0f), MakeTouch(0, Game::kTouchEnded, 868.0f, 320.0f)}));
    EXPECT_EQ(gametests::TakeLog(), (Lines{"pressed Left", "pressed Right", "clicked Right"}));
}

TEST_F(UiCameraTest, TheRootRefusesFingersPastItsLimitAndNegativeIds)
{
    // With multi-touch on, ids 0 to 4 are served; with it off, only 0 is.
    struct Case
    {
        bool multiTouch;
        int32_t finger;
        bool served;
    } cases[] = {{true, 0, true},  {true, 4, true},   {true, 5, false},  {true, -1, false},
                 {false, 0, true}, {false, 1, false}, {false, -3, false}};
    UiCamera* ui = MakeInterfaceCamera(te::Vector3{0.0f, 0.0f, 0.0f});
    RunFrame();
    MakeButton("B", te::Component::get_transform(ui), 0.0f, 0.0f);
    for (const Case& c : cases)
    {
        ui->multiTouch = c.multiTouch;
        ui->PollTouches(Touches({MakeTouch(c.finger, Game::kTouchBegan, 568.0f, 320.0f)}));
        // Ending the touch in every case keeps a held finger from leaking into the next one, and a
        // refused finger must log nothing at all, not merely no click.
        ui->PollTouches(Touches({MakeTouch(c.finger, Game::kTouchEnded, 568.0f, 320.0f)}));
        EXPECT_EQ(gametests::TakeLog(), c.served ? (Lines{"pressed B", "clicked B"}) : Lines{}) << c.finger;
    }
}

TEST_F(UiCameraTest, CreateHangsTheCameraUnderTheMainCameraAndSplitsTheLayers)
{
    EXPECT_EQ(UiCamera::Create(), nullptr); // no main camera: refused
    ::GameObject* mainObject = MakeGameObject("Main");
    // The tag is what makes this object's camera the main one for the second call to Create.
    SetTag(*mainObject, "MainCamera");
    auto* mainScript = Wrap<te::GameObject>(mainObject);
    te::Transform::set_position(te::GameObject::get_transform(mainScript), te::Vector3{1.0f, 2.0f, 3.0f});
    te::Camera* main = te::GameObject::AddComponent<te::Camera>(mainScript);
    UiCamera* ui = UiCamera::Create();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(te::Camera::get_cullingMask(ui->camera), 1 << 30);
    EXPECT_EQ(te::Camera::get_clearFlags(ui->camera), 3);
    // No frame has run since Create, so the fit has to be done within it.
    EXPECT_FLOAT_EQ(te::Camera::get_orthographicSize(ui->camera), 320.0f);
    // Layer 30 moves from the main camera to the interface camera. Layer 31 is in neither mask.
    EXPECT_EQ(te::Camera::get_cullingMask(main), ~((1 << 30) | (1 << 31)));
    te::Transform* transform = te::Component::get_transform(ui);
    EXPECT_EQ(te::Transform::GetParent(transform), te::GameObject::get_transform(mainScript));
    EXPECT_FLOAT_EQ(te::Transform::get_position(transform).y, 2.0f);
    EXPECT_EQ(UiCamera::Instance(), ui);
    // The instance has to be gone as soon as the object is, with no frame in between.
    te::Object::DestroyImmediate(te::Component::get_gameObject(ui));
    EXPECT_EQ(UiCamera::Instance(), nullptr);
}
} // namespace

// The screen manager as the shell drives it: orientation requests on devices with and without
// upside down, the shell's reports of its view (orientation corrected to the view's shape,
// requested resolutions following the orientation), the safe area and cutouts scaled to the
// rendering size, and the entries' answers while no manager exists.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Compared with the whole captured log, so the final newline is part of the expected text.
const char kUpsideDownMessage[] = "This device does not support UpsideDown orientation, so we use Portrait instead.\n";
// A phone without upside down (engine mask 26: portrait and both landscapes) and a tablet with
// every orientation.
const char kPhone[] = "iPhone10,3";
const char kTablet[] = "iPad8,8";

// Gives each test a new manager on the tablet with empty shell hooks. Hooks, device facts, screens
// and the device caches live outside the manager, so destroying it is not enough and TearDown
// resets them one by one.
class ScreenManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetScreenShellHooks(ScreenShellHooks());
        UseDevice(kTablet);
        CreateScreenManager();
    }
    void TearDown() override
    {
        // The plain test at the end of the file asserts that no manager exists, so one left behind
        // here would make it fail.
        DestroyScreenManager();
        SetScreenShellHooks(ScreenShellHooks());
        uikit::ResetDeviceFacts();
        uikit::ResetScreens();
        ResetDeviceInfoCaches();
    }

    // Device answers are cached, so the caches are dropped after the model changes; otherwise a
    // query could still answer for the previous device.
    static void UseDevice(const char* model)
    {
        uikit::SetModelIdentifier(model);
        ResetDeviceInfoCaches();
    }
    // The downcast is unchecked and the result is a reference, so call this only while a manager
    // made by CreateScreenManager exists.
    static ScreenManagerIPhone& Screen() { return static_cast<ScreenManagerIPhone&>(GetScreenManager()); }
    // Rectangles are compared as text so that a failure prints all four numbers. %g keeps six
    // significant digits, so differences beyond those do not count.
    static std::string RectText(const Rectf& r)
    {
        char text[128];
        snprintf(text, sizeof(text), "(%g, %g, %g, %g)", r.x, r.y, r.width, r.height);
        return text;
    }
};

// Guards the assumption the other tests rest on. Orientation n is bit n of this mask: 30 is 2 + 4
// + 8 + 16, orientations 1 to 4, while 26 lacks the 4 and with it orientation 2.
TEST_F(ScreenManagerTest, DevicesOfTheTestsHaveTheOrientationsTheyAreUsedFor)
{
    EXPECT_EQ(30, QueryDeviceOrientationMask());
    EXPECT_TRUE(QuerySupportsUpsideDown());
    UseDevice(kPhone);
    EXPECT_EQ(26, QueryDeviceOrientationMask());
    EXPECT_FALSE(QuerySupportsUpsideDown());
}

TEST_F(ScreenManagerTest, OrientationRequests)
{
    struct Case
    {
        const char* device;
        int request;
        // Expected from the getters once the request is made: the accepted or substituted
        // orientation, or the view's 1 when the request is refused.
        int effective;
        bool pending;
        bool autorotation;
        bool upsideDownMessage;
    };
    // Each on a new manager whose view is portrait (1).
    const Case cases[] = {
        {kTablet, 1, 1, true, false, false},
        {kTablet, 2, 2, true, false, false},
        {kTablet, 3, 3, true, false, false},
        {kTablet, 4, 4, true, false, false},
        {kTablet, 5, 5, true, true, false},
        {kPhone, 2, 1, true, false, true},
        {kPhone, 4, 4, true, false, false},
        {kPhone, 5, 5, true, true, false},
        // Outside every device's mask: refused, nothing changes.
        {kTablet, 0, 1, false, false, false},
        {kTablet, 6, 1, false, false, false},
        {kTablet, -1, 1, false, false, false},
        {kTablet, 31, 1, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.device) + " request " + std::to_string(c.request));
        UseDevice(c.device);
        // A request stays in the manager, so each case needs a new one; otherwise a refused
        // request would show the orientation of the case before it.
        DestroyScreenManager();
        CreateScreenManager();
        // The refused cases fall back to this orientation, so the test stops here if the report
        // was not taken as portrait.
        ASSERT_EQ(1, SetScreenSizeAndOrientation(750, 1334, 1));
        LogCapture capture;
        Screen().RequestOrientation(c.request);
        EXPECT_EQ(c.effective, GetEffectiveOrientation());
        EXPECT_EQ(c.effective, TevraRequestedOrientation());
        EXPECT_EQ(c.pending, IsOrientationRequestPending());
        // The stored request is the substituted one: asking the phone for 2 leaves 1 here, not 2.
        // With nothing pending the answer is 0.
        EXPECT_EQ(c.pending ? c.effective : 0, GetRequestedOrientation());
        EXPECT_EQ(c.autorotation, IsAutorotationRequested());
        EXPECT_EQ(c.upsideDownMessage ? std::string(kUpsideDownMessage) : std::string(), capture.Text());
        EXPECT_EQ(1, Screen().GetScreenOrientation()) << "the current orientation is the shell's";
    }
}

// Both kinds of earlier request are covered: 0 must not end automatic rotation, and 7 must not
// disturb the fixed orientation 4. In between, the accepted 4 has to switch automatic rotation
// off.
TEST_F(ScreenManagerTest, ARefusedRequestLeavesAnEarlierOneInPlace)
{
    SetScreenSizeAndOrientation(750, 1334, 1);
    Screen().RequestOrientation(5);
    Screen().RequestOrientation(0);
    EXPECT_EQ(5, GetEffectiveOrientation());
    EXPECT_TRUE(IsAutorotationRequested());
    Screen().RequestOrientation(4);
    Screen().RequestOrientation(7);
    EXPECT_EQ(4, GetEffectiveOrientation());
    EXPECT_FALSE(IsAutorotationRequested());
}

// The message is not held back after its first use: two requests give two copies of it in the log,
// and the second request still ends as portrait.
TEST_F(ScreenManagerTest, EveryUpsideDownRequestOnAPhonePrintsOnceAndAsksForPortrait)
{
    UseDevice(kPhone);
    LogCapture capture;
    Screen().RequestOrientation(2);
    Screen().RequestOrientation(2);
    EXPECT_EQ(std::string(kUpsideDownMessage) + kUpsideDownMessage, capture.Text());
    EXPECT_EQ(1, GetRequestedOrientation());
}

TEST_F(ScreenManagerTest, AClearedRequestGivesTheCurrentOrientationBack)
{
    SetScreenSizeAndOrientation(750, 1334, 1);
    // Raises the mask-changed flag, so the test can show that clearing the request lowers that
    // flag as well.
    Screen().SetAutorotationAllowed(kAutorotateToLandscapeLeft, true);
    Screen().RequestOrientation(3);
    EXPECT_TRUE(HasAutorotationMaskChanged());
    EXPECT_EQ(3, GetEffectiveOrientation());
    ClearOrientationRequest();
    EXPECT_FALSE(IsOrientationRequestPending());
    EXPECT_FALSE(HasAutorotationMaskChanged());
    EXPECT_EQ(0, GetRequestedOrientation());
    // With no request pending, the effective orientation is again the one the shell last reported.
    EXPECT_EQ(1, GetEffectiveOrientation());
    // The shell rotated the view: the current orientation follows its report.
    EXPECT_EQ(3, SetScreenSizeAndOrientation(1334, 750, 3));
    EXPECT_EQ(3, GetEffectiveOrientation());
}

// These bits sit one place lower than in the device mask: orientation n is bit n - 1. Portrait (1)
// and landscape right (4) therefore give 1 + 8 = 9.
TEST_F(ScreenManagerTest, AllowedAutorotationsAreBitsOfTheMask)
{
    Screen().SetAutorotationAllowed(kAutorotateToPortrait | kAutorotateToLandscapeRight, true);
    EXPECT_EQ(9, Screen().GetAllowedAutorotationMask());
    // The index is the orientation. The values 0 and 5 name no single orientation, and asking
    // about them must answer false.
    const bool expected[] = {false, true, false, false, true, false};
    for (int orientation = 0; orientation <= 5; ++orientation)
        EXPECT_EQ(expected[orientation], TevraIsAutorotationAllowed(orientation)) << orientation;
    // Taking one bit away leaves the others alone: 9 without 1 is 8.
    Screen().SetAutorotationAllowed(kAutorotateToPortrait, false);
    EXPECT_EQ(8, Screen().GetAllowedAutorotationMask());
    EXPECT_FALSE(TevraIsAutorotationAllowed(1));
}

// A wide view cannot be portrait and a tall one cannot be landscape, so a report that contradicts
// the shape is replaced by an orientation that fits it.
TEST_F(ScreenManagerTest, TheViewsShapeCorrectsTheReportedOrientation)
{
    struct Case
    {
        unsigned width, height;
        int reported, corrected;
    };
    // The corrections are not mirror images: 1 becomes 3, but 3 becomes 2, then 2 becomes 4 and 4
    // becomes 1. Reports that fit the shape, square views, and the values 0 and 5 pass unchanged.
    const Case cases[] = {
        {1024, 768, 1, 3},  {1024, 768, 2, 4},  {768, 1024, 3, 2}, {768, 1024, 4, 1},
        {768, 1024, 1, 1},  {768, 1024, 2, 2},  {1024, 768, 3, 3}, {1024, 768, 4, 4},
        {1024, 1024, 1, 1}, {1024, 1024, 3, 3}, {1024, 768, 5, 5}, {1024, 768, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " o" + std::to_string(c.reported));
        EXPECT_EQ(c.corrected, TevraSetScreenSizeAndOrientation(c.width, c.height, c.reported));
        EXPECT_EQ(c.corrected, Screen().GetScreenOrientation());
        int width = 0, height = 0;
        // Correcting the orientation must not swap the sides: the size is kept as the shell gave
        // it.
        TevraScreenSize(&width, &height);
        EXPECT_EQ(int(c.width), width);
        EXPECT_EQ(int(c.height), height);
    }
}

// A report with orientation 0 updates only part of the state. The new 1334x750 screen size is
// taken, while the rendering size stays at 750x1334 from the report before.
TEST_F(ScreenManagerTest, AReportWithoutOrientationKeepsTheRenderingSize)
{
    SetScreenSizeAndOrientation(750, 1334, 1);
    EXPECT_EQ(0, SetScreenSizeAndOrientation(1334, 750, 0));
    EXPECT_EQ(750, Screen().GetWidth());
    EXPECT_EQ(1334, Screen().GetHeight());
    EXPECT_EQ(1334, Screen().GetCurrentResolution().width) << "the screen size is stored";
}

TEST_F(ScreenManagerTest, ARequestedResolutionFollowsTheOrientation)
{
    Screen().RequestResolution(640, 960, -1, 0);
    // The view is wider than high, so the reported 1 is corrected to 3, and the 640x960 request is
    // turned to 960x640 to suit landscape.
    EXPECT_EQ(3, SetScreenSizeAndOrientation(1024, 768, 1));
    EXPECT_EQ(960, Screen().GetWidth());
    EXPECT_EQ(640, Screen().GetHeight());
    int width = 0, height = 0;
    TevraRequestedRenderingSize(&width, &height);
    EXPECT_EQ(960, width);
    EXPECT_EQ(640, height);

    // A portrait request swaps it back; automatic rotation never swaps.
    Screen().RequestOrientation(1);
    TevraRequestedRenderingSize(&width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(960, height);
    // The view is still landscape here, yet the size keeps the 640x960 left by the portrait
    // request, because 5 names neither shape.
    Screen().RequestOrientation(5);
    TevraRequestedRenderingSize(&width, &height);
    EXPECT_EQ(640, width);

    // The frame's resolution update applies the pending request once.
    EXPECT_TRUE(Screen().ApplyRequestedResolution());
    EXPECT_FALSE(Screen().ApplyRequestedResolution());
}

// Two sources in turn: first the view's size from the report, then the size set for the surface,
// which the manager's width and height and the rectangle of display 0 both follow.
TEST_F(ScreenManagerTest, WithoutARequestedResolutionTheRenderingSizeIsTheViewsOrTheSurfaces)
{
    SetScreenSizeAndOrientation(750, 1334, 1);
    int width = 0, height = 0;
    TevraRequestedRenderingSize(&width, &height);
    EXPECT_EQ(750, width);
    EXPECT_EQ(1334, height);
    TevraSetRenderingSize(375, 667);
    EXPECT_EQ(375, Screen().GetWidth());
    EXPECT_EQ(667, Screen().GetHeight());
    const Rectf display = GetDisplayRect(0);
    EXPECT_EQ(RectText(Rectf(0, 0, 375, 667)), RectText(display));
}

// Each axis is scaled by rendering size over screen size. In the first case 1125 / 375 and 2436 /
// 812 are both 3, so the top of 44 becomes 132 and the height of 734 becomes 2202.
TEST_F(ScreenManagerTest, SafeAreaScaledToTheRenderingSize)
{
    struct Case
    {
        unsigned screenWidth, screenHeight;
        int renderingWidth, renderingHeight;
        Rectf safe;
        Rectf expected;
    };
    // Position and size are rounded separately, not as edges. In the third case the factor is 1.5:
    // x 1 gives 2 and width 5 gives 8, so the right edge lands on 10 although 6 * 1.5 is 9.
    const Case cases[] = {
        {375, 812, 1125, 2436, Rectf(0, 44, 375, 734), Rectf(0, 132, 1125, 2202)},
        {375, 812, 375, 812, Rectf(0, 44, 375, 734), Rectf(0, 44, 375, 734)},
        // Halves round away from zero: 1.5 gives 2, 4.5 gives 5, 7.5 gives 8.
        {2, 2, 3, 3, Rectf(1, 3, 5, 0.4f), Rectf(2, 5, 8, 1)},
        {4, 4, 2, 2, Rectf(-3, 1, 1, 0), Rectf(-2, 1, 1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(RectText(c.safe));
        SetScreenSizeAndOrientation(c.screenWidth, c.screenHeight, 1);
        // A report that carries an orientation also sets the rendering size, so the case's own
        // rendering size must come after it.
        SetRenderingSize(c.renderingWidth, c.renderingHeight);
        TevraSetSafeArea(c.safe.x, c.safe.y, c.safe.width, c.safe.height);
        EXPECT_EQ(RectText(c.expected), RectText(Screen().GetSafeArea()));
    }
}

TEST_F(ScreenManagerTest, SafeAreaAndCutoutsBeforeTheFirstReportAreFinite)
{
    // The screen size is still zero here, so a plain rendering-over-screen scale would divide by
    // zero. The answers must be an empty rectangle and an empty list, not infinities or NaN.
    TevraSetSafeArea(0, 44, 375, 734);
    const float x[] = {10}, y[] = {0}, w[] = {20}, h[] = {30};
    TevraSetCutouts(x, y, w, h, 1);
    EXPECT_EQ(RectText(Rectf(0, 0, 0, 0)), RectText(Screen().GetSafeArea()));
    dynamic_array<Rectf> cutouts(kMemTempAlloc);
    // The list starts with an entry to show that GetCutouts empties what it is given and does not
    // merely append.
    cutouts.push_back(Rectf(1, 2, 3, 4));
    Screen().GetCutouts(cutouts);
    EXPECT_TRUE(cutouts.empty());

    // A rendering size without a screen size: the whole rendering area, no cutouts.
    SetRenderingSize(640, 480);
    EXPECT_EQ(RectText(Rectf(0, 0, 640, 480)), RectText(Screen().GetSafeArea()));
    Screen().GetCutouts(cutouts);
    EXPECT_TRUE(cutouts.empty());
}

// Cutouts arrive in portrait coordinates. They are turned to the current orientation when stored,
// and scaled to the rendering size only when read, so both stages are checked.
TEST_F(ScreenManagerTest, CutoutsTurnWithTheOrientationAndScaleToTheRenderingSize)
{
    struct Case
    {
        unsigned screenWidth, screenHeight;
        int orientation;
        int renderingWidth, renderingHeight;
        Rectf cutout;
        Rectf stored;
        Rectf expected;
    };
    // For 10, 20, 30, 40: orientation 2 on 100x200 gives x = 100 - 10 - 30 = 60 and y = 200 - 20 -
    // 40 = 140. Orientation 3 on 200x100 gives x = 200 - 20 - 40 = 140 and y = 10, orientation 4
    // gives x = 20 and y = 100 - 10 - 30 = 60, both with the sides swapped. Unlike the safe area,
    // scaled values are cut off: 20.9 * 2 is 41.8 and gives 41.
    const Case cases[] = {
        {100, 200, 1, 200, 400, Rectf(10.5f, 0, 20.9f, 30), Rectf(10.5f, 0, 20.9f, 30), Rectf(21, 0, 41, 60)},
        {100, 200, 2, 100, 200, Rectf(10, 20, 30, 40), Rectf(60, 140, 30, 40), Rectf(60, 140, 30, 40)},
        {200, 100, 3, 200, 100, Rectf(10, 20, 30, 40), Rectf(140, 10, 40, 30), Rectf(140, 10, 40, 30)},
        {200, 100, 4, 200, 100, Rectf(10, 20, 30, 40), Rectf(20, 60, 40, 30), Rectf(20, 60, 40, 30)},
        // Truncated towards zero.
        {200, 100, 4, 300, 150, Rectf(10, 20, 30, 40), Rectf(20, 60, 40, 30), Rectf(30, 90, 60, 45)},
        {3, 3, 1, 1, 1, Rectf(2, 2, 2, 2), Rectf(2, 2, 2, 2), Rectf(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation) + " " + RectText(c.cutout));
        // The view's shape fits the orientation in each case. If the report were corrected, the
        // cutout would be turned another way and the numbers below would mean nothing.
        ASSERT_EQ(c.orientation, SetScreenSizeAndOrientation(c.screenWidth, c.screenHeight, c.orientation));
        SetRenderingSize(c.renderingWidth, c.renderingHeight);
        // The entry takes four parallel arrays, and with a count of 1 the address of each field
        // serves as an array of one.
        TevraSetCutouts(&c.cutout.x, &c.cutout.y, &c.cutout.width, &c.cutout.height, 1);
        ASSERT_EQ(1u, Screen().GetStoredCutouts().size());
        EXPECT_EQ(RectText(c.stored), RectText(Screen().GetStoredCutouts()[0]));
        dynamic_array<Rectf> cutouts(kMemTempAlloc);
        Screen().GetCutouts(cutouts);
        ASSERT_EQ(1u, cutouts.size());
        EXPECT_EQ(RectText(c.expected), RectText(cutouts[0]));
    }
}

TEST_F(ScreenManagerTest, ANewCutoutListReplacesTheOldOne)
{
    SetScreenSizeAndOrientation(100, 200, 1);
    const float x[] = {1, 2}, y[] = {3, 4}, w[] = {5, 6}, h[] = {7, 8};
    TevraSetCutouts(x, y, w, h, 2);
    EXPECT_EQ(2u, Screen().GetStoredCutouts().size());
    TevraSetCutouts(x, y, w, h, 0);
    EXPECT_TRUE(Screen().GetStoredCutouts().empty());
    // Two cutouts are stored again first, so the empty list below shows that the negative count
    // cleared them.
    TevraSetCutouts(x, y, w, h, 2);
    TevraSetCutouts(x, y, w, h, -4);
    EXPECT_TRUE(Screen().GetStoredCutouts().empty()) << "a negative count is no cutouts";
    TevraSetCutouts(nullptr, y, w, h, 2);
    EXPECT_TRUE(Screen().GetStoredCutouts().empty()) << "missing arrays are no cutouts";
}

TEST_F(ScreenManagerTest, SleepTimeoutFollowsTheIdleTimer)
{
    // The idle timer belongs to the application and TearDown does not reset it, so its state is
    // kept here and put back at the end.
    const bool wasDisabled = UIApplication::sharedApplication()->isIdleTimerDisabled();
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    EXPECT_EQ(15, Screen().GetSleepTimeout());
    Screen().SetSleepTimeout(-1);
    EXPECT_EQ(-1, Screen().GetSleepTimeout());
    EXPECT_TRUE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    // The number of seconds is not remembered: any answer comes from the idle timer, so 300 merely
    // enables the timer again and reads back as 15.
    Screen().SetSleepTimeout(300);
    EXPECT_EQ(15, Screen().GetSleepTimeout());
    UIApplication::sharedApplication()->setIdleTimerDisabled(wasDisabled);
}

// Stands for the shell's brightness. It is at namespace scope because the hook lambdas capture
// nothing and so could not reach a local variable.
float s_Brightness = 0.5f;
TEST_F(ScreenManagerTest, BrightnessRateAndOtherDisplaysComeFromTheShell)
{
    EXPECT_EQ(1.0f, Screen().GetBrightness()) << "without a shell";
    // With no hook set this call must simply return.
    Screen().SetBrightness(0.3f);
    EXPECT_EQ(RectText(Rectf(0, 0, 0, 0)), RectText(GetDisplayRect(1)));
    uikit::SetScreens({UIScreenDescription{375, 667, 2, 120, UIDisplayGamutSRGB}});
    EXPECT_EQ(120, Screen().GetResolution().refreshRate);

    ScreenShellHooks hooks;
    hooks.getBrightness = [] { return s_Brightness; };
    hooks.setBrightness = [](float brightness) { s_Brightness = brightness; };
    // Lower than the screen's own 120, to show that the shell's rate wins once the hook exists.
    hooks.maxFrameRate = [] { return 30; };
    // Returning false means there is no such display, which GetDisplayRect turns into an empty
    // rectangle, as for display 2 below.
    hooks.displayRenderingSize = [](int index, int* width, int* height)
    {
        if (index != 1)
            return false;
        *width = 1920;
        *height = 1080;
        return true;
    };
    SetScreenShellHooks(hooks);
    // Pairs of the value set and the value read back: brightness is limited to 0 to 1, so 2 gives
    // 1 and -1 gives 0. The last pair leaves 1, which the NaN below must not disturb.
    const float settings[][2] = {{0.25f, 0.25f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& setting : settings)
    {
        Screen().SetBrightness(setting[0]);
        EXPECT_EQ(setting[1], Screen().GetBrightness()) << setting[0];
    }
    Screen().SetBrightness(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(1.0f, Screen().GetBrightness()) << "NaN changes nothing";
    SetScreenSizeAndOrientation(750, 1334, 1);
    EXPECT_EQ(30, Screen().GetResolution().refreshRate);
    EXPECT_EQ(30, Screen().GetCurrentResolution().refreshRate);
    EXPECT_EQ(RectText(Rectf(0, 0, 1920, 1080)), RectText(GetDisplayRect(1)));
    EXPECT_EQ(RectText(Rectf(0, 0, 0, 0)), RectText(GetDisplayRect(2)));
}

// The current orientation comes from the shell's reports, so this setter only prints its message,
// and neither the current nor the effective orientation moves.
TEST_F(ScreenManagerTest, SetScreenOrientationIsRefused)
{
    SetScreenSizeAndOrientation(750, 1334, 1);
    LogCapture capture;
    Screen().SetScreenOrientation(3);
    EXPECT_EQ("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n", capture.Text());
    EXPECT_EQ(1, Screen().GetScreenOrientation());
    EXPECT_EQ(1, GetEffectiveOrientation());
}

TEST_F(ScreenManagerTest, DpiFollowsTheDeviceGeneration)
{
    // The manager was created while the tablet was the device, so GetDPI has to look the device up
    // when called and not keep a value from its creation.
    UseDevice(kPhone);
    EXPECT_EQ(458.0f, Screen().GetDPI());
    EXPECT_TRUE(Screen().IsFullScreen());
    EXPECT_EQ(-1, Screen().GetFullScreenMode());
}

TEST_F(ScreenManagerTest, CursorLockIsSuppressedWhilePausedOrUnfocused)
{
    struct Step
    {
        int request; // -1: none
        int suppressBit;
        // Passed first to SetCursorLockSuppressed, where false puts the suppression in force and
        // true lifts it.
        bool on;
        int effective;
    };
    // The request outlives the suppression. After 1 is requested, pause and lost focus each set a
    // bit; lifting the pause still gives 0 because the focus bit remains, and lifting that brings
    // the 1 back without a new request.
    const Step steps[] = {
        {1, 0, true, 1},
        {-1, kCursorLockSuppressedWhilePaused, false, 0},
        {-1, kCursorLockSuppressedWithoutFocus, false, 0},
        {-1, kCursorLockSuppressedWhilePaused, true, 0},
        {-1, kCursorLockSuppressedWithoutFocus, true, 1},
        {2, 0, true, 2},
        {0, 0, true, 0},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        // Zero is a real request, the one that unlocks the cursor, so only negative values skip
        // the call.
        if (step.request >= 0)
            Screen().SetCursorLockRequested(step.request);
        if (step.suppressBit != 0)
            Screen().SetCursorLockSuppressed(step.on, step.suppressBit);
        EXPECT_EQ(step.effective, Screen().GetEffectiveCursorLock());
    }
}

// Does not use the fixture, whose SetUp would create a manager.
TEST(ScreenEntriesWithoutManager, ChangeNothingAndAnswerNothing)
{
    ASSERT_EQ(nullptr, GetScreenManagerPtr());
    EXPECT_EQ(3, TevraSetScreenSizeAndOrientation(1334, 750, 3)) << "the orientation given comes back";
    TevraSetSafeArea(1, 2, 3, 4);
    TevraSetRenderingSize(100, 100);
    // Starting at -1 shows that the entry writes zeros to its outputs and does not leave them
    // untouched.
    int width = -1, height = -1;
    TevraScreenSize(&width, &height);
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    TevraRequestedRenderingSize(&width, &height);
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    EXPECT_EQ(0, TevraRequestedOrientation());
    EXPECT_FALSE(TevraIsAutorotationAllowed(1));
    // A negative scale stands for no scale of the manager's own, as in the fixed-DPI cases of the
    // settings tests.
    EXPECT_EQ(-1.0f, TevraContentScaleForScreen(3.0f));
    EXPECT_FALSE(IsOrientationRequestPending());

    // A new manager starts from nothing: no size, orientation unknown.
    CreateScreenManager();
    EXPECT_EQ(0, GetScreenManager().GetWidth());
    EXPECT_EQ(0, GetScreenManager().GetScreenOrientation());
    EXPECT_EQ(0, GetEffectiveOrientation());
    // There is no fixture to clean up, so the test destroys the manager it made.
    DestroyScreenManager();
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
}
} // namespace

// What the screen and the display surfaces read of the project's settings: the launch's
// orientation and allowed auto-rotations, the surface readers (samples, colour space, gamut,
// memoryless depth) and the fixed-DPI content scale.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformHooks.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceSettings.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GI/MemorylessAutoFlag.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Each test starts with a screen manager but no player settings, quality settings or time manager.
// Tests install the ones they need, since their absence is itself a case with its own answers.
class ScreenSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the Install functions below create engine objects, which need the
        // object model running.
        StartObjectModelForTests();
        // Settings left over from elsewhere would spoil the tests that count on having none.
        ASSERT_EQ(nullptr, GetPlayerSettings());
        uikit::SetModelIdentifier("iPad8,8");
        uikit::SetSystemVersion("13.4");
        // Both the device answers and the system version number are cached, so setting new facts
        // is not enough without these two resets.
        ResetDeviceInfoCaches();
        ResetOperatingSystemVersionNumber();
        CreateScreenManager();
    }
    void TearDown() override
    {
        DestroyScreenManager();
        // The context slots are emptied before the objects are destroyed, so no slot is left
        // pointing at a destroyed manager.
        SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
        SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
        if (m_Time != nullptr)
        {
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(m_Time);
        }
        // The gamut list is kept outside the settings object, so without this reset the next test
        // could be answered from this test's list.
        ResetColorGamutCache();
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        if (m_Quality != nullptr)
            DestroySingleObject(m_Quality);
        SetGfxDeviceSurfaceCaps(GfxDeviceSurfaceCaps());
        SetMemorylessAutoFlag(false);
        uikit::ResetDeviceFacts();
        uikit::ResetScreens();
        ResetDeviceInfoCaches();
        ResetOperatingSystemVersionNumber();
    }

    // Creates the object, registers it, resets it to its defaults and only then makes it the
    // manager of the slot. The pointer goes to the fixture's member, which TearDown destroys, so
    // call it once for each slot in a test: a second call would overwrite the only pointer to the
    // first object.
    template <class T>
    T& Install(T*& slot, int managerSlot)
    {
        slot = NewObjectUnregistered<T>();
        Object::AllocateInstanceIDAndRegister(slot);
        slot->Reset();
        EXPECT_TRUE(SetManagerInContext(managerSlot, slot));
        return *slot;
    }
    PlayerSettings& InstallSettings() { return Install(m_Settings, ManagerContext::kPlayerSettings); }
    QualitySettings& InstallQuality() { return Install(m_Quality, ManagerContext::kQualitySettings); }
    // Kept out of SetUp because the mere presence of a time manager changes how the colour gamut
    // is chosen.
    TimeManager& InstallTime()
    {
        EXPECT_EQ(nullptr, GetTimeManagerPtr());
        m_Time = CreateObjectFromCode<TimeManager>();
        EXPECT_TRUE(SetManagerInContext(ManagerContext::kTimeManager, m_Time));
        return *m_Time;
    }
    // The screen is P3 in either case, so the device capability alone decides whether wide colour
    // is supported.
    void SetWideColorDisplay(bool wide)
    {
        GfxDeviceSurfaceCaps caps;
        caps.hasWideColor = wide;
        SetGfxDeviceSurfaceCaps(caps);
        UIScreenDescription screen;
        screen.displayGamut = UIDisplayGamutP3;
        ASSERT_TRUE(uikit::SetScreens({screen}));
    }

    // Null means not installed, and TearDown then skips the object.
    PlayerSettings* m_Settings = nullptr;
    TimeManager* m_Time = nullptr;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(ScreenSettingsTest, TheLaunchRequestsTheDefaultOrientation)
{
    PlayerSettings& settings = InstallSettings();
    struct Case
    {
        int setting;
        int effective; // with the view in portrait
        bool pending;
    };
    // The setting's numbers are not screen orientations: 0, 1, 2, 3 and 4 become 1, 2, 4, 3 and 5.
    // Values outside that range request nothing, and the effective orientation stays the view's 1.
    const Case cases[] = {{0, 1, true}, {1, 2, true},  {2, 4, true},  {3, 3, true},
                          {4, 5, true}, {5, 1, false}, {-1, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setting);
        // A request from the case before would still be pending, so the cases that expect none
        // need a new manager.
        DestroyScreenManager();
        CreateScreenManager();
        SetScreenSizeAndOrientation(750, 1334, 1);
        settings.defaultScreenOrientation = c.setting;
        ApplyLaunchOrientation();
        EXPECT_EQ(c.effective, TevraRequestedOrientation());
        EXPECT_EQ(c.pending, IsOrientationRequestPending());
        EXPECT_EQ(c.setting == 4, IsAutorotationRequested());
    }
}

TEST_F(ScreenSettingsTest, TheLaunchAllowsTheAutorotationsOfTheSettings)
{
    PlayerSettings& settings = InstallSettings();
    struct Case
    {
        // Landscape right comes before landscape left here, although its bit (8) is the higher
        // one; left is 4.
        bool portrait, upsideDown, landscapeRight, landscapeLeft;
        int mask;
    };
    const Case cases[] = {
        {false, false, false, false, 0}, {true, false, false, false, 1}, {false, true, false, false, 2},
        {false, false, true, false, 8},  {false, false, false, true, 4}, {true, true, true, true, 15},
    };
    // The same manager serves all the cases, so flags that are off must also clear bits. The step
    // from mask 1 to mask 2, for example, fails if portrait is not taken away.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        settings.allowedAutorotateToPortrait = c.portrait;
        settings.allowedAutorotateToPortraitUpsideDown = c.upsideDown;
        settings.allowedAutorotateToLandscapeRight = c.landscapeRight;
        settings.allowedAutorotateToLandscapeLeft = c.landscapeLeft;
        // Lowers the mask-changed flag, so the check below sees the flag raised by this launch and
        // not by the case before. That holds for the first case too, where nothing is allowed.
        ClearOrientationRequest();
        ApplyLaunchOrientation();
        EXPECT_EQ(c.mask, GetScreenManager().GetAllowedAutorotationMask());
        EXPECT_TRUE(HasAutorotationMaskChanged());
        // Checks the two landscapes one by one, since swapping them would go unseen in the cases
        // where both flags are equal.
        EXPECT_EQ(c.landscapeRight, TevraIsAutorotationAllowed(4));
        EXPECT_EQ(c.landscapeLeft, TevraIsAutorotationAllowed(3));
    }
}

// Without player settings the launch must leave both flags down, so the shell finds neither an
// orientation request nor a changed mask to act on.
TEST_F(ScreenSettingsTest, WithoutSettingsTheLaunchRequestsNothing)
{
    ApplyLaunchOrientation();
    EXPECT_FALSE(IsOrientationRequestPending());
    EXPECT_FALSE(HasAutorotationMaskChanged());
}

TEST_F(ScreenSettingsTest, RequestedSampleCount)
{
    EXPECT_EQ(1, TevraRequestedSampleCount()) << "without quality settings";
    QualitySettings& quality = InstallQuality();
    // Pairs of the quality level's setting and the answer, which is limited to 1 to 4: 8 and 1000
    // give 4, 0 and -2 give 1. Within the range nothing is rounded, so 3 stays 3.
    const int cases[][2] = {{8, 4}, {4, 4}, {2, 2}, {3, 3}, {1, 1}, {0, 1}, {-2, 1}, {1000, 4}};
    for (const auto& c : cases)
    {
        QualitySettings::QualitySetting level;
        level.antiAliasing = c[0];
        quality.SetCurrent(level);
        EXPECT_EQ(c[1], TevraRequestedSampleCount()) << c[0];
    }
}

TEST_F(ScreenSettingsTest, WithoutPlayerSettingsTheReadersAnswerNo)
{
    // The device offers everything here, so the zeros below can only come from the missing
    // settings.
    SetGfxDeviceSurfaceCaps(GfxDeviceSurfaceCaps{true, true});
    EXPECT_EQ(0, TevraDepthStencilDisabledSetting());
    EXPECT_EQ(0, TevraPreserveAlphaSetting());
    EXPECT_EQ(0, TevraMetalFramebufferOnlySetting());
    EXPECT_EQ(0, TevraLinearColorSpaceActive());
    EXPECT_EQ(0, TevraWideColorActive());
    EXPECT_EQ(0, TevraMemorylessDepthWanted());
    EXPECT_EQ(0, GetActiveColorGamut());
}

TEST_F(ScreenSettingsTest, PlainSettings)
{
    PlayerSettings& settings = InstallSettings();
    for (bool on : {true, false})
    {
        settings.disableDepthAndStencilBuffers = on;
        // Set opposite to its neighbours, so a reader that picked up one of their fields would
        // fail.
        settings.preserveFramebufferAlpha = !on;
        settings.metalFramebufferOnly = on;
        settings.m_ActiveColorSpace = on ? 1 : 0;
        EXPECT_EQ(on ? 1 : 0, TevraDepthStencilDisabledSetting());
        EXPECT_EQ(on ? 0 : 1, TevraPreserveAlphaSetting());
        EXPECT_EQ(on ? 1 : 0, TevraMetalFramebufferOnlySetting());
        EXPECT_EQ(on ? 1 : 0, TevraLinearColorSpaceActive());
    }
}

TEST_F(ScreenSettingsTest, MemorylessDepth)
{
    PlayerSettings& settings = InstallSettings();
    struct Case
    {
        bool deviceSupport;
        FramebufferDepthMemorylessMode mode;
        bool autoFlag;
        int wanted;
    };
    // Device support comes first: without it even the always mode gives 0. With it, always ignores
    // the automatic flag, never refuses despite the flag, and only the automatic mode follows it.
    const Case cases[] = {
        {false, kFramebufferDepthMemorylessAlways, true, 0},    {false, kFramebufferDepthMemorylessAutomatic, true, 0},
        {true, kFramebufferDepthMemorylessNever, true, 0},      {true, kFramebufferDepthMemorylessAlways, false, 1},
        {true, kFramebufferDepthMemorylessAutomatic, false, 0}, {true, kFramebufferDepthMemorylessAutomatic, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.deviceSupport) + " mode " + std::to_string(c.mode) + " flag " +
                     std::to_string(c.autoFlag));
        GfxDeviceSurfaceCaps caps;
        caps.hasMemorylessRenderTextures = c.deviceSupport;
        SetGfxDeviceSurfaceCaps(caps);
        settings.framebufferDepthMemorylessMode = c.mode;
        SetMemorylessAutoFlag(c.autoFlag);
        EXPECT_EQ(c.wanted, TevraMemorylessDepthWanted());
    }
}

TEST_F(ScreenSettingsTest, ColorGamut)
{
    PlayerSettings& settings = InstallSettings();
    TimeManager& time = InstallTime();
    struct Case
    {
        bool deviceWideColor;
        UIDisplayGamut screenGamut;
        const char* systemVersion;
        std::vector<int32_t> wanted;
        int active;
    };
    // The list is in order of preference and the first supported entry wins: {3, 0} gives 3, {0,
    // 3} gives 0, and {7, 3} passes over the unsupported 7. Gamut 3 needs device wide colour, a P3
    // screen and system version 10 or later together; where one is missing, or the list is empty,
    // the answer is 0.
    const Case cases[] = {
        {true, UIDisplayGamutP3, "13.4", {3, 0}, 3}, {true, UIDisplayGamutP3, "13.4", {0, 3}, 0},
        {true, UIDisplayGamutP3, "13.4", {7, 3}, 3}, {true, UIDisplayGamutP3, "13.4", {}, 0},
        {true, UIDisplayGamutSRGB, "13.4", {3}, 0},  {false, UIDisplayGamutP3, "13.4", {3}, 0},
        {true, UIDisplayGamutP3, "9.3", {3}, 0},     {true, UIDisplayGamutP3, "10.0", {3}, 3},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index++);
        GfxDeviceSurfaceCaps caps;
        caps.hasWideColor = c.deviceWideColor;
        SetGfxDeviceSurfaceCaps(caps);
        UIScreenDescription screen;
        screen.displayGamut = c.screenGamut;
        ASSERT_TRUE(uikit::SetScreens({screen}));
        uikit::SetSystemVersion(c.systemVersion);
        // The system version changes from case to case, and a cached number would let 9.3 be
        // judged as the 13.4 before it.
        ResetDeviceInfoCaches();
        ResetOperatingSystemVersionNumber();
        settings.m_ColorGamuts.clear();
        for (int32_t gamut : c.wanted)
            settings.m_ColorGamuts.push_back(gamut);
        time.UpdateTime(); // the choice is made afresh each frame
        EXPECT_EQ(c.active, GetActiveColorGamut());
        // The wide-colour entry must agree with the gamut chosen: 1 for gamut 3 and 0 otherwise.
        EXPECT_EQ(c.active == 3 ? 1 : 0, TevraWideColorActive());
        EXPECT_EQ(1, TevraColorGamutSupported(0));
        // Asks about the gamut itself, whatever the settings list, so the answer is the same in
        // each case.
        EXPECT_EQ(0, TevraColorGamutSupported(7));
    }
}

// One frame's choice: the device capability, the project's list in order of preference and the
// gamut expected. The name appears in the trace of a failure.
struct GamutFrameCase
{
    const char* name;
    bool wideColor;
    std::vector<int32_t> wanted;
    int active;
};

TEST_F(ScreenSettingsTest, ColorGamutOfAFrame)
{
    PlayerSettings& settings = InstallSettings();
    TimeManager& time = InstallTime();
    // Entry 4 is passed over on either device. In the third case nothing in the list is supported,
    // and the answer is 0 although the list does not contain it.
    const GamutFrameCase cases[] = {
        {"empty list", true, {}, 0},
        {"unknown then wide, on wide colour", true, {4, 3}, 3},
        {"unknown then wide, without wide colour", false, {4, 3}, 0},
        {"wide then sRGB, without wide colour", false, {3, 0}, 0},
    };
    for (const GamutFrameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetWideColorDisplay(c.wideColor);
        settings.m_ColorGamuts.clear();
        for (int32_t gamut : c.wanted)
            settings.m_ColorGamuts.push_back(gamut);
        time.UpdateTime();
        EXPECT_EQ(c.active, GetActiveColorGamut());
        // The gamut of a frame is the result of this search, so after a time update the two must
        // agree.
        EXPECT_EQ(c.active, FindFirstSupportedColorGamut());
    }
}

// The choice is made once a frame and then kept, so surfaces asked about at different moments of a
// frame get one answer even if the settings change in between.
TEST_F(ScreenSettingsTest, ColorGamutHoldsForTheRestOfTheFrame)
{
    PlayerSettings& settings = InstallSettings();
    TimeManager& time = InstallTime();
    SetWideColorDisplay(true);
    settings.m_ColorGamuts.clear();
    settings.m_ColorGamuts.push_back(3);
    // Starts a new frame, which is what allows the gamut to be chosen again.
    time.UpdateTime();
    EXPECT_EQ(3, GetActiveColorGamut());
    settings.m_ColorGamuts.clear();
    settings.m_ColorGamuts.push_back(0);
    EXPECT_EQ(3, GetActiveColorGamut()) << "a second call of the frame keeps the frame's choice";
    EXPECT_EQ(1, TevraWideColorActive());
    time.UpdateTime();
    EXPECT_EQ(0, GetActiveColorGamut()) << "the next frame sees the changed settings";
    EXPECT_EQ(0, TevraWideColorActive());
}

TEST_F(ScreenSettingsTest, ColorGamutBeforeTheTimeManagerIsTheListsFirstEntry)
{
    PlayerSettings& settings = InstallSettings();
    // Makes gamut 3 unsupported, so an answer of 3 below proves that support was not checked.
    SetWideColorDisplay(false);
    settings.m_ColorGamuts.clear();
    settings.m_ColorGamuts.push_back(3);
    settings.m_ColorGamuts.push_back(0);
    EXPECT_EQ(3, GetActiveColorGamut()) << "no support check before the first frame";
    // The copied list is kept while it holds entries: a changed list is not seen before frames run.
    settings.m_ColorGamuts.clear();
    settings.m_ColorGamuts.push_back(0);
    EXPECT_EQ(3, GetActiveColorGamut());
    // Once frames run, the choice reads the current settings.
    TimeManager& time = InstallTime();
    // From here on the frame's choice replaces the copied list, which still holds 3 as its first
    // entry.
    time.UpdateTime();
    EXPECT_EQ(0, GetActiveColorGamut());
}

// There is no time manager in this test, so the answers come from the copied list and not from a
// frame's choice.
TEST_F(ScreenSettingsTest, ColorGamutCacheRefillsOnlyWhenEmpty)
{
    PlayerSettings& settings = InstallSettings();
    SetWideColorDisplay(true);
    settings.m_ColorGamuts.clear();
    EXPECT_EQ(0, GetActiveColorGamut()) << "an empty list leaves the cache empty";
    settings.m_ColorGamuts.push_back(3);
    EXPECT_EQ(3, GetActiveColorGamut()) << "the empty cache is filled on the next call";
    // Copies the settings' list again even though the cache already holds entries, which a plain
    // query would not do.
    RefreshColorGamutCache();
    EXPECT_EQ(3, GetActiveColorGamut());
    settings.m_ColorGamuts.clear();
    // Without this call the cache would go on answering 3, because it still holds an entry;
    // copying the now empty list brings the answer back to 0.
    RefreshColorGamutCache();
    EXPECT_EQ(0, GetActiveColorGamut());
}

TEST_F(ScreenSettingsTest, ContentScaleUnderFixedDpi)
{
    PlayerSettings& settings = InstallSettings();
    QualitySettings& quality = InstallQuality();
    // The tablet of these tests has 264 dots per inch.
    ASSERT_EQ(264.0f, GetScreenManager().GetDPI());
    struct Case
    {
        int mode;
        int density;
        float factor;
        float expected;
    };
    // The scale is density times factor over the screen's density, times the screen's own scale:
    // 132 * 1 / 264 * 2 = 1, and 66 * 2 gives the same. A target of 264 or more would not reduce
    // anything and gives -1, as do mode 0, a zero density and a zero factor.
    const Case cases[] = {
        {1, 132, 1.0f, 1.0f},  {1, 66, 2.0f, 1.0f}, {1, 264, 1.0f, -1.0f}, {1, 300, 1.0f, -1.0f},
        {0, 132, 1.0f, -1.0f}, {1, 0, 1.0f, -1.0f}, {1, 132, 0.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.density) + " " + std::to_string(c.factor));
        settings.resolutionScalingMode = c.mode;
        settings.targetPixelDensity = c.density;
        QualitySettings::QualitySetting level;
        level.resolutionScalingFixedDPIFactor = c.factor;
        quality.SetCurrent(level);
        // The argument is the screen's own scale, 2 pixels to the point, which the result is a
        // fraction of.
        EXPECT_FLOAT_EQ(c.expected, TevraContentScaleForScreen(2.0f));
    }
}
} // namespace

namespace
{
// Notes the allowed-orientation calls and orientation requests it is given.
class RecordingScreen : public ScreenManagerIPhone
{
public:
    // Records the call and still passes it on, so the resulting mask can be checked as well as the
    // calls.
    void SetAutorotationAllowed(int mask, bool allowed) override
    {
        allowedCalls.push_back({mask, allowed});
        ScreenManagerIPhone::SetAutorotationAllowed(mask, allowed);
    }
    // Records only. The base class never sees the request, so no orientation is checked against
    // the device or becomes pending.
    void RequestOrientation(int orientation) override { requests.push_back(orientation); }

    std::vector<std::pair<int, bool>> allowedCalls;
    std::vector<int> requests;
};

TEST_F(ScreenSettingsTest, AllFourAutorotationFlagsOffStillMakeFourCallsInTheirOrder)
{
    PlayerSettings& settings = InstallSettings();
    settings.allowedAutorotateToPortrait = false;
    settings.allowedAutorotateToPortraitUpsideDown = false;
    settings.allowedAutorotateToLandscapeRight = false;
    settings.allowedAutorotateToLandscapeLeft = false;
    RecordingScreen screen;
    // Sets all four bits first, so a final mask of 0 shows that the four calls cleared them.
    screen.SetAutorotationAllowed(1 | 2 | 4 | 8, true);
    // Drops the record of the preparing call above, which is not one of the four expected.
    screen.allowedCalls.clear();
    ApplyAutorotationSettings(screen);
    // The order is portrait, upside down, landscape right, landscape left, hence 8 before 4. Flags
    // that are off still make their call, since that call is what clears the bit.
    const std::vector<std::pair<int, bool>> expected = {{1, false}, {2, false}, {8, false}, {4, false}};
    EXPECT_EQ(expected, screen.allowedCalls);
    EXPECT_EQ(0, screen.GetAllowedAutorotationMask());
}

TEST_F(ScreenSettingsTest, TheDefaultOrientationSettingMapsToScreenOrientations)
{
    // Setting 4 makes no request here, although a launch with it ends in automatic rotation, so
    // that request does not come from RequestDefaultOrientation calling RequestOrientation.
    const std::pair<int, std::vector<int>> cases[] = {{0, {1}}, {1, {2}},  {2, {4}}, {3, {3}},
                                                      {4, {}},  {-1, {}}, {5, {}}};
    for (const auto& [setting, requested] : cases)
    {
        // A new recorder for each setting keeps the requests of one case out of the next.
        RecordingScreen screen;
        RequestDefaultOrientation(screen, setting);
        EXPECT_EQ(requested, screen.requests) << setting;
    }
}

TEST_F(ScreenSettingsTest, DestroyingTheScreenManagerTwiceDoesNothingTheSecondTime)
{
    ASSERT_NE(nullptr, GetScreenManagerPtr());
    DestroyScreenManager();
    // The pointer must be null after the first call, as that is how later callers, the second
    // destroy among them, can tell that no manager exists.
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    DestroyScreenManager();
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    CreateScreenManager(); // for the fixture's own clean-up
}
} // namespace

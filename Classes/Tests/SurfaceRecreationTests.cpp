// The main display's surface against the engine's own settings: each repaint re-creates it when
// the rendering size, the view's scale or a setting that shapes its buffers changed, and only
// then.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "Classes/RenderPluginDelegate.h"
#include "Classes/TevraAppController.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/Tests/LaunchOnlyEngineEntries.h"
#include "Classes/UI/TevraView.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformHooks.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceSettings.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/MemorylessAutoFlag.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
const TevraEngineEntries kEngine = shell_test::LaunchOnlyEngineEntries();

// Listens for the one event raised before the main display's surface is re-created, so the count
// measures re-creations, not repaints. The parameters are copied out because the pointer belongs
// to the caller and the test reads them long after the call.
class RecreationCounter : public RenderPluginDelegate
{
public:
    bool RespondsToRenderEvent(RenderPluginEvent event) const override
    {
        return event == kRenderPluginBeforeMainDisplaySurfaceRecreate;
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        ++count;
        last = *params;
    }
    int count = 0;
    RenderingSurfaceParams last = {};
};

// Put in place of the builders' own answer, so that the anti-aliasing steps do not depend on what
// the display surface code would report for the machine the tests run on.
bool MsaaSupported()
{
    return true;
}

class SurfaceRecreationTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        // The model and system version are set before the caches are emptied, so that the first
        // lookup afterwards reads these facts and not those an earlier test left behind.
        uikit::SetModelIdentifier("iPad8,8");
        uikit::SetSystemVersion("13.4");
        ResetDeviceInfoCaches();
        ResetOperatingSystemVersionNumber();
        InstallBuildSettings();
        InstallPlayerSettings();
        m_Quality = &InstallQualitySettings();
        m_Settings = GetPlayerSettings();
        m_Settings->defaultScreenOrientation = 0;
        // Frames run: settings chosen once a frame (the colour gamut) see each step's change.
        m_Time = CreateObjectFromCode<TimeManager>();
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kTimeManager, m_Time));
        ResetColorGamutCache();
        // A copy of the current builders with one answer replaced. The installed pointer refers to
        // this fixture's member, so TearDown has to take it out before the fixture goes away.
        m_Builders = GetDisplaySurfaceBuilders();
        m_Builders.msaaSupported = &MsaaSupported;
        SetDisplaySurfaceBuilders(&m_Builders);
        CreateScreenManager();
        NSRunLoop::mainRunLoop()->setVirtualClock(true);

        m_Controller = std::make_unique<TevraAppController>(kEngine);
        // The counter is attached before the launch so that it is in place when the start builds
        // the display; what the start itself adds to the count is dropped at the end of SetUp.
        m_Controller->SetRenderDelegate(&m_Counter);
        m_Controller->WillFinishLaunching(nullptr);
        m_Controller->DidFinishLaunching(nullptr);
        m_Controller->DidBecomeActive();
        NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
        ASSERT_TRUE(runLoop->runOnce(runLoop->currentTime()));
        ASSERT_TRUE(m_Controller->IsGraphicsInitialized());
        // Settled: the start's own re-creations are done.
        View().recreateRenderingSurfaceIfNeeded();
        m_Counter.count = 0;
    }
    void TearDown() override
    {
        // A failed assertion in SetUp leaves before the controller exists, and TearDown still runs
        // then.
        if (m_Controller != nullptr)
        {
            m_Controller->WillTerminate();
            // The counter is declared after the controller and would be destroyed first, so it is
            // detached and the controller deleted here, while both still exist.
            m_Controller->SetRenderDelegate(nullptr);
            m_Controller.reset();
        }
        NSRunLoop::mainRunLoop()->setVirtualClock(false);
        SetDisplaySurfaceBuilders(nullptr);
        SetGfxDeviceSurfaceCaps(GfxDeviceSurfaceCaps());
        SetMemorylessAutoFlag(false);
        DestroyScreenManager();
        // The slot is emptied before the object is destroyed, so the manager context never holds a
        // pointer to a deleted time manager.
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        if (m_Time != nullptr)
            DestroySingleObject(m_Time);
        ResetColorGamutCache();
        uikit::ResetDeviceFacts();
        uikit::ResetScreens();
        ResetDeviceInfoCaches();
        ResetOperatingSystemVersionNumber();
        PlayerEngineTest::TearDown();
    }

public:
    // The steps of the table change the view and the settings.
    TevraView& View() { return *m_Controller->GetTevraView(); }
    const TevraDisplaySurfaceBase& Surface() { return *m_Controller->GetMainDisplay()->surface(); }

    // Repaints until the surface is settled, a frame each; answers the re-creations it took.
    int Repaints()
    {
        // Three passes rather than one: a comparison that never settles would re-create on each
        // pass and answer 3 where a step expects 1. The time manager moves on first in each pass,
        // because a setting that is chosen once a frame would otherwise keep its earlier value.
        const int before = m_Counter.count;
        for (int i = 0; i < 3; ++i)
        {
            m_Time->UpdateTime();
            View().recreateRenderingSurfaceIfNeeded();
        }
        return m_Counter.count - before;
    }

    std::unique_ptr<TevraAppController> m_Controller;
    RecreationCounter m_Counter;
    DisplaySurfaceBuilders m_Builders;
    PlayerSettings* m_Settings = nullptr;
    QualitySettings* m_Quality = nullptr;
    TimeManager* m_Time = nullptr;
};

// The steps build on each other: nothing is undone between them, so each one is measured against
// the state its predecessors left. Reordering or removing a step changes what the later ones and
// the closing checks see.
TEST_F(SurfaceRecreationTest, TheSurfaceIsRecreatedWhenSizeScaleOrFormatChangesAndOnlyThen)
{
    ASSERT_EQ(750u, Surface().targetWidth);
    ASSERT_EQ(1334u, Surface().targetHeight);
    ASSERT_EQ(750, GetScreenManager().GetWidth());

    struct Step
    {
        const char* what;
        std::function<void(SurfaceRecreationTest&)> change;
        int recreations;
    };
    const Step steps[] = {
        {"nothing", [](SurfaceRecreationTest&) {}, 0},
        {"a layout that changes nothing",
         [](SurfaceRecreationTest& t)
         {
             t.View().setNeedsLayout();
             t.View().layoutIfNeeded();
         },
         0},
        {"the view's scale",
         [](SurfaceRecreationTest& t)
         {
             t.View().setContentScaleFactor(3.0);
             t.View().setNeedsLayout();
             t.View().layoutIfNeeded();
         },
         1},
        {"a script asks for a resolution",
         [](SurfaceRecreationTest&) { GetScreenManager().RequestResolution(640, 960, -1, 0); }, 1},
        {"the same resolution again",
         [](SurfaceRecreationTest&) { GetScreenManager().RequestResolution(640, 960, -1, 0); }, 0},
        {"the view's bounds",
         [](SurfaceRecreationTest& t) {
             // The script's 640 x 960 stays in force, as the closing checks show, and still the
             // changed bounds are expected to cost one re-creation.
             t.View().setBounds(CGRect{0, 0, 375, 600});
         },
         1},
        {"linear colour space", [](SurfaceRecreationTest& t) { t.m_Settings->m_ActiveColorSpace = 1; }, 1},
        {"anti-aliasing",
         [](SurfaceRecreationTest& t)
         {
             QualitySettings::QualitySetting level;
             level.antiAliasing = 4;
             t.m_Quality->SetCurrent(level);
         },
         1},
        {"anti-aliasing beyond what is used",
         [](SurfaceRecreationTest& t)
         {
             QualitySettings::QualitySetting level;
             // Asking for 8 after 4 costs nothing because the sample count in use stays at 4,
             // which the closing check on the last parameters confirms.
             level.antiAliasing = 8;
             t.m_Quality->SetCurrent(level);
         },
         0},
        {"depth and stencil disabled",
         [](SurfaceRecreationTest& t) { t.m_Settings->disableDepthAndStencilBuffers = true; }, 1},
        {"memoryless depth on a device without it",
         [](SurfaceRecreationTest& t)
         { t.m_Settings->framebufferDepthMemorylessMode = kFramebufferDepthMemorylessAlways; },
         0},
        {"memoryless depth on a device with it",
         [](SurfaceRecreationTest&) {
             // The memoryless setting was already made in the step before; here only the device's
             // capability changes, and the two together take effect.
             SetGfxDeviceSurfaceCaps(GfxDeviceSurfaceCaps{true, false});
         },
         1},
        {"wide colour asked for on a display without it",
         [](SurfaceRecreationTest& t)
         {
             t.m_Settings->m_ColorGamuts.clear();
             t.m_Settings->m_ColorGamuts.push_back(3);
         },
         0},
        {"wide colour on a wide-gamut display",
         [](SurfaceRecreationTest&)
         {
             // The first capability stays on, so the memoryless depth does not drop out and add a
             // second reason. The gamut was asked for in the step before; the device and the
             // screen now both offer it.
             SetGfxDeviceSurfaceCaps(GfxDeviceSurfaceCaps{true, true});
             UIScreenDescription screen;
             screen.displayGamut = UIDisplayGamutP3;
             uikit::SetScreens({screen});
         },
         1},
        {"framebuffer-only (not compared)", [](SurfaceRecreationTest& t) { t.m_Settings->metalFramebufferOnly = true; },
         0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change(*this);
        EXPECT_EQ(step.recreations, Repaints());
    }
    // What the last re-creation asked for.
    EXPECT_EQ(640, m_Counter.last.renderWidth);
    EXPECT_EQ(960, m_Counter.last.renderHeight);
    // These values were gathered over several steps: the samples from the anti-aliasing step, sRGB
    // from linear colour, and the flags from the depth and gamut steps.
    EXPECT_EQ(4, m_Counter.last.sampleCount);
    EXPECT_EQ(1, m_Counter.last.srgbFormat);
    EXPECT_EQ(1, m_Counter.last.depthAndStencilDisabled);
    EXPECT_EQ(1, m_Counter.last.depthMemoryless);
    EXPECT_EQ(1, m_Counter.last.wideColorGamut);
    EXPECT_EQ(640u, Surface().targetWidth);
    EXPECT_EQ(960u, Surface().targetHeight);
    EXPECT_EQ(640, GetScreenManager().GetWidth()) << "the engine renders at the surface's size";
}
} // namespace

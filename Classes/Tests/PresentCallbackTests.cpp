// The graphics device's present reaches the shell: the displays present (the render delegate
// hears of the resolved frame), except in frames run outside the display link and while the
// application is resigned.
#include <gtest/gtest.h>
#include <memory>
#include "Classes/RenderPluginDelegate.h"
#include "Classes/TevraAppController.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/Tests/LaunchOnlyEngineEntries.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
// The engine's frame: drawn and presented on the device, once there is one.
void PresentingFrame()
{
    // SetUp turns the run loop once before it creates the null device, so a frame can come while
    // there is nothing to present on.
    if (IsGfxDevice())
        GetGfxDevice().PresentFrameWithParam(-1);
}

const TevraEngineEntries kEngine = shell_test::LaunchOnlyEngineEntries(&PresentingFrame);

// Claims the resolved event alone, so the count rises only through OnFrameResolved.
class ResolvedFrames : public RenderPluginDelegate
{
public:
    bool RespondsToRenderEvent(RenderPluginEvent event) const override { return event == kRenderPluginFrameResolved; }
    void OnFrameResolved() override { ++count; }
    int count = 0;
};

class PresentCallbackTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        InstallBuildSettings();
        InstallPlayerSettings();
        CreateScreenManager();
        NSRunLoop::mainRunLoop()->setVirtualClock(true);
        m_Controller = std::make_unique<TevraAppController>(kEngine);
        m_Controller->SetRenderDelegate(&m_Resolved);
        m_Controller->DidFinishLaunching(nullptr);
        m_Controller->DidBecomeActive();
        NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
        // One pass of the run loop completes the start-up that the next assertion relies on. A
        // fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(runLoop->runOnce(runLoop->currentTime()));
        ASSERT_TRUE(m_Controller->IsGraphicsInitialized());
        ASSERT_TRUE(CreateNullGfxDevice());
        m_Resolved.count = 0;
    }
    void TearDown() override
    {
        // With the device gone first, a frame run during termination finds IsGfxDevice() false and
        // presents nothing.
        DestroyGfxDevice();
        m_Controller->WillTerminate();
        m_Controller->SetRenderDelegate(nullptr);
        m_Controller.reset();
        // The callback is global and would outlast the controller, so it is cleared before another
        // test presents.
        SetShellPresentCallback(nullptr);
        NSRunLoop::mainRunLoop()->setVirtualClock(false);
        DestroyScreenManager();
        uikit::ResetScreens();
        // The controller's display manager put the shell's screen hooks in.
        SetScreenShellHooks(ScreenShellHooks());
        PlayerEngineTest::TearDown();
    }

    // Members are destroyed in reverse order, so m_Resolved would go before the controller that
    // points to it. TearDown therefore detaches the delegate and resets the controller explicitly.
    std::unique_ptr<TevraAppController> m_Controller;
    ResolvedFrames m_Resolved;
};
} // namespace

TEST_F(PresentCallbackTest, TheDevicesPresentReachesTheDisplaysUnlessForcedOrResigned)
{
    struct Case
    {
        const char* what;
        bool resigned;
        void (*run)(TevraAppController& controller);
        int resolved;
    };
    // The direct cases present on the device themselves; the two frame cases get their present
    // from PresentingFrame, which the controller runs as the engine's frame.
    const Case kCases[] = {
        {"a present of the device", false, [](TevraAppController&) { GetGfxDevice().PresentFrameWithParam(-1); }, 1},
        {"a display-link frame", false, [](TevraAppController& controller) { controller.Repaint(); }, 1},
        {"a frame run outside the display link", false,
         [](TevraAppController& controller) { controller.RunForcedFrames(1); }, 0},
        {"a present while resigned", true, [](TevraAppController&) { GetGfxDevice().PresentFrameWithParam(-1); }, 0},
    };
    for (const Case& c : kCases)
    {
        // Resigning runs one last frame of its own.
        if (c.resigned)
            m_Controller->WillResignActive();
        // Both baselines are taken after resigning, so that last frame adds to neither count.
        m_Resolved.count = 0;
        const uint64_t presentsBefore = static_cast<NullGfxDevice&>(GetRealGfxDevice()).GetPresentCount();
        c.run(*m_Controller);
        EXPECT_EQ(c.resolved, m_Resolved.count) << c.what;
        // The device presents once in all four cases. A resolved count of 0 therefore means the
        // displays held back, not that no present took place.
        EXPECT_EQ(presentsBefore + 1, static_cast<NullGfxDevice&>(GetRealGfxDevice()).GetPresentCount())
            << c.what << ": the device presented once";
        // The cases share one controller, so the next one must find it active again.
        if (c.resigned)
            m_Controller->DidBecomeActive();
    }
}

TEST(PresentWithStats, TheShellReceivesTheDevicesCounters)
{
    // A lambda used as a plain function pointer cannot capture, so its results go to statics. The
    // counter is zeroed by hand because statics keep their value when the test is repeated in one
    // process.
    static TevraFrameStats s_Received;
    static int s_Calls;
    s_Calls = 0;
    SetShellPresentCallback(
        [](const TevraFrameStats* stats)
        {
            // Copied during the call, so the checks below do not depend on how long the pointer
            // stays valid.
            s_Received = *stats;
            ++s_Calls;
        });
    // Two different values show a swap of the counters. Had the second present still reached the
    // lambda, the checks would see 2 calls and the values 8 and 6.
    PresentWithStats(7, 5);
    SetShellPresentCallback(nullptr);
    PresentWithStats(8, 6); // no shell: nothing to call
    EXPECT_EQ(1, s_Calls);
    EXPECT_EQ(7u, s_Received.frameCount);
    EXPECT_EQ(5u, s_Received.presentCount);
}

// A scripted run of the shell over the engine's player loop: the device rotates, the application
// resigns and becomes active again, as an events file would drive it. The screen manager follows
// the rotations, and each resign and activate cycle reaches scripts as exactly one
// "OnApplicationPause" true / false pair, each delivered by the early update of the frame after
// the shell recorded it.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Classes/LibEntryPoint.h"
#include "Classes/ShellEvents.h"
#include "Classes/TevraAppController.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
using Strings = std::vector<std::string>;

// Markers in the message list: where each frame starts and where its update phase runs.
void MarkUpdate()
{
    GetApplicationMessages().push_back("update");
}

// Before the first scene is active a frame only renders (no player loop, no platform events).
bool s_RenderOnly = false;
int64_t s_FirstLoopTick = 0;

void RunFrame()
{
    if (s_RenderOnly)
    {
        GetApplicationMessages().push_back("render-only");
        return;
    }
    GetApplicationMessages().push_back("frame");
    PlayerLoop();
}

void LaunchNoGraphics(const char*)
{
    ApplyLaunchOrientation();
}
void Nothing() {}
bool IsPaused()
{
    return PlayerGetState() == kPlayerPaused;
}
bool No()
{
    return false;
}

const TevraEngineEntries kScriptedRunEngine = {
    &LaunchNoGraphics,     &Nothing,       &Nothing, &IsPaused, &TevraPause, &TevraPrepareToPause,
    &TevraPrepareToResume, &TevraSetFocus, &Nothing, &Nothing,  &RunFrame,   &No,
};

struct TickRecord
{
    int64_t tick;
    int effectiveOrientation;
    int renderingWidth;
    int renderingHeight;
};

class ScriptedRunTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        uikit::SetModelIdentifier("iPad8,8");
        ResetDeviceInfoCaches();
        InstallBuildSettings();
        InstallPlayerSettings();
        PlayerSettings& settings = *GetPlayerSettings();
        // Automatic rotation to every orientation.
        settings.defaultScreenOrientation = 4;
        settings.allowedAutorotateToPortrait = true;
        settings.allowedAutorotateToPortraitUpsideDown = true;
        settings.allowedAutorotateToLandscapeLeft = true;
        settings.allowedAutorotateToLandscapeRight = true;
        MakeListener("Listener");
        CreateScreenManager();
        SetPlayerLoopSystemFunction("EarlyUpdate/DeliverIosPlatformEvents", &DeliverPlatformEvents);
        SetPlayerLoopSystemFunction("Update/ScriptRunBehaviourUpdate", &MarkUpdate);
        NSRunLoop::mainRunLoop()->setVirtualClock(true);
    }
    void TearDown() override
    {
        NSRunLoop::mainRunLoop()->setVirtualClock(false);
        s_RenderOnly = false;
        s_FirstLoopTick = 0;
        DestroyScreenManager();
        uikit::ResetDeviceFacts();
        uikit::ResetScreens();
        ResetDeviceInfoCaches();
        // The controller's display manager put the shell's screen hooks in.
        SetScreenShellHooks(ScreenShellHooks());
        PlayerEngineTest::TearDown();
    }

    static void OnTick(int64_t tick, void* userData)
    {
        ScriptedRunTest& test = *static_cast<ScriptedRunTest*>(userData);
        // What the previous tick left, then this tick's events before its frame.
        test.Record(tick - 1);
        s_RenderOnly = tick < s_FirstLoopTick;
        test.m_Player->ApplyDueEvents(tick);
    }
    void Record(int64_t tick)
    {
        const ScreenManager& screen = GetScreenManager();
        m_Records.push_back({tick, TevraRequestedOrientation(), screen.GetWidth(), screen.GetHeight()});
    }

    // Launches and starts the controller, then runs the display link for that many ticks.
    void Run(const char* script, int64_t ticks)
    {
        std::vector<ShellEvent> events;
        ShellEventsError error;
        ASSERT_TRUE(ParseShellEvents(script, events, error)) << error.line << ": " << error.message;
        TevraAppController controller(kScriptedRunEngine);
        ShellEventPlayer player(events, controller);
        m_Player = &player;
        controller.SetTickObserver(&OnTick, this);
        controller.WillFinishLaunching(nullptr);
        controller.DidFinishLaunching(nullptr);
        m_SizeAtLaunch = GetScreenManager().GetWidth();
        controller.DidBecomeActive();
        NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
        ASSERT_TRUE(runLoop->runOnce(runLoop->currentTime()));
        ASSERT_TRUE(controller.IsEngineReady());
        m_MessagesAtStart = GetApplicationMessages();
        GetApplicationMessages().clear();
        for (int guard = 0; controller.GetTicks() < ticks && guard < 100000; ++guard)
            runLoop->runOnce(runLoop->currentTime() + 1.0);
        Record(controller.GetTicks());
        controller.WillTerminate();
        m_Player = nullptr;
    }

    const TickRecord& At(int64_t tick) const
    {
        for (const TickRecord& record : m_Records)
        {
            if (record.tick == tick)
                return record;
        }
        static const TickRecord kNone = {-1, -1, -1, -1};
        return kNone;
    }

    ShellEventPlayer* m_Player = nullptr;
    std::vector<TickRecord> m_Records;
    Strings m_MessagesAtStart;
    int m_SizeAtLaunch = 0;
};

TEST_F(ScriptedRunTest, RotateResignActivate)
{
    const char* script = "3 rotate 3\n"
                         "5 resign\n"
                         "8 activate\n"
                         "11 rotate 1\n"
                         "13 resign\n"
                         "14 activate\n"
                         "16 rotate 4\n";
    Run(script, 18);
    ASSERT_FALSE(HasFatalFailure());

    // The view reported its size before the first frame ran.
    EXPECT_EQ(750, m_SizeAtLaunch);
    EXPECT_TRUE(std::find(m_MessagesAtStart.begin(), m_MessagesAtStart.end(), "frame") != m_MessagesAtStart.end());

    struct Expected
    {
        int64_t tick;
        int orientation;
        int width, height;
    };
    const Expected expected[] = {
        {1, 1, 750, 1334},  {2, 1, 750, 1334},  {3, 3, 1334, 750},  {7, 3, 1334, 750},  {10, 3, 1334, 750},
        {11, 1, 750, 1334}, {15, 1, 750, 1334}, {16, 4, 1334, 750}, {18, 4, 1334, 750},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.tick);
        const TickRecord& record = At(e.tick);
        ASSERT_EQ(e.tick, record.tick);
        EXPECT_EQ(e.orientation, record.effectiveOrientation);
        EXPECT_EQ(e.width, record.renderingWidth);
        EXPECT_EQ(e.height, record.renderingHeight);
    }

    // Only the pause messages and the frame markers, in order.
    Strings pauses;
    for (const std::string& message : GetApplicationMessages())
    {
        if (message.rfind("OnApplicationFocus", 0) != 0)
            pauses.push_back(message);
    }
    Strings frames;
    std::string frame;
    for (const std::string& message : pauses)
    {
        if (message == "frame")
        {
            if (!frame.empty())
                frames.push_back(frame);
            frame = "frame";
        }
        else
            frame += " " + message;
    }
    frames.push_back(frame);
    int pauseFrames = 0, resumeFrames = 0;
    for (const std::string& f : frames)
    {
        if (f.find("OnApplicationPause:1") != std::string::npos)
        {
            ++pauseFrames;
            EXPECT_EQ("frame OnApplicationPause:1 update", f) << "delivered by the early update";
        }
        if (f.find("OnApplicationPause:0") != std::string::npos)
        {
            ++resumeFrames;
            EXPECT_EQ("frame OnApplicationPause:0 update", f) << "delivered by the early update";
        }
    }
    EXPECT_EQ(2, pauseFrames) << "one pause per cycle";
    EXPECT_EQ(2, resumeFrames) << "one resume per cycle";
    Strings order;
    for (const std::string& message : pauses)
    {
        if (message.rfind("OnApplicationPause", 0) == 0)
            order.push_back(message);
    }
    EXPECT_EQ(order, (Strings{"OnApplicationPause:1", "OnApplicationPause:0", "OnApplicationPause:1",
                              "OnApplicationPause:0"}));
}
TEST_F(ScriptedRunTest, ResignAndActivateWhileOnlyRenderOnlyFramesRun)
{
    // The first scene becomes active at tick 6; the cycle before it gets no platform events.
    s_FirstLoopTick = 6;
    Run("2 resign\n"
        "4 activate\n",
        8);
    ASSERT_FALSE(HasFatalFailure());
    Strings seen;
    for (const std::string& message : GetApplicationMessages())
    {
        if (message.rfind("OnApplicationFocus", 0) != 0)
            seen.push_back(message);
    }
    // Ticks 1 and 2 (its last frame before the pause), 4 and 5 render only; tick 6 runs the loop,
    // whose early update tells scripts of the whole cycle, so they do not stay paused.
    EXPECT_EQ(seen,
              (Strings{"render-only", "render-only", "render-only", "render-only", "frame", "OnApplicationPause:1",
                       "OnApplicationPause:0", "update", "frame", "update", "frame", "update"}));
    EXPECT_EQ(kPlayerRunning, PlayerGetState());
}
} // namespace

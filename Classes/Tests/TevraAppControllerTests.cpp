/*
 * Takes the application controller through launch, activation, the start that the run loop carries
 * out, display link frames, resigning, quitting and termination. The engine is replaced by a table
 * of functions that write their names to a list, and many tests compare that list, in order, with
 * the expected one. The run loop's clock is virtual, so frame rates are counted over exact spans
 * without waiting for them. Entries and hooks work through file-level or static variables, which
 * have to be set before a controller uses them. The tests of a stuck and of an idle process use
 * real time as well.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <map>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/ScreenEngineEntries.h"
#include "Classes/ScreenShellHookInstall.h"
#include "Classes/TevraAppController.h"
#include "Classes/Devices/ShellInputClock.h"
#include "Classes/UI/HardwareKeys.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "InputEngineRecorder.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKeyCommand.h"
#include "Classes/UI/TevraView.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIScreen.h"
#include "Runtime/Input/TargetFrameRate.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Records the engine entries the controller calls, in order.
struct RecordingEngine
{
    std::vector<std::string> calls;
    // Both a setting and a result: the paused query answers it, the pause entry writes it, and a
    // test sets it beforehand to start from a paused engine.
    bool paused = false;
    bool customBackground = false;
};
// The entries are functions without captures, so they reach the recorder through this pointer. It
// is valid only between SetUp and TearDown, and no entry may be called outside that span.
RecordingEngine* s_Engine = nullptr;

void Record(const std::string& call)
{
    s_Engine->calls.push_back(call);
}

// The two queries answer from the recorder and leave no line in the list, so the lists in the
// tests show only actions, not how often the controller asked.
const TevraEngineEntries kRecordingEntries = {
    [](const char*) { Record("launchNoGraphics"); },
    [] { Record("launchGraphics"); },
    [] { Record("loadFirstScene"); },
    [] { return s_Engine->paused; },
    [](bool paused)
    {
        Record(paused ? "pause(true)" : "pause(false)");
        s_Engine->paused = paused;
    },
    [] { Record("prepareToPause"); },
    [] { Record("prepareToResume"); },
    [](bool focused) { Record(focused ? "setFocus(true)" : "setFocus(false)"); },
    [] { Record("lowMemory"); },
    [] { Record("cleanup"); },
    [] { Record("frame"); },
    [] { return s_Engine->customBackground; },
};

class TevraAppControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Engine = &m_Engine;
        // The engine's screen as its launch leaves it: portrait requested. The views and
        // controllers ask it for the orientation to build.
        CreateScreenManager();
        GetScreenManager().RequestOrientation(kScreenPortrait);
        NSRunLoop::mainRunLoop()->setVirtualClock(true);
        // The controller prints its callbacks, so standard output is captured for the whole test.
        // A capture has to be ended before another begins, which is why TearDown fetches the rest
        // and discards it.
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        DestroyScreenManager();
        testing::internal::GetCapturedStdout();
        NSRunLoop::mainRunLoop()->setVirtualClock(false);
        s_Engine = nullptr;
    }

    // What the controller printed since the last call.
    std::string Output()
    {
        // Fetching ends the capture, so a new one begins at once; otherwise TearDown would have
        // none to end.
        std::string text = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return text;
    }

    // Launch, activation and the scheduled start, as the system runs them.
    void LaunchAndStart(TevraAppController& controller)
    {
        // Each launch requests the orientation again, as the engine's launch does.
        GetScreenManager().RequestOrientation(kScreenPortrait);
        // Activation only schedules the start, and the one pass of the run loop performs it. The
        // list is then emptied, so a test sees only what happens afterwards; the two frames the
        // start draws are gone from the list, but its repaint stays in the controller's frame
        // count.
        controller.WillFinishLaunching(nullptr);
        controller.DidFinishLaunching(nullptr);
        controller.DidBecomeActive();
        NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
        ASSERT_TRUE(runLoop->runOnce(runLoop->currentTime()));
        ASSERT_TRUE(controller.IsEngineReady());
        m_Engine.calls.clear();
    }

    RecordingEngine m_Engine;
};
} // namespace

TEST_F(TevraAppControllerTest, ActivationSchedulesOneStartThatBringsTheEngineUpInOrder)
{
    TevraAppController controller(kRecordingEntries);
    EXPECT_EQ(&controller, TevraAppController::Get());
    controller.WillFinishLaunching(nullptr);
    controller.DidFinishLaunching(nullptr);
    EXPECT_EQ((std::vector<std::string>{"launchNoGraphics"}), m_Engine.calls);
    controller.DidBecomeActive();
    // A second activation before the start ran schedules nothing more.
    controller.DidBecomeActive();
    EXPECT_TRUE(controller.IsStartScheduled());
    EXPECT_FALSE(controller.IsEngineReady());
    EXPECT_EQ(1u, m_Engine.calls.size()) << "the start waits for the run loop";

    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    EXPECT_TRUE(runLoop->runOnce(runLoop->currentTime()));
    // The clock is not moved on between the two passes, so the new display link is not yet due and
    // the second pass would find only a second start.
    EXPECT_FALSE(runLoop->runOnce(runLoop->currentTime())) << "only one start was scheduled";
    // Showing the game views draws a first frame directly and repaints once.
    EXPECT_EQ((std::vector<std::string>{"launchNoGraphics", "launchGraphics", "loadFirstScene", "frame", "frame",
                                        "setFocus(true)"}),
              m_Engine.calls);
    EXPECT_TRUE(controller.IsEngineReady());
    EXPECT_TRUE(controller.HasDisplayLink());
    EXPECT_EQ("-> applicationDidFinishLaunching()\n-> applicationDidBecomeActive()\n-> applicationDidBecomeActive()\n",
              Output());
}

TEST_F(TevraAppControllerTest, TerminateCleansUpOnlyAReadyEngineAndOnlyOnce)
{
    {
        TevraAppController early(kRecordingEntries);
        early.DidFinishLaunching(nullptr);
        early.WillTerminate();
        EXPECT_EQ((std::vector<std::string>{"launchNoGraphics"}), m_Engine.calls) << "not ready: no cleanup";
    }
    Output();
    m_Engine.calls.clear();

    TevraAppController controller(kRecordingEntries);
    LaunchAndStart(controller);
    controller.WillTerminate();
    controller.WillTerminate();
    EXPECT_EQ((std::vector<std::string>{"cleanup"}), m_Engine.calls);
    EXPECT_FALSE(controller.IsEngineReady());
    EXPECT_FALSE(controller.HasDisplayLink());
    // Activation after shutdown does not touch the stopped engine.
    controller.DidBecomeActive();
    controller.WillResignActive();
    controller.DidReceiveMemoryWarning();
    EXPECT_EQ((std::vector<std::string>{"cleanup"}), m_Engine.calls);
    EXPECT_NE(std::string::npos, Output().find("-> applicationWillTerminate()\n-> applicationWillTerminate()\n"));
}

TEST_F(TevraAppControllerTest, ResignPausesAfterALastFrameAndActivationResumesOnlyThatPause)
{
    struct Case
    {
        const char* name;
        bool pausedBefore;
        bool customBackground;
        std::vector<std::string> resign;
        std::vector<std::string> activate;
    };
    // In the first row the engine runs one more frame between the preparation and the pause, and
    // the return mirrors that pause. In the other two the controller did not pause, so activation
    // must not resume: only the focus changes, and an engine that was paused before stays paused.
    const Case cases[] = {
        {"running",
         false,
         false,
         {"setFocus(false)", "prepareToPause", "frame", "pause(true)"},
         {"prepareToResume", "pause(false)", "setFocus(true)"}},
        {"already paused", true, false, {"setFocus(false)"}, {"setFocus(true)"}},
        {"custom background behaviour", false, true, {"setFocus(false)"}, {"setFocus(true)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Assigning to the member keeps its address, so the file-level pointer remains valid while
        // the recorder starts afresh.
        m_Engine = RecordingEngine();
        m_Engine.paused = c.pausedBefore;
        m_Engine.customBackground = c.customBackground;
        TevraAppController controller(kRecordingEntries);
        LaunchAndStart(controller);
        controller.WillResignActive();
        EXPECT_TRUE(controller.IsApplicationResigned());
        EXPECT_EQ(c.resign, m_Engine.calls);
        m_Engine.calls.clear();
        controller.DidBecomeActive();
        EXPECT_FALSE(controller.IsApplicationResigned());
        EXPECT_EQ(c.activate, m_Engine.calls);
        EXPECT_EQ(c.pausedBefore, m_Engine.paused);
        m_Engine.calls.clear();
        controller.WillTerminate();
    }
}

TEST_F(TevraAppControllerTest, RunTerminatesAfterTheFrameLimitWithTheConsoleLinesInOrder)
{
    TevraAppController controller(kRecordingEntries);
    controller.SetFrameLimit(3);
    // Run performs the launch itself and comes back only after termination. Four frames are
    // recorded for a limit of 3: the direct one, which is not counted, the start's repaint, and
    // two from the display link.
    EXPECT_EQ(0, controller.Run());
    EXPECT_EQ(3, controller.GetFramesRun());
    // The start's direct frame is not a repaint; its repaint is the first of the three.
    EXPECT_EQ((std::vector<std::string>{"launchNoGraphics", "launchGraphics", "loadFirstScene", "frame", "frame",
                                        "setFocus(true)", "frame", "frame", "cleanup"}),
              m_Engine.calls);
    EXPECT_EQ("-> applicationDidFinishLaunching()\n-> applicationDidBecomeActive()\n-> applicationWillTerminate()\n",
              Output());
}

TEST_F(TevraAppControllerTest, QuitAndUnloadHooksLeaveTheEngineStopped)
{
    TevraAppController controller(kRecordingEntries);
    LaunchAndStart(controller);
    ShellStopFramePump();
    EXPECT_FALSE(controller.IsEngineReady());
    EXPECT_FALSE(controller.HasDisplayLink());

    int quits = 0;
    TevraAppController quitting(kRecordingEntries);
    LaunchAndStart(quitting);
    quitting.SetQuitHandler([](void* count) { ++*static_cast<int*>(count); }, &quits);
    ShellQuitApplication();
    EXPECT_EQ(1, quits);
    EXPECT_FALSE(quitting.IsEngineReady());
    EXPECT_TRUE(quitting.IsApplicationResigned());
    // Terminating afterwards does not clean up a second time.
    quitting.WillTerminate();
    // The start emptied the list, so an empty list now says that neither the quit nor the later
    // termination called the cleanup entry.
    EXPECT_TRUE(m_Engine.calls.empty());
}

TEST_F(TevraAppControllerTest, ATerminationSignalEndsTheRunInOrder)
{
    // Signal handlers belong to the whole process, so the earlier ones are saved here and put back
    // at the end; later tests and the test runner would otherwise inherit the new ones.
    struct sigaction previousInt = {}, previousTerm = {};
    sigaction(SIGINT, nullptr, &previousInt);
    sigaction(SIGTERM, nullptr, &previousTerm);
    InstallTerminationSignals();
    // The first frame signals, as a user's Ctrl-C during the run would.
    static const TevraEngineEntries* s_Base = &kRecordingEntries;
    TevraEngineEntries signalling = kRecordingEntries;
    signalling.frame = []
    {
        s_Base->frame();
        // Raised in the start's direct frame already. The controller still completes the start and
        // its repaint, which is the one counted frame, and then ends before the display link
        // delivers another.
        raise(SIGTERM);
    };
    TevraAppController run(signalling);
    EXPECT_EQ(0, run.Run());
    EXPECT_EQ(1, run.GetFramesRun());
    EXPECT_EQ("cleanup", m_Engine.calls.back()) << "terminated through the controller, not killed";
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

TEST_F(TevraAppControllerTest, FrameRateIsCappedByTheScreenAndTouchesArePumpedAtItsMaximum)
{
    struct Case
    {
        int screenMaximum;
        int requested; // 0 or less: the target frame rate, 30
        int preferred;
        bool atMaximum;
    };
    // The preferred rate is the smaller of the screen's maximum and the request, with 30 in place
    // of a request of 0 or less: 120 on a 60 Hz screen gives 60, and no request on a 24 Hz screen
    // gives 24. Touches are pumped when the result equals the maximum, so the default counts too
    // where the screen stops at 30 or below.
    const Case cases[] = {
        {60, 120, 60, true}, {60, 60, 60, true},  {60, 45, 45, false}, {120, 60, 60, false},
        {60, 0, 30, false},  {60, -1, 30, false}, {30, -1, 30, true},  {24, 0, 24, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "maximum " << c.screenMaximum << ", requested " << c.requested);
        UIScreenDescription screen;
        screen.maximumFramesPerSecond = c.screenMaximum;
        ASSERT_TRUE(uikit::SetScreens({screen}));
        TevraAppController controller(kRecordingEntries);
        LaunchAndStart(controller);
        controller.CallbackFramerateChange(c.requested);
        EXPECT_EQ(controller.GetPreferredFramesPerSecond(), c.preferred);
        // The table states only the rate's part of the condition; on a machine with a single CPU
        // no row pumps touches.
        EXPECT_EQ(controller.IsPumpingTouches(), c.atMaximum && ShellCpuCount() > 1);
        controller.WillTerminate();
    }
    uikit::ResetScreens();
}

TEST_F(TevraAppControllerTest, TheScriptsTargetFrameRatePacesTheDisplayLink)
{
    TevraAppController controller(kRecordingEntries);
    LaunchAndStart(controller);
    ASSERT_EQ(controller.GetPreferredFramesPerSecond(), 30) << "nothing set: the handheld default";
    struct Case
    {
        int target;
        int preferred;
    };
    // Screen maximum 60; -1 is "not set" again.
    const Case cases[] = {{45, 45}, {120, 60}, {-1, 30}, {20, 20}};
    for (const Case& c : cases)
    {
        // The target is kept as set while the display link gets the capped rate: 120 reads back as
        // 120 but runs at 60. The test makes no callback for the change itself; setting the target
        // is enough to reach the running controller.
        SetTargetFrameRate(c.target);
        EXPECT_EQ(GetTargetFrameRate(), c.target);
        EXPECT_EQ(controller.GetPreferredFramesPerSecond(), c.preferred) << "target " << c.target;
        // A rate asked for as 0 or less follows the target too.
        controller.CallbackFramerateChange(0);
        EXPECT_EQ(controller.GetPreferredFramesPerSecond(), c.preferred) << "target " << c.target;
    }
    // The target rate is global and would carry over into the next test.
    SetTargetFrameRate(-1);
    controller.WillTerminate();
}

TEST_F(TevraAppControllerTest, RequestedRateDrivesTheDisplayLinkFromTheStart)
{
    struct Case
    {
        int requested;
        int preferred;
        int framesInOneSecond;
    };
    // Screen maximum 60: nothing asked for runs at the target rate of 30.
    const Case cases[] = {{0, 30, 30}, {20, 20, 20}, {240, 60, 60}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        m_Engine = RecordingEngine();
        TevraAppController controller(kRecordingEntries);
        // Set before the launch, so the display link has this rate from its first tick; the other
        // rate tests change it on a running controller.
        controller.SetRequestedFramesPerSecond(c.requested);
        LaunchAndStart(controller);
        EXPECT_EQ(controller.GetPreferredFramesPerSecond(), c.preferred);
        const int framesAtStart = controller.GetFramesRun(); // the start's own repaint
        NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
        // One second at 20 frames a second holds 20 ticks, the last due right at its end. The
        // extra microsecond keeps rounding in the summed intervals from pushing that tick out of
        // the span.
        runLoop->runUntilDate(runLoop->currentTime() + 1.0 + 1e-6);
        EXPECT_EQ(controller.GetFramesRun() - framesAtStart, c.framesInOneSecond);
        controller.WillTerminate();
    }
}

TEST_F(TevraAppControllerTest, WhileResignedTheDisplayLinkTicksButNoFrameRuns)
{
    m_Engine.customBackground = true; // no pause on resign: only the resigned flag holds frames back
    TevraAppController controller(kRecordingEntries);
    controller.SetRequestedFramesPerSecond(10);
    LaunchAndStart(controller);
    const int framesAtStart = controller.GetFramesRun(); // the start's own repaint
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    controller.WillResignActive();
    m_Engine.calls.clear();
    // Half a second at 10 a second is 5 ticks, which the run loop reports as calls made although
    // none of them led to a frame. After the activation the same span gives 5 frames, so the
    // missed ones are not made up and the activation draws none that counts.
    EXPECT_EQ(runLoop->runUntilDate(runLoop->currentTime() + 0.5 + 1e-6), 5) << "the link keeps firing";
    EXPECT_TRUE(m_Engine.calls.empty());
    EXPECT_EQ(controller.GetFramesRun(), framesAtStart);
    controller.DidBecomeActive();
    m_Engine.calls.clear();
    runLoop->runUntilDate(runLoop->currentTime() + 0.5 + 1e-6);
    EXPECT_EQ(controller.GetFramesRun() - framesAtStart, 5);
    controller.WillTerminate();
}

TEST_F(TevraAppControllerTest, AFrameThatQuitsStopsThePumpFromInsideItsTick)
{
    // The frame entry ends the engine through the quit hook, as a script's quit does: the display
    // link is released inside its own tick. The start's own two frames (the direct one and its
    // repaint) do not quit.
    static int s_Quits = 0;
    static int s_Frames = 0;
    s_Quits = 0;
    s_Frames = 0;
    TevraEngineEntries quitting = kRecordingEntries;
    quitting.frame = []
    {
        // Frames 1 and 2 belong to the start, so the third, the display link's first, quits. At 30
        // frames a second the half second below would hold about 15 ticks; the count staying at 3
        // shows that the released link does not fire again.
        if (++s_Frames > 2)
            ShellQuitApplication();
    };
    TevraAppController controller(quitting);
    controller.SetQuitHandler([](void*) { ++s_Quits; }, nullptr);
    LaunchAndStart(controller);
    ASSERT_TRUE(controller.HasDisplayLink());
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    runLoop->runUntilDate(runLoop->currentTime() + 0.5);
    EXPECT_EQ(s_Quits, 1);
    EXPECT_EQ(s_Frames, 3);
    EXPECT_FALSE(controller.HasDisplayLink());
}

TEST_F(TevraAppControllerTest, AQuitDuringTheFirstFrameStartsNoFramePump)
{
    static int s_Quits = 0;
    s_Quits = 0;
    TevraEngineEntries quitting = kRecordingEntries;
    quitting.frame = [] { ShellQuitApplication(); };
    TevraAppController controller(quitting);
    controller.SetQuitHandler([](void*) { ++s_Quits; }, nullptr);
    // The start is driven by hand because the shared helper asserts that the engine is ready
    // afterwards, and here the quit inside the start leaves it stopped.
    controller.DidFinishLaunching(nullptr);
    controller.DidBecomeActive();
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    ASSERT_TRUE(runLoop->runOnce(runLoop->currentTime()));
    EXPECT_EQ(s_Quits, 1);
    EXPECT_FALSE(controller.IsEngineReady());
    EXPECT_FALSE(controller.HasDisplayLink());
    // Focus is the start's last step, so its absence shows that the start broke off after the
    // frame that quit.
    EXPECT_EQ(std::count(m_Engine.calls.begin(), m_Engine.calls.end(), "setFocus(true)"), 0);
}

namespace
{
// Counts what reaches it: the main display's record, and each lifecycle event by name.
class LifecycleCountingDelegate : public RenderPluginDelegate
{
public:
    void MainDisplayInited(TevraDisplaySurfaceBase* surface) override
    {
        ++counts["mainDisplayInited"];
        RenderPluginDelegate::MainDisplayInited(surface);
    }
    bool RespondsTo(LifeCycleEvent event) const override
    {
        return event == kLifeCycleDidBecomeActive || event == kLifeCycleWillResignActive ||
               event == kLifeCycleDidEnterBackground || event == kLifeCycleWillEnterForeground ||
               event == kLifeCycleWillTerminate;
    }
    void OnLifeCycleEvent(LifeCycleEvent event, const NSNotification&) override
    {
        ++counts[GetLifeCycleNotificationName(event)];
    }
    std::map<std::string, int> counts;
};
} // namespace

TEST_F(TevraAppControllerTest, ARenderDelegateLearnsOfTheMainDisplayAndHearsEachLifecycleEventOnce)
{
    LifecycleCountingDelegate inArray;
    LifecycleCountingDelegate alsoInArray;
    RenderPluginArrayDelegate array;
    ASSERT_TRUE(array.SetDelegateArray({&inArray, &alsoInArray}));
    TevraAppController controller(kRecordingEntries);
    controller.SetRenderDelegate(&array);
    LaunchAndStart(controller);
    ASSERT_NE(controller.GetMainDisplay(), nullptr);
    TevraDisplaySurfaceBase* surface = controller.GetMainDisplay()->surface();
    ASSERT_NE(surface, nullptr) << "the record exists once the graphics are up";
    EXPECT_EQ(array.GetMainDisplaySurface(), surface);
    EXPECT_EQ(inArray.GetMainDisplaySurface(), surface);
    EXPECT_EQ(surface->screenshotAllowed, 1);

    controller.WillResignActive();
    controller.DidEnterBackground();
    controller.WillEnterForeground();
    controller.DidBecomeActive();
    controller.WillTerminate();
    // The helper's launch includes an activation too, but that comes before the start and is not
    // among these counts; the single activation is the one after the resignation. Comparing whole
    // maps also rejects events that were not expected.
    const std::map<std::string, int> once = {
        {"mainDisplayInited", 1},
        {"UIApplicationWillResignActiveNotification", 1},
        {"UIApplicationDidEnterBackgroundNotification", 1},
        {"UIApplicationWillEnterForegroundNotification", 1},
        {"UIApplicationDidBecomeActiveNotification", 1},
        {"UIApplicationWillTerminateNotification", 1},
    };
    EXPECT_EQ(inArray.counts, once) << "each element, registered itself and in the array, hears each event once";
    EXPECT_EQ(alsoInArray.counts, once);
}

TEST_F(TevraAppControllerTest, TouchesAreMeasuredInTheGameViewFromTheLaunchOn)
{
    {
        TevraAppController controller(kRecordingEntries);
        controller.WillFinishLaunching(nullptr);
        controller.DidFinishLaunching(nullptr);
        ASSERT_NE(controller.GetTevraView(), nullptr);
        EXPECT_EQ(GetTouchInput().GetMainView(), controller.GetTevraView());
    }
    EXPECT_EQ(GetTouchInput().GetMainView(), nullptr) << "not kept past the view";
}

TEST_F(TevraAppControllerTest, APictureOfTheGameStaysUpWhileInactiveAndTheKeyboardTakesItsInputBack)
{
    TevraAppController controller(kRecordingEntries);
    LaunchAndStart(controller);
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    KeyboardParam param;
    param.text = "call sign";
    keyboard->setKeyboardParams(param);
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();

    controller.WillResignActive();
    EXPECT_EQ(controller.GetSnapshotView(), nullptr) << "it goes up after the callback";
    runLoop->runOnce(runLoop->currentTime());
    UIView* snapshot = controller.GetSnapshotView();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->superview(), controller.GetRootView());

    // Stands for the input losing its place while the application was inactive; the check after
    // the next pass shows that the activation's follow-up work restores it.
    keyboard->activeInput().firstResponder = false;
    controller.DidBecomeActive();
    EXPECT_EQ(controller.GetSnapshotView(), snapshot) << "it comes down after the callback";
    runLoop->runOnce(runLoop->currentTime());
    EXPECT_EQ(controller.GetSnapshotView(), nullptr);
    const std::vector<UIView*>& shown = controller.GetRootView()->subviews();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), snapshot), shown.end()) << "taken off the root view";
    EXPECT_TRUE(keyboard->activeInput().firstResponder) << "the open request's input is first responder again";

    // Active again before the picture went up: none goes up.
    controller.WillResignActive();
    // Both callbacks run before the run loop gets a pass, so the picture's pending work finds the
    // application active again.
    controller.DidBecomeActive();
    runLoop->runOnce(runLoop->currentTime());
    EXPECT_EQ(controller.GetSnapshotView(), nullptr);
    controller.WillTerminate();
    KeyboardDelegate::Destroy();
}

namespace
{
double s_InputNow = 0.0;
InputEngineRecorder* s_Input = nullptr;
size_t s_HardwareKeyCallsAtScreenRequests = 0;
} // namespace

TEST_F(TevraAppControllerTest, TheRepaintTakesTheKeyboardBeforeThePendingScreenRequests)
{
    TevraAppController controller(kRecordingEntries);
    LaunchAndStart(controller);
    InputEngineRecorder input;
    input.keyCodes["w"] = 119;
    s_Input = &input;
    s_InputNow = 100.0;
    const ShellInputClockFunction previousClock = SetShellInputClock([] { return s_InputNow; });
    handleCommand(UIKeyCommand{u"w", 0});
    s_InputNow = 101.0; // long enough for the held key to be let go by the keyboard step
    ShellScreenEntries entries = GetShellScreenEntries();
    // Only this entry is replaced in a copy of the current ones. It notes the count at the moment
    // it runs, which shows the order; a count taken after the repaint would be 2 in either order.
    entries.applyPendingScreenRequests = [] { s_HardwareKeyCallsAtScreenRequests = s_Input->Matching("hwkey").size(); };
    SetShellScreenEntries(&entries);
    s_HardwareKeyCallsAtScreenRequests = 0;

    controller.Repaint();
    // The replaced entry and clock go before the recorder pointer is cleared, as the entry follows
    // that pointer.
    SetShellScreenEntries(nullptr);
    SetShellInputClock(previousClock);
    s_Input = nullptr;
    EXPECT_EQ(2u, s_HardwareKeyCallsAtScreenRequests) << "the key went down and up before the screen requests";
    EXPECT_EQ("frame", m_Engine.calls.back());
    controller.WillTerminate();
}

TEST_F(TevraAppControllerTest, TouchesArrivingDuringAFrameArePumpedRightAfterItAtTheScreensMaximum)
{
    struct Case
    {
        int requested;
        bool ignoring;
        bool deliveredAfterTheTick;
    };
    // 60 is the screen's maximum: pumped (more than one CPU); 30 is below it: left for the loop.
    const Case cases[] = {{60, false, ShellCpuCount() > 1}, {60, true, false}, {30, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.requested << (c.ignoring ? ", ignoring touches" : ""));
        static int s_Delivered;
        s_Delivered = 0;
        static const TevraEngineEntries* s_Base = &kRecordingEntries;
        TevraEngineEntries touching = kRecordingEntries;
        // A touch reaches the application while the frame runs.
        touching.frame = []
        {
            s_Base->frame();
            NSRunLoop::mainRunLoop()->postInput([](void*) { ++s_Delivered; }, nullptr);
        };
        TevraAppController controller(touching);
        controller.SetRequestedFramesPerSecond(c.requested);
        LaunchAndStart(controller);
        NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
        // The start's two frames have each posted a touch. They are drained here and the count is
        // set back, so the one touch of the tick below is all that is measured.
        runLoop->acceptInputBeforeDate(-1.0); // what the start's own frames posted
        s_Delivered = 0;
        if (c.ignoring)
            UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
        // One tick called by hand, without the run loop, so a touch delivered by the time it
        // returns was pumped by the tick itself.
        controller.RepaintDisplayLink();
        EXPECT_EQ(c.deliveredAfterTheTick ? 1 : 0, s_Delivered);
        if (c.ignoring)
            UIApplication::sharedApplication()->endIgnoringInteractionEvents();
        // Otherwise the loop's next pass takes it.
        if (!c.deliveredAfterTheTick)
        {
            EXPECT_TRUE(runLoop->runOnce(runLoop->currentTime()));
        }
        EXPECT_EQ(1, s_Delivered);
        controller.WillTerminate();
    }
}

TEST_F(TevraAppControllerTest, AFrameLimitThatFallsWhileResignedEndsTheRun)
{
    m_Engine.customBackground = true; // nothing pauses: only the resignation holds frames back
    TevraAppController controller(kRecordingEntries);
    // The limit counts passes, whether or not they run a frame: the start's repaint is the first
    // and ticks 1 to 5 are the rest, 1 + 5 = 6. Counting frames alone, the run would never end
    // once the application has resigned.
    controller.SetFrameLimit(6);
    // The application resigns at the second tick and never comes back.
    controller.SetTickObserver(
        [](int64_t tick, void* running)
        {
            if (tick == 2)
                static_cast<TevraAppController*>(running)->WillResignActive();
        },
        &controller);
    EXPECT_EQ(0, controller.Run());
    // The start's repaint and the first tick's frame run; ticks 2 to 5 run none.
    EXPECT_EQ(2, controller.GetFramesRun());
    EXPECT_EQ(5, controller.GetTicks());
    EXPECT_EQ("cleanup", m_Engine.calls.back());
}

// A player stuck where the run loop never sees the request (a deadlocked wait) still ends on a
// termination signal, as the signal's default action would, once the grace period is over.
TEST_F(TevraAppControllerTest, ATerminationSignalEndsAStuckProcessAfterTheGracePeriod)
{
    // The statement runs in a child process, so its signal handlers, its grace period and its
    // death do not touch the tests. Being killed by the signal itself, and not leaving with an
    // exit code, is what makes this the default action; the message is looked for in the child's
    // error output.
    EXPECT_EXIT(
        {
            InstallTerminationSignals();
            SetTerminationGraceSeconds(1);
            raise(SIGTERM);
            // Stuck: never back in the run loop.
            for (;;)
                pause();
        },
        testing::KilledBySignal(SIGTERM), "the orderly termination did not finish");
}

TEST_F(TevraAppControllerTest, AnIdleVirtualClockWaitsForASignalInsteadOfRunningAhead)
{
    struct sigaction previousInt = {}, previousTerm = {};
    sigaction(SIGINT, nullptr, &previousInt);
    sigaction(SIGTERM, nullptr, &previousTerm);
    InstallTerminationSignals();
    // The first frame unloads the engine: the frame pump stops and nothing is scheduled any more.
    static double s_StoppedAt;
    // Atomic because the signalling thread polls it while the main thread sets it. The time beside
    // it is used by the main thread alone.
    static std::atomic<bool> s_Stopped;
    s_Stopped = false;
    static const TevraEngineEntries* s_Base = &kRecordingEntries;
    TevraEngineEntries unloading = kRecordingEntries;
    unloading.frame = []
    {
        s_Base->frame();
        // The frame entry also runs during the start, when there may be no pump to stop yet. The
        // flag is set last, after the time is noted and the pump stopped, so that the signalling
        // thread does not begin its wait while they are under way.
        if (TevraAppController::Get()->IsEngineReady() && TevraAppController::Get()->HasDisplayLink())
        {
            s_StoppedAt = NSRunLoop::mainRunLoop()->currentTime();
            ShellStopFramePump();
            s_Stopped = true;
        }
    };
    TevraAppController controller(unloading);
    // A user's Ctrl-C a moment (real time) after the pump stopped ends the run.
    std::thread signaller(
        []
        {
            // At most 3000 waits of 10 ms, about 30 seconds: if the pump never stops, the signal
            // is sent anyway, so the run ends and the thread can be joined.
            for (int wait = 0; wait < 3000 && !s_Stopped; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Sent to the process as a whole; raise would direct it at this helper thread.
            kill(getpid(), SIGTERM);
        });
    EXPECT_EQ(0, controller.Run());
    signaller.join();
    const double advanced = NSRunLoop::mainRunLoop()->currentTime() - s_StoppedAt;
    // Spinning, the virtual clock would jump 0.1 s at every pass: thousands of seconds.
    EXPECT_LT(advanced, 1.0) << "the idle loop did not spin";
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

TEST_F(TevraAppControllerTest, AMemoryWarningReachesTheEngineFromTheLaunchOnUntilItIsCleanedUp)
{
    TevraAppController controller(kRecordingEntries);
    controller.DidFinishLaunching(nullptr);
    m_Engine.calls.clear();
    controller.DidReceiveMemoryWarning(); // launched, not ready yet
    EXPECT_EQ((std::vector<std::string>{"lowMemory"}), m_Engine.calls);
    controller.DidBecomeActive();
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    ASSERT_TRUE(runLoop->runOnce(runLoop->currentTime()));
    m_Engine.calls.clear();
    controller.DidReceiveMemoryWarning();
    controller.WillTerminate();
    controller.DidReceiveMemoryWarning(); // cleaned up: nothing reaches it
    EXPECT_EQ((std::vector<std::string>{"lowMemory", "cleanup"}), m_Engine.calls);
    EXPECT_NE(std::string::npos, Output().find("WARNING -> applicationDidReceiveMemoryWarning()\n"));
}

namespace
{
std::vector<std::string> s_Assertions;
void RecordAssertion(const char* condition, const char*, const char* source, int line)
{
    // Keeps the condition, source and line in one string and returns, so the code after the
    // assertion goes on running.
    s_Assertions.push_back(std::string(condition) + " @" + source + ":" + std::to_string(line));
}
} // namespace

TEST_F(TevraAppControllerTest, ASecondStartIsAFailedAssertion)
{
    TevraAppController controller(kRecordingEntries);
    LaunchAndStart(controller);
    s_Assertions.clear();
    const NSAssertionHandlerFunction previous = NSSetAssertionHandler(&RecordAssertion);
    // Called directly, past the scheduling that otherwise lets only one start through. As the
    // recording handler returns, the method itself has to leave the running engine alone after the
    // assertion.
    controller.StartTevra();
    NSSetAssertionHandler(previous);
    // The expected text holds the source name and number that the assertion passes on, so a change
    // of those has to be made here too.
    EXPECT_EQ((std::vector<std::string>{"[TevraAppController startTevra:] called after Tevra has been initialized "
                                        "@Classes/TevraAppController:122"}),
              s_Assertions);
    EXPECT_TRUE(m_Engine.calls.empty()) << "the engine is not brought up over itself";
    controller.WillTerminate();
}

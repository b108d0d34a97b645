#include "Classes/TevraAppController.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include "Classes/LibEntryPoint.h"
#include "Classes/LifeCycleListener.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/ScreenEngineEntries.h"
#include "Classes/ShellTeardown.h"
#include "Classes/Devices/MotionSensors.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/Tevra/GlesHelper.h"
#include "Classes/UI/AVKitVideoPlayback.h"
#include "Classes/UI/HardwareKeys.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/TevraView.h"
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Input/TargetFrameRate.h"

namespace
{
TevraAppController* s_AppController = nullptr;
// The controller whose window and view the displays refer to.
TevraAppController* s_DisplayOwner = nullptr;
volatile sig_atomic_t s_TerminationSignalled = 0;
// The signal that asked for the orderly end, for the deadline's end of the process.
volatile sig_atomic_t s_TerminationSignalNumber = 0;
// How long the orderly end may take from the first signal before the signal's default action
// ends the process (the main thread may be stuck where it never sees the request).
unsigned s_TerminationGraceSeconds = 15;
const char kSource[] = "Classes/TevraAppController";

// Ends the process as the signal's default action does. Only async-signal-safe calls.
void EndByTerminationSignal(int signalNumber)
{
    static const char kMessage[] = "TevraPlayer: the orderly termination did not finish; ending the process\n";
    ssize_t written = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    (void)written;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signalNumber);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

// The first signal asks for the orderly end and arms its deadline; later ones, while that end is
// under way, only ask again.
void OnTerminationSignal(int signalNumber)
{
    if (s_TerminationSignalNumber == 0)
    {
        s_TerminationSignalNumber = signalNumber;
        alarm(s_TerminationGraceSeconds);
    }
    s_TerminationSignalled = 1;
}

void OnTerminationOverdue(int)
{
    EndByTerminationSignal(s_TerminationSignalNumber != 0 ? s_TerminationSignalNumber : SIGTERM);
}

// Sleeps on the real clock; a signal ends the sleep early.
void WaitForTerminationSignal(double seconds)
{
    timespec wait;
    wait.tv_sec = static_cast<time_t>(seconds);
    wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
    nanosleep(&wait, nullptr);
}

void Say(const char* line)
{
    puts(line);
    fflush(stdout);
}
} // namespace

void TevraAppController::PostLifeCycleNotification(int event)
{
    // The application announces each change of its state once its delegate has handled it.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        GetLifeCycleNotificationName(static_cast<LifeCycleEvent>(event)), this);
}

TevraAppController::TevraAppController(const TevraEngineEntries& engine) : m_Engine(engine)
{
    s_AppController = this;
    // A rate set by scripts reaches the live controller's display link.
    SetTargetFrameRateChangedCallback(&ShellFramerateChangeCallback);
    // The device's presents reach the live controller's displays.
    SetShellPresentCallback(&ShellPresentCallback);
}

TevraAppController::~TevraAppController()
{
    if (m_StartTimer != 0)
        NSRunLoop::mainRunLoop()->removeTimer(m_StartTimer);
    if (m_SnapshotTimer != 0)
        NSRunLoop::mainRunLoop()->removeTimer(m_SnapshotTimer);
    m_SnapshotView.reset();
    DestroyDisplayLink();
    // The displays refer to the window and the game view, which go with the controller.
    if (s_DisplayOwner == this)
    {
        DisplayManager::Destroy();
        s_DisplayOwner = nullptr;
    }
    m_RootController = nullptr;
    m_RootView = nullptr;
    for (std::unique_ptr<UIViewController>& controller : m_ViewControllerForOrientation)
        controller.reset();
    m_RetiredController.reset();
    if (GetTouchInput().GetMainView() == m_TevraView.get())
        SetTouchMainView(nullptr);
    m_TevraView.reset();
    m_Window.reset();
    if (s_AppController == this)
        s_AppController = nullptr;
}

TevraAppController* TevraAppController::Get()
{
    return s_AppController;
}

bool TevraAppController::WillFinishLaunching(NSMutableDictionary* launchOptions)
{
    NSNotificationCenter::defaultCenter()->postNotificationName("kTevraWillFinishLaunchingWithOptions", this,
                                                                launchOptions);
    return true;
}

bool TevraAppController::DidFinishLaunching(NSMutableDictionary*)
{
    Say("-> applicationDidFinishLaunching()");
    m_Engine.launchNoGraphics(NSBundle::mainBundle()->bundlePath());
    // Chosen once for the process, before any view exists; the build settings are loaded now.
    if (!IsRenderingAPISelected())
        SelectShellRenderingAPI();
    TevraRenderingView::InitializeForAPI(RenderingAPI());
    m_Window = std::make_unique<UIWindow>(UIScreen::mainScreen()->bounds());
    m_TevraView = TevraView::initFromMainScreen();
    // Touches on the game view are measured in it from the launch on.
    SetTouchMainView(m_TevraView.get());
    // The requests the engine defers to the repaint reach the keyboard and the view controllers.
    PendingScreenRequestSteps steps;
    steps.showKeyboard = &KeyboardShowDeferred;
    steps.homeIndicatorUpdate = &RequestHomeIndicatorUpdate;
    steps.deferredEdgesUpdate = &RequestDeferredEdgesUpdate;
    SetPendingScreenRequestSteps(steps);
    // One application controller per process; a newer one (tests make several) takes the
    // displays over from an earlier one, whose window and view they refer to.
    if (DisplayManager::HasInstance())
    {
        if (s_DisplayOwner != nullptr)
            s_DisplayOwner->m_MainDisplay = nullptr;
        DisplayManager::Destroy();
    }
    DisplayManager::Initialize();
    s_DisplayOwner = this;
    m_MainDisplay = DisplayManager::Instance()->mainDisplay();
    if (m_MainDisplay != nullptr)
        m_MainDisplay->createWithWindow(m_Window.get(), m_TevraView.get());
    CreateUI();
    // The keyboard service lives for the process; controllers made after the first share it.
    if (KeyboardDelegate::Existing() == nullptr)
        KeyboardDelegate::Initialize();
    PostLifeCycleNotification(kLifeCycleDidFinishLaunching);
    return true;
}

void TevraAppController::DidBecomeActive()
{
    Say("-> applicationDidBecomeActive()");
    RemoveSnapshotView();
    if (m_EngineReady)
    {
        if (m_Engine.isPaused() && !m_WasPausedAtResign)
        {
            m_Engine.prepareToResume();
            m_Engine.pause(false);
        }
        m_Engine.setFocus(true);
        // A movie paused with the application goes on.
        AVKitVideoPlayback::TryResumeFullScreenMovie();
    }
    else if (!m_StartScheduled)
    {
        m_StartScheduled = true;
        NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
        m_StartTimer = runLoop->addTimer(runLoop->currentTime(), 0.0, &TevraAppController::StartTevraTimer, this);
    }
    m_ApplicationResigned = false;
    PostLifeCycleNotification(kLifeCycleDidBecomeActive);
}

void TevraAppController::StartTevraTimer(void* userData)
{
    TevraAppController* controller = static_cast<TevraAppController*>(userData);
    controller->m_StartTimer = 0;
    controller->StartTevra();
}

void TevraAppController::StartTevra()
{
    // A second start would bring the engine up over itself: a failed assertion, and when the
    // handler returns (tests), nothing more.
    if (m_EngineReady)
    {
        NSHandleFailedAssertion("[TevraAppController startTevra:] called after Tevra has been initialized", __func__,
                                kSource, 122);
        return;
    }
    m_Engine.launchGraphics();
    GraphicsInitialized();
    DisplayManager::Instance()->updateDisplayListCacheInTevra();
    m_Engine.loadFirstScene();
    ShowGameUI();
    // A quit from the first frame has already stopped the engine.
    if (!m_EngineReady)
        return;
    CreateDisplayLink();
    m_Engine.setFocus(true);
    if (!m_LaunchMovie.empty())
    {
        static const ColorRGBAf kBlack(0.0f, 0.0f, 0.0f, 1.0f);
        AVKitVideoPlayback::initAndPlay(m_LaunchMovie, kBlack, false, kVideoGravityResizeAspect, true);
    }
}

void TevraAppController::GraphicsInitialized()
{
    m_GraphicsInitialized = true;
    // The main display's surface record exists from here on: a render plug-in attached before
    // the start learns of it before the surface is first built.
    TevraDisplaySurfaceBase* surface = nullptr;
    if (m_MainDisplay != nullptr)
    {
        m_MainDisplay->initRendering();
        surface = m_MainDisplay->surface();
    }
    // The OpenGL ES builders need the shell's flags and GL functions before the first build.
    if (&GetDisplaySurfaceBuilders() == &GetGLESDisplaySurfaceBuilders())
        InitRenderingGLES();
    if (m_RenderDelegate != nullptr)
        m_RenderDelegate->MainDisplayInited(surface);
    if (m_TevraView != nullptr)
        m_TevraView->recreateRenderingSurface();
    if (surface != nullptr)
        surface->screenshotAllowed = 1;
}

void TevraAppController::WillResignActive()
{
    Say("-> applicationWillResignActive()");
    if (m_EngineReady)
    {
        m_Engine.setFocus(false);
        m_WasPausedAtResign = m_Engine.isPaused();
        if (!m_WasPausedAtResign && !m_Engine.useCustomAppBackgroundBehavior())
        {
            m_Engine.prepareToPause();
            // One last frame before the pause.
            Repaint();
            m_Engine.pause(true);
            // The last frame stays up as a picture while the application is away.
            NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
            if (m_SnapshotTimer != 0)
                runLoop->removeTimer(m_SnapshotTimer);
            m_SnapshotTimer =
                runLoop->addTimer(runLoop->currentTime(), 0.0, &TevraAppController::ShowSnapshotTimer, this);
        }
    }
    m_ApplicationResigned = true;
    PostLifeCycleNotification(kLifeCycleWillResignActive);
}

void TevraAppController::ShowSnapshotTimer(void* userData)
{
    TevraAppController* controller = static_cast<TevraAppController*>(userData);
    controller->m_SnapshotTimer = 0;
    // Active again before this ran: no picture.
    if (!controller->m_ApplicationResigned || controller->m_RootView == nullptr || controller->m_SnapshotView)
        return;
    controller->m_SnapshotView = controller->m_RootView->snapshotViewAfterScreenUpdates(true);
    if (controller->m_SnapshotView)
        controller->m_RootView->addSubview(controller->m_SnapshotView.get());
}

void TevraAppController::RemoveSnapshotView()
{
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    // A picture that is not up yet never goes up.
    if (m_SnapshotTimer != 0)
        runLoop->removeTimer(m_SnapshotTimer);
    m_SnapshotTimer = 0;
    if (m_SnapshotView)
        m_SnapshotTimer =
            runLoop->addTimer(runLoop->currentTime(), 0.0, &TevraAppController::RemoveSnapshotTimer, this);
}

void TevraAppController::RemoveSnapshotTimer(void* userData)
{
    TevraAppController* controller = static_cast<TevraAppController*>(userData);
    controller->m_SnapshotTimer = 0;
    if (!controller->m_SnapshotView)
        return;
    controller->m_SnapshotView->removeFromSuperview();
    controller->m_SnapshotView.reset();
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->becomeFirstResponder();
}

void TevraAppController::DidEnterBackground()
{
    Say("-> applicationDidEnterBackground()");
    PostLifeCycleNotification(kLifeCycleDidEnterBackground);
}

void TevraAppController::WillEnterForeground()
{
    Say("-> applicationWillEnterForeground()");
    // The surface may have to follow a change made while the application was away.
    if (m_EngineReady && m_TevraView != nullptr)
        m_TevraView->recreateRenderingSurfaceIfNeeded();
    PostLifeCycleNotification(kLifeCycleWillEnterForeground);
}

void TevraAppController::DidReceiveMemoryWarning()
{
    Say("WARNING -> applicationDidReceiveMemoryWarning()");
    if (!m_EngineCleanedUp)
        m_Engine.lowMemory();
}

void TevraAppController::WillTerminate()
{
    Say("-> applicationWillTerminate()");
    // Ready is cleared with the cleanup: a second terminate, or a later activation, never
    // reaches a stopped engine.
    if (m_EngineReady)
    {
        // A movie still playing goes first: its textures are the engine's.
        AVKitVideoPlayback::FinishCurrent();
        m_EngineReady = false;
        m_EngineCleanedUp = true;
        DestroyDisplayLink();
        m_Engine.cleanup();
    }
    // The sensors stop whether or not the engine ever became ready.
    StopMotionSensors();
    PostLifeCycleNotification(kLifeCycleWillTerminate);
}

void TevraAppController::QuitApplication(int exitStatus)
{
    m_ExitStatus = exitStatus;
    m_EngineReady = false;
    m_EngineCleanedUp = true;
    m_ApplicationResigned = true;
    DestroyDisplayLink();
    if (m_QuitHandler != nullptr)
    {
        m_QuitHandler(m_QuitUserData);
        return;
    }
    ShellTeardown();
    exit(exitStatus);
}

void TevraAppController::StopFramePump()
{
    m_EngineReady = false;
    m_EngineCleanedUp = true;
    DestroyDisplayLink();
}

void TevraAppController::CreateDisplayLink()
{
    if (m_DisplayLink != nullptr)
        return;
    m_DisplayLink =
        new CADisplayLink(&TevraAppController::DisplayLinkTick, this, UIScreen::mainScreen()->maximumFramesPerSecond());
    CallbackFramerateChange(m_RequestedFramesPerSecond > 0 ? m_RequestedFramesPerSecond : -1);
    m_DisplayLink->addToRunLoop(NSRunLoop::mainRunLoop());
}

void TevraAppController::CallbackFramerateChange(int framesPerSecond)
{
    const int maximum = UIScreen::mainScreen()->maximumFramesPerSecond();
    if (framesPerSecond <= 0)
        framesPerSecond = GetShellTargetFrameRate();
    m_PumpTouches = framesPerSecond >= maximum && ShellCpuCount() > 1;
    if (m_DisplayLink != nullptr)
        m_DisplayLink->setPreferredFramesPerSecond(framesPerSecond < maximum ? framesPerSecond : maximum);
}

int TevraAppController::GetPreferredFramesPerSecond() const
{
    return m_DisplayLink != nullptr ? m_DisplayLink->preferredFramesPerSecond() : 0;
}

void TevraAppController::RepaintDisplayLink()
{
    CADisplayLink* link = m_DisplayLink;
    link->setPaused(true);
    ++m_Ticks;
    if (m_TickObserver != nullptr)
        m_TickObserver(m_Ticks, m_TickUserData);
    // The observer may have stopped the pump (a quit from a frame it ran).
    if (m_DisplayLink != link)
        return;
    const int framesBefore = m_FramesRun;
    if (!m_ApplicationResigned)
    {
        Repaint();
        ProcessTouchEvents();
    }
    // The frame may have stopped the pump (quit or unload) and freed the link.
    if (m_DisplayLink != link)
        return;
    // A tick without a frame (resigned or paused) still counts towards the limit: a limit that
    // falls while no frame runs ends the run all the same.
    if (m_FramesRun == framesBefore)
    {
        ++m_TicksWithoutFrame;
        CheckFrameLimit();
    }
    link->setPaused(false);
}

void TevraAppController::CheckFrameLimit()
{
    if (m_FrameLimit > 0 && m_FramesRun + m_TicksWithoutFrame >= m_FrameLimit)
        m_TerminationRequested = true;
}

void TevraAppController::ProcessTouchEvents()
{
    if (!m_PumpTouches || UIApplication::sharedApplication()->isIgnoringInteractionEvents())
        return;
    // Touches that arrived during the frame are taken now, not when the run loop next looks for
    // input, so that they reach the next frame; a date in the past takes only what is waiting.
    static const double kDistantPast = -1.0;
    NSRunLoop::mainRunLoop()->acceptInputBeforeDate(kDistantPast);
}

void TevraAppController::DestroyDisplayLink()
{
    if (m_DisplayLink == nullptr)
        return;
    m_DisplayLink->invalidate();
    delete m_DisplayLink;
    m_DisplayLink = nullptr;
}

void TevraAppController::DisplayLinkTick(CADisplayLink*, void* userData)
{
    static_cast<TevraAppController*>(userData)->RepaintDisplayLink();
}

void TevraAppController::RunForcedFrames(int count)
{
    m_ForcedFrame = true;
    for (int i = 0; i < count && !m_Engine.isPaused(); ++i)
        m_Engine.frame();
    // A render thread presents a frame after the main thread has moved on: the forced frames are
    // only over once it has drawn them, or their presents would come after the flag is cleared.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    m_ForcedFrame = false;
}

void TevraAppController::Repaint()
{
    if (!m_EngineReady)
        return;
    CheckOrientationRequest();
    if (m_TevraView != nullptr)
        m_TevraView->recreateRenderingSurfaceIfNeeded();
    processKeyboard();
    // After the keyboard: a keyboard request deferred by the engine is shown by this step.
    GetShellScreenEntries().applyPendingScreenRequests();
    // The orientation check may have stopped the engine (a quit from the forced frames).
    if (!m_EngineReady)
        return;
    // A full-screen movie shows its pictures in place of the paused engine's frames.
    if (m_Engine.isPaused())
    {
        if (AVKitVideoPlayback* movie = AVKitVideoPlayback::Current())
            movie->Draw();
        AVKitVideoPlayback::ReleaseFinished();
        return;
    }
    if (m_Engine.pollDevices != nullptr)
        m_Engine.pollDevices();
    m_Engine.frame();
    ++m_FramesRun;
    CheckFrameLimit();
}

int TevraAppController::Run()
{
    WillFinishLaunching(nullptr);
    DidFinishLaunching(nullptr);
    DidBecomeActive();
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    // The wait for the next timer is short, so that a signal is seen soon.
    while (!m_TerminationRequested && s_TerminationSignalled == 0)
    {
        // With nothing scheduled (the frame pump stopped) a virtual clock has no date to jump to:
        // the loop waits on the real clock for a signal instead of spinning.
        if (runLoop->usesVirtualClock() && !runLoop->hasTimers() && !runLoop->hasPendingInput())
            WaitForTerminationSignal(0.1);
        else
            runLoop->runOnce(runLoop->currentTime() + 0.1);
    }
    s_TerminationSignalled = 0;
    WillTerminate();
    // The orderly end is done: a signal's deadline no longer applies.
    alarm(0);
    s_TerminationSignalNumber = 0;
    return m_ExitStatus;
}

void SetTerminationGraceSeconds(unsigned seconds)
{
    s_TerminationGraceSeconds = seconds > 0 ? seconds : 1;
}

void InstallTerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction overdue = {};
    overdue.sa_handler = &OnTerminationOverdue;
    sigemptyset(&overdue.sa_mask);
    sigaction(SIGALRM, &overdue, nullptr);
}

void ShellQuitApplication(int exitStatus)
{
    if (TevraAppController* controller = TevraAppController::Get())
        controller->QuitApplication(exitStatus);
    else
    {
        ShellTeardown();
        exit(exitStatus);
    }
}

void ShellFramerateChangeCallback(int framesPerSecond)
{
    if (TevraAppController* controller = TevraAppController::Get())
        controller->CallbackFramerateChange(framesPerSecond);
}

void ShellPresentCallback(const TevraFrameStats* stats)
{
    if (TevraAppController* controller = TevraAppController::Get())
        controller->CallbackPresent(stats);
}

void TevraAppController::CallbackPresent(const TevraFrameStats*)
{
    if (m_ForcedFrame || m_ApplicationResigned || !DisplayManager::HasInstance())
        return;
    DisplayManager* displays = DisplayManager::Instance();
    if (IsRenderingAPISelected() && RenderingAPI() == kTevraRenderingAPIMetal)
    {
        // The main display first; the others present on their drawable queues.
        if (DisplayConnection* main = displays->mainDisplay())
            main->present();
        displays->enumerateNonMainDisplays([](DisplayConnection& connection) { connection.present(); });
        return;
    }
    displays->present();
}

int GetShellTargetFrameRate()
{
    // Until a script sets a target frame rate, the handheld default.
    const int target = GetTargetFrameRate();
    return target > 0 ? target : 30;
}

int ShellCpuCount()
{
    static const int s_Count = []
    {
        const long count = sysconf(_SC_NPROCESSORS_ONLN);
        return count > 0 ? static_cast<int>(count) : 1;
    }();
    return s_Count;
}

void ShellStopFramePump()
{
    if (TevraAppController* controller = TevraAppController::Get())
        controller->StopFramePump();
}

#include "Classes/TevraAppController.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include "Classes/RenderingAPISelection.h"
#include "Classes/ScreenEngineEntries.h"
#include "Classes/Devices/MotionSensors.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/UI/HardwareKeys.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/TevraView.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
TevraAppController* s_AppController = nullptr;
// The controller whose window and view the displays refer to.
TevraAppController* s_DisplayOwner = nullptr;
volatile sig_atomic_t s_TerminationSignalled = 0;

void OnTerminationSignal(int)
{
    s_TerminationSignalled = 1;
}

void Say(const char* line)
{
    puts(line);
    fflush(stdout);
}
} // namespace

TevraAppController::TevraAppController(const TevraEngineEntries& engine) : m_Engine(engine)
{
    s_AppController = this;
}

TevraAppController::~TevraAppController()
{
    if (m_StartTimer != 0)
        NSRunLoop::mainRunLoop()->removeTimer(m_StartTimer);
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
    m_TevraView.reset();
    m_Window.reset();
    if (s_AppController == this)
        s_AppController = nullptr;
}

TevraAppController* TevraAppController::Get()
{
    return s_AppController;
}

bool TevraAppController::WillFinishLaunching(void* launchOptions)
{
    NSNotificationCenter::defaultCenter()->postNotificationName("kTevraWillFinishLaunchingWithOptions", this,
                                                                launchOptions);
    return true;
}

bool TevraAppController::DidFinishLaunching(void*)
{
    Say("-> applicationDidFinishLaunching()");
    m_Engine.launchNoGraphics(NSBundle::mainBundle()->bundlePath());
    // Chosen once for the process, before any view exists; the build settings are loaded now.
    if (!IsRenderingAPISelected())
        SelectRenderingAPI(GetPlatformRenderingBackends());
    TevraRenderingView::InitializeForAPI(RenderingAPI());
    m_Window = std::make_unique<UIWindow>(UIScreen::mainScreen()->bounds());
    m_TevraView = TevraView::initFromMainScreen();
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
    return true;
}

void TevraAppController::DidBecomeActive()
{
    Say("-> applicationDidBecomeActive()");
    if (m_EngineReady)
    {
        if (m_Engine.isPaused() && !m_WasPausedAtResign)
        {
            m_Engine.prepareToResume();
            m_Engine.pause(false);
        }
        m_Engine.setFocus(true);
    }
    else if (!m_StartScheduled)
    {
        m_StartScheduled = true;
        NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
        m_StartTimer = runLoop->addTimer(runLoop->currentTime(), 0.0, &TevraAppController::StartTevraTimer, this);
    }
    m_ApplicationResigned = false;
}

void TevraAppController::StartTevraTimer(void* userData)
{
    TevraAppController* controller = static_cast<TevraAppController*>(userData);
    controller->m_StartTimer = 0;
    controller->StartTevra();
}

void TevraAppController::StartTevra()
{
    // A second start would bring the engine up over itself.
    FAIL_IF(m_EngineReady, "[TevraAppController startTevra:] called after Tevra has been initialized");
    m_Engine.launchGraphics();
    // Once the graphics device is up, the main display gets its surface.
    m_GraphicsInitialized = true;
    if (m_TevraView != nullptr)
        m_TevraView->recreateRenderingSurface();
    DisplayManager::Instance()->updateDisplayListCacheInTevra();
    m_Engine.loadFirstScene();
    ShowGameUI();
    // A quit from the first frame has already stopped the engine.
    if (!m_EngineReady)
        return;
    CreateDisplayLink();
    m_Engine.setFocus(true);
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
        }
    }
    m_ApplicationResigned = true;
}

void TevraAppController::DidEnterBackground()
{
    Say("-> applicationDidEnterBackground()");
}

void TevraAppController::WillEnterForeground()
{
    Say("-> applicationWillEnterForeground()");
}

void TevraAppController::DidReceiveMemoryWarning()
{
    Say("WARNING -> applicationDidReceiveMemoryWarning()");
    if (m_EngineReady)
        m_Engine.lowMemory();
}

void TevraAppController::WillTerminate()
{
    Say("-> applicationWillTerminate()");
    // Ready is cleared with the cleanup: a second terminate, or a later activation, never
    // reaches a stopped engine.
    if (m_EngineReady)
    {
        m_EngineReady = false;
        DestroyDisplayLink();
        StopMotionSensors();
        m_Engine.cleanup();
    }
}

void TevraAppController::QuitApplication()
{
    m_EngineReady = false;
    m_ApplicationResigned = true;
    DestroyDisplayLink();
    if (m_QuitHandler != nullptr)
    {
        m_QuitHandler(m_QuitUserData);
        return;
    }
    exit(0);
}

void TevraAppController::StopFramePump()
{
    m_EngineReady = false;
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
    if (!m_ApplicationResigned)
        Repaint();
    // The frame may have stopped the pump (quit or unload) and freed the link.
    if (m_DisplayLink == link)
        link->setPaused(false);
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
    m_ForcedFrame = false;
}

void TevraAppController::Repaint()
{
    if (!m_EngineReady)
        return;
    CheckOrientationRequest();
    if (m_TevraView != nullptr)
        m_TevraView->recreateRenderingSurfaceIfNeeded();
    GetShellScreenEntries().applyPendingScreenRequests();
    processKeyboard();
    // The orientation check may have stopped the engine (a quit from the forced frames).
    if (!m_EngineReady || m_Engine.isPaused())
        return;
    if (m_Engine.pollDevices != nullptr)
        m_Engine.pollDevices();
    m_Engine.frame();
    ++m_FramesRun;
    if (m_FrameLimit > 0 && m_FramesRun >= m_FrameLimit)
        m_TerminationRequested = true;
}

int TevraAppController::Run()
{
    WillFinishLaunching(nullptr);
    DidFinishLaunching(nullptr);
    DidBecomeActive();
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    // The wait for the next timer is short, so that a signal is seen soon.
    while (!m_TerminationRequested && s_TerminationSignalled == 0)
        runLoop->runOnce(runLoop->currentTime() + 0.1);
    s_TerminationSignalled = 0;
    WillTerminate();
    return 0;
}

void InstallTerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ShellQuitApplication()
{
    if (TevraAppController* controller = TevraAppController::Get())
        controller->QuitApplication();
    else
        exit(0);
}

void ShellFramerateChangeCallback(int framesPerSecond)
{
    if (TevraAppController* controller = TevraAppController::Get())
        controller->CallbackFramerateChange(framesPerSecond);
}

int GetShellTargetFrameRate()
{
    // Below 1 no script has set a target frame rate: the handheld default.
    const int requested = GetTargetFrameRate();
    return requested >= 1 ? requested : 30;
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

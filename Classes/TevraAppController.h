#pragma once
// The application delegate: receives the application's lifecycle callbacks and turns each into
// calls on the engine's launch entries in a fixed order. The engine without graphics starts when
// launching finishes; graphics, the first scene and the frame pump start in StartTevra, which the
// first activation schedules on the main run loop. Main thread only.
//
// Console lines ("-> applicationDidFinishLaunching()" and the others) go to standard output.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CADisplayLink;
class DisplayConnection;
class NSMutableDictionary;
class NSURL;
class NSUserActivity;
class UILocalNotification;
class RenderPluginDelegate;
class TevraView;
class UIView;
class UIViewController;
class UIWindow;
struct TevraFrameStats;

// The engine entries the controller drives. GetTevraEngineEntries gives the launch entries; tests
// give their own to watch the order.
struct TevraEngineEntries
{
    void (*launchNoGraphics)(const char* bundlePath);
    void (*launchGraphics)();
    void (*loadFirstScene)();
    bool (*isPaused)();
    void (*pause)(bool paused);
    void (*prepareToPause)();
    void (*prepareToResume)();
    void (*setFocus)(bool focused);
    void (*lowMemory)();
    void (*cleanup)();
    // One frame (the repaint of the frame pump).
    void (*frame)();
    bool (*useCustomAppBackgroundBehavior)();
    // Reads the input devices before each frame; may be left null.
    void (*pollDevices)() = nullptr;
};
const TevraEngineEntries& GetTevraEngineEntries();

class TevraAppController
{
public:
    explicit TevraAppController(const TevraEngineEntries& engine);
    ~TevraAppController();
    TevraAppController(const TevraAppController&) = delete;
    TevraAppController& operator=(const TevraAppController&) = delete;

    // The live controller (the most recently constructed one), or null.
    static TevraAppController* Get();

    // Posts "kTevraWillFinishLaunchingWithOptions" with the launch options (may be null) as user
    // info; true.
    bool WillFinishLaunching(NSMutableDictionary* launchOptions);
    // Starts the engine without graphics on the main bundle; true. The launch options are not
    // read here (see DidReceiveLocalNotification).
    bool DidFinishLaunching(NSMutableDictionary* launchOptions);
    void DidBecomeActive();
    // Graphics, first scene, the engine becomes ready, the frame pump starts, focus.
    void StartTevra();
    void WillResignActive();
    void DidEnterBackground();
    void WillEnterForeground();
    // Passed on to the engine whether or not it is ready yet (a warning can come during the
    // launch); not after the engine was cleaned up.
    void DidReceiveMemoryWarning();
    // Cleans the engine up when it is ready; a second call does nothing more.
    void WillTerminate();

    // The system's calls that carry something from outside (TevraAppControllerSystemCallbacks.cpp).
    // Each notification is posted on the default centre with the controller as its object.
    //
    // A local notification fired while the application runs: posts
    // "kTevraDidReceiveLocalNotification" with it as user info. Nothing else keeps it: no part of
    // the engine or the script side reads received notifications, and observers that want one
    // keep it themselves. (A notification that launched the application arrives with the launch
    // options, which observers of "kTevraWillFinishLaunchingWithOptions" receive.)
    void DidReceiveLocalNotification(UILocalNotification* notification);
    // The application is asked to open a URL: the URL becomes the deep link (recorded in the
    // player settings; scripts are told once they are loaded) and "kTevraOnOpenURL" is posted
    // with an NSMutableDictionary holding "url" (NSURL), "sourceApplication" (std::string) and
    // "annotation" (as given), each only when present. options may be null. True.
    bool OpenURL(const std::shared_ptr<NSURL>& url, const NSMutableDictionary* options);
    // An activity continued from elsewhere: a web page's URL becomes the deep link; nothing is
    // posted. True.
    bool ContinueUserActivity(const NSUserActivity* activity);
    // Events of a background URL session wait for the application: posts
    // "kTevraHandleEventsForBackgroundURLSession" with an NSMutableDictionary of one entry, the
    // session identifier to (a copy of) the completion handler (std::function<void()>). Without
    // a handler the dictionary is empty.
    void HandleEventsForBackgroundURLSession(const std::string& identifier, const std::function<void()>& completion);
    // The orientations the window may take: all (UIInterfaceOrientationMaskAll) without a root
    // view controller, otherwise what the root controller supports plus the orientation the
    // status bar is turning to.
    int SupportedInterfaceOrientationsForWindow(UIWindow* window) const;
    // The status bar turns to an interface orientation (0 to 4); the mask becomes its bit. Other
    // values leave the mask as it was.
    void WillChangeStatusBarOrientation(int64_t orientation, double duration);
    // 1 shifted left by the orientation of the last status-bar change; 0 before the first.
    int GetStatusBarOrientationMask() const { return m_StatusBarOrientationMask; }

    // Hooks after the engine cleaned itself up on a quit or unload request: the engine is no
    // longer ready. Quit keeps the exit status the engine asked for (Run returns it), then calls
    // the quit handler when one is set and otherwise ends the process with that status; unload
    // stops the frame pump and the process keeps running.
    void QuitApplication(int exitStatus = 0);
    void StopFramePump();

    // The frame pump: each tick hands one frame to the engine. With a limit, the application
    // terminates after that many frame periods: frames run, plus display-link ticks on which no
    // frame ran (resigned or paused), so a limit that falls while no frame runs still ends it.
    void CreateDisplayLink();
    void DestroyDisplayLink();
    // A display-link tick: the link is paused while the frame runs, so a slow frame does not
    // queue more ticks; while the application is resigned no frame runs.
    void RepaintDisplayLink();
    // Orientation request, surface check, keyboard, the engine's pending screen requests, then
    // (unless paused) one frame.
    void Repaint();
    // After each frame, when touches are pumped and the application takes them: the touch input
    // waiting on the run loop is delivered at once.
    void ProcessTouchEvents();
    void SetFrameLimit(int frames) { m_FrameLimit = frames; }
    // A movie (URL) played full-screen once the engine has started, before its first frame:
    // the engine waits, paused, until the movie ends or a touch cancels it.
    void SetLaunchMovie(const std::string& url) { m_LaunchMovie = url; }
    // Called at each display-link tick (counted from 1, also while resigned), before its frame.
    typedef void (*TickObserver)(int64_t tick, void* userData);
    void SetTickObserver(TickObserver observer, void* userData)
    {
        m_TickObserver = observer;
        m_TickUserData = userData;
    }
    int64_t GetTicks() const { return m_Ticks; }
    // The rate the display link asks for when it is created (0 or less: the target frame rate).
    void SetRequestedFramesPerSecond(int framesPerSecond) { m_RequestedFramesPerSecond = framesPerSecond; }
    // A new frame rate: 0 or less means the target frame rate. The display link runs at the
    // smaller of the rate and the screen's maximum; touches are pumped after each frame when
    // the rate reaches the maximum on a device with more than one CPU.
    void CallbackFramerateChange(int framesPerSecond);
    bool IsPumpingTouches() const { return m_PumpTouches; }
    int GetPreferredFramesPerSecond() const;
    int GetFramesRun() const { return m_FramesRun; }

    // Runs the application the way the system does: launch, activation, then the main run loop
    // until termination is asked for (frame limit reached, RequestTermination, SIGINT or SIGTERM
    // once InstallTerminationSignals ran); then WillTerminate. Returns the process status, 0.
    // A virtual clock with nothing scheduled (the frame pump stopped by an unload) does not run
    // ahead: the loop sleeps on the real clock until a signal ends the run.
    int Run();
    void RequestTermination() { m_TerminationRequested = true; }

    // Views and orientation (TevraAppControllerViewHandling.cpp). The window, the game view and
    // the main display are made while launching finishes; the launch screen is the window's root
    // until ShowGameUI puts the root controller with the game view there.
    UIWindow* GetWindow() const { return m_Window.get(); }
    TevraView* GetTevraView() const { return m_TevraView.get(); }
    UIView* GetRootView() const { return m_RootView; }
    // The picture of the game shown while the application is inactive, or null.
    UIView* GetSnapshotView() const { return m_SnapshotView.get(); }
    UIViewController* GetRootViewController() const { return m_RootController; }
    DisplayConnection* GetMainDisplay() const { return m_MainDisplay; }
    int64_t GetInterfaceOrientation() const { return m_CurOrientation; }
    void CreateUI();
    void ShowGameUI();
    void UpdateAppOrientation(int orientation);
    // The controller kept for an orientation (1 to 4; 0 is the autorotating one), made on first
    // use; a bad code is a failed assertion and answers null.
    UIViewController* CreateRootViewControllerForOrientation(int orientation);
    UIViewController* CreateRootViewController();
    UIViewController* TopMostController() const;
    void WillStartWithViewController(UIViewController* controller);
    void TransitionToViewController(UIViewController* controller);
    void DidTransitionToViewController(UIViewController* to, UIViewController* from);
    // At the start of every repaint: applies the engine's orientation request or a change of its
    // autorotation set.
    void CheckOrientationRequest();
    // Forces the interface into an orientation.
    void OrientInterface(int orientation);
    void InterfaceWillChangeOrientationTo(int orientation);
    void InterfaceDidChangeOrientationFrom(int orientation);
    void ExecuteForEveryViewController(const std::function<void(UIViewController*)>& block);
    void NotifyHideHomeButtonChange();
    void NotifyDeferSystemGesturesChange();

    // Render plug-in delegate (not owned).
    RenderPluginDelegate* GetRenderDelegate() const { return m_RenderDelegate; }
    void SetRenderDelegate(RenderPluginDelegate* delegate) { m_RenderDelegate = delegate; }
    // The graphics device is up.
    bool IsGraphicsInitialized() const { return m_GraphicsInitialized; }
    // The game views are shown (ShowGameUI ran).
    bool AreGameViewsShown() const { return m_GameViewsShown; }
    // While raised, the frame's present is skipped (frames run outside the display link).
    bool IsForcedFrame() const { return m_ForcedFrame; }
    // Runs count engine frames directly, with the forced-frame flag raised, unless paused.
    void RunForcedFrames(int count);
    // The graphics device presents a frame: the displays present theirs, unless the frame runs
    // outside the display link (forced) or the application is resigned.
    void CallbackPresent(const TevraFrameStats* stats);

    bool IsEngineReady() const { return m_EngineReady; }
    bool IsStartScheduled() const { return m_StartScheduled; }
    bool IsApplicationResigned() const { return m_ApplicationResigned; }
    bool HasDisplayLink() const { return m_DisplayLink != nullptr; }
    typedef void (*QuitHandler)(void* userData);
    void SetQuitHandler(QuitHandler handler, void* userData)
    {
        m_QuitHandler = handler;
        m_QuitUserData = userData;
    }

private:
    static void StartTevraTimer(void* userData);
    // The snapshot view goes up (still resigned) and comes down (active again, the keyboard
    // taking its input back) on the main run loop after the callback that asked for it.
    static void ShowSnapshotTimer(void* userData);
    static void RemoveSnapshotTimer(void* userData);
    void RemoveSnapshotView();
    // The graphics device is up: the main display's record, the render delegate told of it, the
    // first surface.
    void GraphicsInitialized();
    // Posts the application notification of a LifeCycleEvent on the default centre.
    void PostLifeCycleNotification(int event);
    static void DisplayLinkTick(CADisplayLink* link, void* userData);
    // Asks for termination once the frame limit is reached.
    void CheckFrameLimit();

    void ForgetRetiredController();

    const TevraEngineEntries& m_Engine;
    std::unique_ptr<UIWindow> m_Window;
    std::unique_ptr<TevraView> m_TevraView;
    UIView* m_RootView = nullptr;
    std::unique_ptr<UIView> m_SnapshotView;
    uint64_t m_SnapshotTimer = 0;
    UIViewController* m_RootController = nullptr;
    std::unique_ptr<UIViewController> m_ViewControllerForOrientation[5];
    // A replaced autorotating controller, kept until nothing shows it any more.
    std::unique_ptr<UIViewController> m_RetiredController;
    DisplayConnection* m_MainDisplay = nullptr;
    RenderPluginDelegate* m_RenderDelegate = nullptr;
    int64_t m_CurOrientation = 0;
    int m_StatusBarOrientationMask = 0;
    bool m_GraphicsInitialized = false;
    bool m_GameViewsShown = false;
    // Read by the present callback on the graphics worker thread.
    std::atomic<bool> m_ForcedFrame{false};
    CADisplayLink* m_DisplayLink = nullptr;
    QuitHandler m_QuitHandler = nullptr;
    void* m_QuitUserData = nullptr;
    int m_FrameLimit = 0;
    std::string m_LaunchMovie;
    int m_RequestedFramesPerSecond = 0;
    int m_FramesRun = 0;
    int m_ExitStatus = 0;
    int m_TicksWithoutFrame = 0;
    int64_t m_Ticks = 0;
    TickObserver m_TickObserver = nullptr;
    void* m_TickUserData = nullptr;
    uint64_t m_StartTimer = 0;
    bool m_EngineReady = false;
    bool m_StartScheduled = false;
    // Read by the present callback on the graphics worker thread.
    std::atomic<bool> m_ApplicationResigned{false};
    bool m_WasPausedAtResign = false;
    bool m_TerminationRequested = false;
    bool m_PumpTouches = false;
    // The engine was cleaned up (terminate, quit or unload): nothing reaches it any more.
    bool m_EngineCleanedUp = false;
};

// SIGINT and SIGTERM ask the running application to terminate in order, as the system's
// termination does, instead of ending the process at once. When that end has not finished the
// grace period (15 seconds) after the first signal, the main thread being stuck, the signal's
// default action ends the process.
void InstallTerminationSignals();
void SetTerminationGraceSeconds(unsigned seconds);

// The quit and unload hooks the engine's frame entry calls after it cleaned up (forwarded to the
// live controller; quit without one ends the process with the exit status).
void ShellQuitApplication(int exitStatus = 0);
void ShellStopFramePump();
// The script setter of the target frame rate: the live controller's CallbackFramerateChange.
void ShellFramerateChangeCallback(int framesPerSecond);
// The graphics device's present: the live controller's CallbackPresent.
void ShellPresentCallback(const TevraFrameStats* stats);
// The frame rate used when none is asked for.
int GetShellTargetFrameRate();
// The number of CPUs, read once.
int ShellCpuCount();

// A run-time change of the hide-home-button or deferred-gesture setting: the view controllers
// are asked again (iOS 11 and later).
void RequestHomeIndicatorUpdate();
void RequestDeferredEdgesUpdate();

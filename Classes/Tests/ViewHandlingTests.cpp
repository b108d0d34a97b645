/*
 * Runs the app controller against a recorded engine and simulated screens, and checks that launch,
 * orientation requests, device turns and the information dictionary lead to the right view
 * controller. A test sets the fields of the engine recorder and then starts the controller, which
 * reads them; later changes are marked pending and take effect at the next check or repaint.
 * Frames the controller draws pass through a table of engine entries into a log. Much of the state
 * belongs to the process, so the launching fixtures put back what they use.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Classes/Tests/ScreenEngineRecorder.h"
#include "Classes/TevraAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/TevraView.h"
#include "Classes/UI/TevraViewControllerBase.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// The engine's launch entries: frames are counted, with whether each ran as a forced frame.
struct FrameLog
{
    int frames = 0;
    int forcedFrames = 0;
    bool paused = false;
};
// The entries in kEngine capture nothing and reach the running test's log through this pointer. A
// fixture sets it before a controller is made and clears it after the controller is gone.
FrameLog* s_Frames = nullptr;

// The entries are matched by position, so their order has to follow the declaration of
// TevraEngineEntries. The two that read and write the pause share one flag in the log; the empty
// ones accept a call and do nothing.
const TevraEngineEntries kEngine = {
    [](const char*) {},
    [] {},
    [] {},
    [] { return s_Frames->paused; },
    [](bool paused) { s_Frames->paused = paused; },
    [] {},
    [] {},
    [](bool) {},
    [] {},
    [] {},
    []
    {
        ++s_Frames->frames;
        if (TevraAppController::Get()->IsForcedFrame())
            ++s_Frames->forcedFrames;
    },
    [] { return false; },
};

int s_FailedAssertions = 0;
// Counts and returns, so the code after a failed assertion still runs and its result can be
// checked.
void CountAssertion(const char*, const char*, const char*, int)
{
    ++s_FailedAssertions;
}

// Engine orientation o is bit (o - 1) of the allowed mask.
int Allowed(std::initializer_list<int> orientations)
{
    // Allowed({1, 3}) sets bits 0 and 2 and gives 5. The masks of the view controllers sit one bit
    // higher, 1 << o, so the same set reads 10 there.
    int mask = 0;
    for (int orientation : orientations)
        mask |= 1 << (orientation - 1);
    return mask;
}

// Launches the controller on simulated screens. Tests set m_Engine before Start, as the launch
// already picks its view controller from it; m_Controller stays null in tests that do not call
// Start.
class ViewHandlingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Frames = &m_Frames;
        uikit::ResetScreens();
        uikit::ResetDeviceOrientation();
        NSRunLoop::mainRunLoop()->setVirtualClock(true);
    }
    void TearDown() override
    {
        // The controller ends first, while the screens and the frame log are still there; clearing
        // s_Frames earlier would leave the engine entries with a null pointer. The shutdown output
        // is captured and dropped.
        if (m_Controller != nullptr)
        {
            testing::internal::CaptureStdout();
            m_Controller->WillTerminate();
            m_Controller.reset();
            testing::internal::GetCapturedStdout();
        }
        NSRunLoop::mainRunLoop()->setVirtualClock(false);
        uikit::ResetDeviceOrientation();
        uikit::ResetScreens();
        s_Frames = nullptr;
    }

    // Launch and start as the system runs them; the game views are shown afterwards.
    TevraAppController& Start()
    {
        m_Controller = std::make_unique<TevraAppController>(kEngine);
        testing::internal::CaptureStdout();
        m_Controller->DidFinishLaunching(nullptr);
        m_Controller->DidBecomeActive();
        NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
        runLoop->runOnce(runLoop->currentTime());
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(m_Controller->IsEngineReady());
        EXPECT_TRUE(m_Controller->AreGameViewsShown());
        return *m_Controller;
    }

    // The window's own root, read afresh on each call. Tests hold it against GetRootViewController
    // to see that the window and the app controller agree.
    UIViewController* Root() { return m_Controller->GetWindow()->rootViewController(); }

    FrameLog m_Frames;
    ScreenEngineRecorder m_Engine;
    std::unique_ptr<TevraAppController> m_Controller;
};
} // namespace

TEST_F(ViewHandlingTest, ControllerMasksFollowTheEnginesAutorotationSetOrTheirOneOrientation)
{
    m_Engine.allowedMask = Allowed({1, 3});
    m_Engine.autorotation = true;
    EXPECT_EQ(10, AutorotationMask());
    TevraDefaultViewController automatic;
    EXPECT_EQ(10, automatic.supportedInterfaceOrientations());

    TevraPortraitOnlyViewController portrait;
    TevraPortraitUpsideDownOnlyViewController upsideDown;
    TevraLandscapeLeftOnlyViewController left;
    TevraLandscapeRightOnlyViewController right;
    const struct
    {
        TevraLockedViewController* controller;
        int mask;
        // Each mask is 1 << orientation: 1 gives 2, 2 gives 4, 3 gives 8 and 4 gives 16. Landscape
        // left is number 4 and landscape right number 3, which is easy to swap.
        int orientation;
    } cases[] = {{&portrait, 2, 1}, {&upsideDown, 4, 2}, {&left, 16, 4}, {&right, 8, 3}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.mask, c.controller->supportedInterfaceOrientations());
        EXPECT_EQ(c.orientation, c.controller->orientation());
        // A locked controller still answers yes here; its mask of one bit is what holds it to its
        // orientation.
        EXPECT_TRUE(c.controller->shouldAutorotate());
    }
}

TEST_F(ViewHandlingTest, TheStartShowsTheControllerOfTheRequestedOrientation)
{
    m_Engine.requestedOrientation = 3;
    TevraAppController& controller = Start();
    ASSERT_NE(nullptr, Root());
    EXPECT_EQ(Root(), controller.GetRootViewController());
    EXPECT_EQ(8, Root()->supportedInterfaceOrientations()) << "landscape right only";
    EXPECT_EQ(controller.GetRootView(), static_cast<UIView*>(controller.GetTevraView()));
    EXPECT_EQ(controller.GetRootView(), Root()->view());
    EXPECT_EQ(static_cast<UIView*>(controller.GetWindow()), controller.GetTevraView()->superview());
    // The start drew one frame directly (forced) and repainted once.
    EXPECT_EQ(2, m_Frames.frames);
    EXPECT_EQ(1, m_Frames.forcedFrames);
    ASSERT_FALSE(m_Engine.surfaceChanges.empty()) << "the main display got its surface";
    EXPECT_NE(nullptr, m_Engine.surfaceChanges.back());
}

TEST_F(ViewHandlingTest, APendingRequestForTheShownOrientationOnlyClearsIt)
{
    m_Engine.requestedOrientation = 4;
    TevraAppController& controller = Start();
    UIViewController* root = controller.GetRootViewController();
    // The launch may have cleared requests of its own, so the checks count from here.
    const int cleared = m_Engine.orientationRequestsCleared;
    m_Engine.requestPending = true;
    controller.CheckOrientationRequest();
    EXPECT_EQ(root, controller.GetRootViewController());
    EXPECT_EQ(cleared + 1, m_Engine.orientationRequestsCleared);
    EXPECT_FALSE(m_Engine.requestPending);
    // Nothing pending: nothing is read or cleared.
    controller.CheckOrientationRequest();
    EXPECT_EQ(cleared + 1, m_Engine.orientationRequestsCleared);
}

TEST_F(ViewHandlingTest, ARequestForAnotherOrientationTurnsTheInterface)
{
    TevraAppController& controller = Start();
    EXPECT_EQ(2, Root()->supportedInterfaceOrientations());
    m_Engine.requestedOrientation = 3;
    m_Engine.requestPending = true;
    // Repaint and not CheckOrientationRequest: the pending request must also be served in the
    // course of a repaint.
    controller.Repaint();
    EXPECT_EQ(8, Root()->supportedInterfaceOrientations());
    EXPECT_EQ(3, UIApplication::sharedApplication()->statusBarOrientation());
    EXPECT_EQ(3, controller.GetInterfaceOrientation());
    EXPECT_EQ(3, ControllerOrientation(Root()));
    EXPECT_EQ(3, controller.GetTevraView()->contentOrientation());
    EXPECT_FALSE(controller.GetTevraView()->isRotating());
    EXPECT_EQ(667.0, controller.GetTevraView()->bounds().width) << "the game view fills the turned window";
    // The engine's size is in pixels: 667 points across at a scale of 2 are 1334.
    EXPECT_EQ(1334u, m_Engine.sizes.back().width);
    EXPECT_EQ(3, m_Engine.sizes.back().orientation);
    EXPECT_FALSE(m_Engine.requestPending);
}

TEST_F(ViewHandlingTest, AutorotationFollowsTheDeviceWithinTheEnginesSet)
{
    m_Engine.autorotation = true;
    m_Engine.allowedMask = Allowed({1, 3});
    TevraAppController& controller = Start();
    UIViewController* automatic = Root();
    EXPECT_EQ(10, automatic->supportedInterfaceOrientations());

    // A turn the set allows: the rebuild during the turn draws two frames, neither presented.
    const int frames = m_Frames.frames;
    const int forced = m_Frames.forcedFrames;
    ASSERT_TRUE(uikit::RotateDevice(3));
    EXPECT_EQ(3, controller.GetInterfaceOrientation());
    EXPECT_EQ(3, controller.GetTevraView()->contentOrientation());
    EXPECT_EQ(frames + 2, m_Frames.frames);
    EXPECT_EQ(forced + 2, m_Frames.forcedFrames);
    EXPECT_FALSE(controller.GetTevraView()->isRotating());

    // A turn outside the set: nothing happens.
    EXPECT_FALSE(uikit::RotateDevice(4));
    EXPECT_EQ(3, controller.GetInterfaceOrientation());

    // The set changes but keeps the current orientation: only a rotation attempt, the marks
    // cleared, the same controller.
    m_Engine.allowedMask = Allowed({3, 4});
    m_Engine.maskChanged = true;
    controller.CheckOrientationRequest();
    EXPECT_EQ(automatic, Root());
    EXPECT_FALSE(m_Engine.maskChanged);
    EXPECT_EQ(4, controller.GetInterfaceOrientation()) << "the device is held in 4, now allowed";

    // The set drops the orientation shown: a new default controller takes over and the
    // interface turns to one the set allows.
    m_Engine.allowedMask = Allowed({1});
    m_Engine.maskChanged = true;
    controller.CheckOrientationRequest();
    EXPECT_NE(nullptr, Root());
    // Orientation 1 alone is left, mask 1 << 1 = 2. The device has not been moved from 4, so here
    // the engine's set wins over the way the device is held.
    EXPECT_EQ(2, Root()->supportedInterfaceOrientations());
    EXPECT_EQ(1, UIScreen::mainScreen()->interfaceOrientation());
    EXPECT_EQ(1, controller.GetInterfaceOrientation());
    EXPECT_EQ(1, controller.GetTevraView()->contentOrientation());
}

TEST_F(ViewHandlingTest, LeavingAutorotationForALockedOrientationAndBack)
{
    m_Engine.autorotation = true;
    m_Engine.allowedMask = Allowed({1, 2, 3, 4});
    TevraAppController& controller = Start();
    UIViewController* automatic = Root();

    m_Engine.autorotation = false;
    m_Engine.requestedOrientation = 4;
    m_Engine.requestPending = true;
    controller.CheckOrientationRequest();
    EXPECT_EQ(16, Root()->supportedInterfaceOrientations());
    EXPECT_EQ(4, UIScreen::mainScreen()->interfaceOrientation());

    m_Engine.autorotation = true;
    // requestedOrientation still holds 4, but with autorotation on it does not choose the
    // controller; the autorotating one comes back.
    m_Engine.requestPending = true;
    controller.CheckOrientationRequest();
    EXPECT_EQ(automatic, Root()) << "the autorotating controller is kept";
}

TEST_F(ViewHandlingTest, UIKitRotationsReachTheControllerOnlyForSupportedOrientations)
{
    TevraAppController& controller = Start();
    TevraViewControllerBase* root = static_cast<TevraViewControllerBase*>(Root());
    // A quarter turn from orientation 1 leads to 3. The size passed along is empty, so the new
    // orientation has to come from the transform. The portrait controller's mask, 2, has no bit
    // for 3, so the turn is not announced.
    UIViewControllerTransitionCoordinator quarterTurn(CGAffineTransformMakeRotation(M_PI / 2.0));
    root->viewWillTransitionToSize(CGSize(), &quarterTurn);
    EXPECT_EQ(1, controller.GetInterfaceOrientation()) << "portrait only: 3 is not announced";
    EXPECT_FALSE(controller.GetTevraView()->isRotating());
    quarterTurn.complete();
    EXPECT_EQ(1, controller.GetInterfaceOrientation());

    TevraDefaultViewController automatic;
    m_Engine.autorotation = true;
    m_Engine.allowedMask = Allowed({1, 3});
    UIView view;
    // This controller is not the window's root and has a plain view of its own, yet its turn
    // reaches the app controller, as its mask of 10 includes 3.
    automatic.setView(&view);
    UIViewControllerTransitionCoordinator turn(CGAffineTransformMakeRotation(M_PI / 2.0));
    automatic.viewWillTransitionToSize(CGSize(), &turn);
    EXPECT_EQ(3, controller.GetInterfaceOrientation());
    // The rotating state lasts from the announcement to complete(), which also asks the
    // controller's own view for a new layout.
    EXPECT_TRUE(controller.GetTevraView()->isRotating());
    turn.complete();
    EXPECT_FALSE(controller.GetTevraView()->isRotating());
    EXPECT_TRUE(view.needsLayout());
}

TEST_F(ViewHandlingTest, LifecycleNotificationsCarryTheRootController)
{
    TevraAppController& controller = Start();
    std::vector<std::string> names;
    std::vector<void*> objects;
    // The observer gets one untyped pointer, so both lists travel in this struct. It lives on the
    // test's stack, which is why the observer is removed before the test ends.
    struct Seen
    {
        std::vector<std::string>* names;
        std::vector<void*>* objects;
    } seen{&names, &objects};
    const uint64_t token = NSNotificationCenter::defaultCenter()->addObserver(
        nullptr,
        [](const NSNotification& notification, void* userData)
        {
            Seen* s = static_cast<Seen*>(userData);
            // The observer is registered without a name, so notifications of other kinds may
            // arrive too; the prefix keeps them out of the lists.
            if (std::string(notification.name).rfind("kTevraView", 0) == 0)
            {
                s->names->push_back(notification.name);
                s->objects->push_back(notification.object);
            }
        },
        &seen);
    TevraViewControllerBase* root = static_cast<TevraViewControllerBase*>(Root());
    root->viewWillLayoutSubviews();
    root->viewDidLayoutSubviews();
    root->viewWillDisappear(false);
    root->viewDidDisappear(false);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ((std::vector<std::string>{"kTevraViewWillLayoutSubviews", "kTevraViewDidLayoutSubviews",
                                        "kTevraViewWillDisappear", "kTevraViewDidDisappear"}),
              names);
    for (void* object : objects)
        EXPECT_EQ(static_cast<void*>(controller.GetRootViewController()), object);
}

TEST_F(ViewHandlingTest, BadOrientationCodesAreFailedAssertions)
{
    TevraAppController& controller = Start();
    s_FailedAssertions = 0;
    NSAssertionHandlerFunction previous = NSSetAssertionHandler(&CountAssertion);
    // Codes 0 and 7 both lie outside the orientations 1 to 4, and each adds one assertion. As the
    // handler returns, the call with 7 can go on and answer null.
    controller.CreateRootViewControllerForOrientation(0);
    EXPECT_EQ(1, s_FailedAssertions);
    EXPECT_EQ(nullptr, controller.CreateRootViewControllerForOrientation(7));
    EXPECT_EQ(2, s_FailedAssertions);
    // The checks above are EXPECTs, which do not leave the test, so the earlier handler is put
    // back even when one of them fails.
    NSSetAssertionHandler(previous);
}

TEST_F(ViewHandlingTest, HomeIndicatorAndDeferredEdgeChangesAskEveryControllerFromIOS11)
{
    uikit::SetSystemVersion("12.0");
    TevraAppController& controller = Start();
    m_Engine.requestedOrientation = 3;
    m_Engine.requestPending = true;
    controller.CheckOrientationRequest(); // a second controller now exists
    RequestHomeIndicatorUpdate();
    RequestDeferredEdgesUpdate();
    int controllers = 0;
    // The controller from the launch is visited as well as the one shown now, and each must have
    // been asked once.
    controller.ExecuteForEveryViewController(
        [&controllers](UIViewController* each)
        {
            ++controllers;
            EXPECT_EQ(1, each->homeIndicatorUpdateCount());
            EXPECT_EQ(1, each->deferredEdgesUpdateCount());
        });
    EXPECT_EQ(2, controllers);

    // The home indicator call came with iOS 11, so on 10.3 the request must do nothing and the
    // count stays at 1.
    uikit::SetSystemVersion("10.3");
    RequestHomeIndicatorUpdate();
    controller.ExecuteForEveryViewController([](UIViewController* each)
                                             { EXPECT_EQ(1, each->homeIndicatorUpdateCount()); });
    uikit::SetSystemVersion(nullptr);
}

namespace
{
// Installing the settings is a step apart from SetUp, so a test can first ask a controller while
// no settings exist.
class ControllerSettingsTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    PlayerSettings& InstallSettings() { return m_Settings.Install(); }
    TestManagerSlot<PlayerSettings> m_Settings{ManagerContext::kPlayerSettings};
};
} // namespace

TEST_F(ControllerSettingsTest, DeferredEdgesAndHomeIndicatorComeFromThePlayerSettings)
{
    TevraDefaultViewController controller;
    EXPECT_EQ(0, controller.preferredScreenEdgesDeferringSystemGestures()) << "no settings yet";
    PlayerSettings& settings = InstallSettings();
    // The edge bits pass through unchanged, alone or combined: 1 | 4 gives 5, and 15 keeps all
    // four.
    const int cases[][2] = {{1 | 4, 5}, {2, 2}, {8, 8}, {15, 15}, {0, 0}};
    for (const auto& c : cases)
    {
        settings.deferSystemGesturesMode = c[0];
        EXPECT_EQ(c[1], controller.preferredScreenEdgesDeferringSystemGestures()) << c[0];
    }
    settings.hideHomeButton = true;
    EXPECT_TRUE(controller.prefersHomeIndicatorAutoHidden());
}

namespace
{
// The start-up UI with a bundle whose information dictionary the test writes.
class StartupUITest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        s_Frames = &m_Frames;
        MakeFolder("Game.app");
        uikit::ResetScreens();
        // These settings are cached for the process; without the reset a test could see the
        // dictionary of an earlier one.
        TevraViewControllerBase::ResetCachedStatusBarSettings();
    }
    void TearDown() override
    {
        // The controller goes before the screens and the frame log it uses, and the bundle path is
        // taken back before the base class finishes with the folder it points into.
        m_Controller.reset();
        HideLoadingIndicator();
        TevraViewControllerBase::ResetCachedStatusBarSettings();
        NSBundle::SetMainBundlePath(nullptr);
        uikit::ResetScreens();
        s_Frames = nullptr;
        TemporaryFolderTest::TearDown();
    }

    // Launching finishes with this information dictionary; answers the console output.
    std::string Launch(const std::string& info)
    {
        // The dictionary must be on disk before the launch reads it. DidBecomeActive is left out,
        // so the launch screen is still up when this returns and the tests can look at it.
        WriteFile("Game.app/Info.plist", info);
        EXPECT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
        m_Controller = std::make_unique<TevraAppController>(kEngine);
        testing::internal::CaptureStdout();
        m_Controller->DidFinishLaunching(nullptr);
        return testing::internal::GetCapturedStdout();
    }

    FrameLog m_Frames;
    ScreenEngineRecorder m_Engine;
    std::unique_ptr<TevraAppController> m_Controller;
};
} // namespace

TEST_F(StartupUITest, TheLoadingIndicatorStyleComesFromTheInformationDictionary)
{
    const struct
    {
        const char* info;
        // -1 means that no indicator is shown, whether the key is absent or itself set to -1.
        int style;
    } cases[] = {{"{}", -1},
                 {R"({"Tevra_LoadingActivityIndicatorStyle": 0})", 0},
                 {R"({"Tevra_LoadingActivityIndicatorStyle": 2})", 2},
                 {R"({"Tevra_LoadingActivityIndicatorStyle": -1})", -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.info);
        Launch(c.info);
        EXPECT_EQ(c.style, LoadingIndicatorStyle());
        ASSERT_NE(nullptr, SplashScreen::Instance());
        EXPECT_EQ(static_cast<UIViewController*>(SplashScreenController::Instance()),
                  m_Controller->GetWindow()->rootViewController())
            << "the launch screen is the window's root until the game views show";
        // Called directly, as these tests do not activate the app. It has to remove the indicator
        // and the launch screen along with changing the window's root.
        m_Controller->ShowGameUI();
        EXPECT_EQ(-1, LoadingIndicatorStyle()) << "the game views take over";
        EXPECT_EQ(nullptr, SplashScreen::Instance());
        EXPECT_EQ(m_Controller->GetRootViewController(), m_Controller->GetWindow()->rootViewController());
        // Launch builds the new controller before its assignment destroys the old one. The reset
        // here keeps two from being alive at once, which matters as TevraAppController::Get()
        // answers a single one.
        m_Controller.reset();
    }
}

TEST_F(StartupUITest, ApplicationWideStatusBarAppearanceIsReportedAsUnsupported)
{
    const std::string output = Launch(R"({"UIViewControllerBasedStatusBarAppearance": false})");
    EXPECT_NE(std::string::npos,
              output.find("\nSetting UIViewControllerBasedStatusBarAppearance to NO is no longer supported.\n"
                          "Apple actively discourages that, and all application-wide methods of changing status "
                          "bar appearance are deprecated\n"));
    m_Controller.reset();
    // The message is tied to the value false; an explicit true stays silent.
    EXPECT_EQ(std::string::npos, Launch(R"({"UIViewControllerBasedStatusBarAppearance": true})").find("no longer"));
}

TEST_F(StartupUITest, StatusBarSettingsAreReadOncePerProcess)
{
    Launch(R"({"UIStatusBarHidden": false, "UIStatusBarStyle": "UIStatusBarStyleLightContent"})");
    TevraDefaultViewController controller;
    EXPECT_FALSE(controller.prefersStatusBarHidden());
    EXPECT_EQ(1, controller.preferredStatusBarStyle());
    // Later changes of the dictionary are not seen.
    WriteFile("Game.app/Info.plist", "{}");
    // Points the bundle at the folder again after the dictionary was emptied, so the unchanged
    // answers below have to come from the cache.
    ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
    EXPECT_FALSE(controller.prefersStatusBarHidden());
    EXPECT_EQ(1, controller.preferredStatusBarStyle());
    // Absent keys: hidden, default style.
    TevraViewControllerBase::ResetCachedStatusBarSettings();
    // With the cache emptied the dictionary is read again. It has neither key now, so the defaults
    // show.
    EXPECT_TRUE(controller.prefersStatusBarHidden());
    EXPECT_EQ(0, controller.preferredStatusBarStyle());
}

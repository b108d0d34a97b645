/*
 * Answers UIKit's controller questions from the engine's settings and the Info.plist, and carries
 * rotations over to the application controller. A size transition works out the next orientation,
 * announces it before the turn and reports the old one from the animation block. The layout and
 * appearance callbacks run the base class first and then post a notification, so observers outside
 * the controller can follow the view. The Info.plist answers sit in file-level variables shared by
 * every controller, while the engine's settings are read afresh on each call.
 */
#include "Classes/UI/TevraViewControllerBase.h"
#include <cstdio>
#include "Classes/ScreenEngineEntries.h"
#include "Classes/TevraAppController.h"
#include "Classes/UI/InfoDictionary.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "Runtime/Logging/LogAssert.h"

const char* const kTevraViewWillLayoutSubviews = "kTevraViewWillLayoutSubviews";
const char* const kTevraViewDidLayoutSubviews = "kTevraViewDidLayoutSubviews";
const char* const kTevraViewWillAppear = "kTevraViewWillAppear";
const char* const kTevraViewDidAppear = "kTevraViewDidAppear";
const char* const kTevraViewWillDisappear = "kTevraViewWillDisappear";
const char* const kTevraViewDidDisappear = "kTevraViewDidDisappear";

namespace
{
// -1: not read yet.
int s_StatusBarHidden = -1;
// Holds 0 or 1 once read, which are the values of UIKit's default and light content styles.
int s_StatusBarStyle = -1;

// The notification carries the root view controller as its object, not the controller that posts.
// Before an application controller exists the object is null, and the notification still goes out.
void PostViewNotification(const char* name)
{
    TevraAppController* controller = TevraAppController::Get();
    NSNotificationCenter::defaultCenter()->postNotificationName(
        name, controller != nullptr ? controller->GetRootViewController() : nullptr);
}
} // namespace

bool TevraViewControllerBase::prefersStatusBarHidden()
{
    // The negative marker keeps "not read" apart from a stored 0, so an answer of false is cached
    // as well and the dictionary is read once.
    if (s_StatusBarHidden < 0)
        s_StatusBarHidden = InfoDictionaryBool("UIStatusBarHidden", true) ? 1 : 0;
    return s_StatusBarHidden == 1;
}

int TevraViewControllerBase::preferredStatusBarStyle()
{
    if (s_StatusBarStyle < 0)
        s_StatusBarStyle = InfoDictionaryString("UIStatusBarStyle") == "UIStatusBarStyleLightContent" ? 1 : 0;
    return s_StatusBarStyle;
}

void TevraViewControllerBase::ResetCachedStatusBarSettings()
{
    s_StatusBarHidden = -1;
    s_StatusBarStyle = -1;
}

int TevraViewControllerBase::preferredScreenEdgesDeferringSystemGestures()
{
    // The bits are UIRectEdge's values and add up: deferring top and bottom gives 1 | 4 = 5, and
    // no deferred edge gives 0.
    int edges = 0;
    if (DeferSystemGesturesTopEdge())
        edges |= 1;
    if (DeferSystemGesturesLeftEdge())
        edges |= 2;
    if (DeferSystemGesturesBottomEdge())
        edges |= 4;
    if (DeferSystemGesturesRightEdge())
        edges |= 8;
    return edges;
}

bool TevraViewControllerBase::prefersHomeIndicatorAutoHidden()
{
    return GetHideHomeButton();
}

void TevraViewControllerBase::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    // Taken before anything is announced, because the animation block later has to report the
    // orientation the turn started from.
    const int old = NormalizedControllerOrientation(this);
    const CGAffineTransform none = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const int next = OrientationAfterTransform(old, coordinator != nullptr ? coordinator->targetTransform() : none);
    TevraAppController* controller = TevraAppController::Get();
    // The mask has one bit per orientation number: next = 3 tests bit 8. A turn to an orientation
    // this controller lacks changes nothing in the application controller, and only the base class
    // hears of it.
    if (controller != nullptr && (supportedInterfaceOrientations() & (1 << next)) != 0)
    {
        // Unless the engine wants the system's own rotation animation, view animations are off
        // during the turn. The block below switches them on again as its last step.
        UIView::setAnimationsEnabled(GetUseOSAutorotation());
        controller->InterfaceWillChangeOrientationTo(next);
        if (coordinator != nullptr)
        {
            // The block captures old by value since it can run after this method has returned. It
            // looks up the application controller anew rather than keeping the pointer from above.
            coordinator->animateAlongsideTransition(
                [this, old]
                {
                    if (view() != nullptr)
                        view()->setNeedsLayout();
                    if (TevraAppController* app = TevraAppController::Get())
                        app->InterfaceDidChangeOrientationFrom(old);
                    UIView::setAnimationsEnabled(true);
                });
        }
    }
    // Outside the condition because UIKit expects the base call for every size change, also one
    // that is no rotation.
    UIViewController::viewWillTransitionToSize(size, coordinator);
}

void TevraViewControllerBase::viewWillLayoutSubviews()
{
    UIViewController::viewWillLayoutSubviews();
    PostViewNotification(kTevraViewWillLayoutSubviews);
}

void TevraViewControllerBase::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    PostViewNotification(kTevraViewDidLayoutSubviews);
}

void TevraViewControllerBase::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    PostViewNotification(kTevraViewWillAppear);
}

void TevraViewControllerBase::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    PostViewNotification(kTevraViewDidAppear);
}

void TevraViewControllerBase::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    PostViewNotification(kTevraViewWillDisappear);
}

void TevraViewControllerBase::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    PostViewNotification(kTevraViewDidDisappear);
}

int AutorotationMask()
{
    // Bit 0 stays clear because orientations count from 1. With 1 and 3 allowed the mask is 2 | 8
    // = 10; with none allowed it is 0.
    const ShellScreenEntries& engine = GetShellScreenEntries();
    int mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation)
    {
        if (engine.isAutorotationAllowed(orientation))
            mask |= 1 << orientation;
    }
    return mask;
}

int TevraDefaultViewController::supportedInterfaceOrientations()
{
    // Possible for the short time between the engine's change and the next orientation check.
    if (!GetShellScreenEntries().isAutorotationRequested())
        DebugStringToFile("TevraDefaultViewController should be used only if tevra is set to autorotate",
                          "Classes/UI/TevraViewControllerBase+iOS", 111, kLogModeLog);
    // The log line is only a notice: the mask is returned whether or not autorotation is on.
    return AutorotationMask();
}

void TevraLockedViewController::viewWillAppear(bool animated)
{
    // Runs before the base call, so observers of kTevraViewWillAppear are told after the
    // application controller got the locked orientation.
    if (TevraAppController* controller = TevraAppController::Get())
        controller->UpdateAppOrientation(m_Orientation);
    TevraViewControllerBase::viewWillAppear(animated);
}

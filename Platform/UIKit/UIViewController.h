#pragma once
// View controllers: each manages one view and tells the system which interface orientations it
// supports. The system turns the interface only to an orientation the window's root controller
// supports, announcing it with viewWillTransitionToSize (uikit::RotateInterface). A controller
// does not own its view. Main thread only.
#include <functional>
#include <vector>
#include "Platform/UIKit/CGGeometry.h"

class UIView;

// UIInterfaceOrientationMask: bit (1 << orientation code).
enum UIInterfaceOrientationMask
{
    UIInterfaceOrientationMaskPortrait = 2,
    UIInterfaceOrientationMaskPortraitUpsideDown = 4,
    UIInterfaceOrientationMaskLandscapeRight = 8,
    UIInterfaceOrientationMaskLandscapeLeft = 16,
    UIInterfaceOrientationMaskAllButUpsideDown = 26,
    UIInterfaceOrientationMaskAll = 30,
};

// Handed to viewWillTransitionToSize: the rotation the interface is about to make, and the
// completions to run once it has made it.
class UIViewControllerTransitionCoordinator
{
public:
    explicit UIViewControllerTransitionCoordinator(const CGAffineTransform& targetTransform)
        : m_TargetTransform(targetTransform)
    {
    }
    CGAffineTransform targetTransform() const { return m_TargetTransform; }
    // No alongside animation runs here; the completion runs after the rotation.
    void animateAlongsideTransition(std::function<void()> completion);
    // Runs the completions, in the order given, once.
    void complete();

private:
    CGAffineTransform m_TargetTransform;
    std::vector<std::function<void()>> m_Completions;
};

class UIViewController
{
public:
    UIViewController() = default;
    virtual ~UIViewController() = default;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    UIView* view() const { return m_View; }
    void setView(UIView* view) { m_View = view; }
    UIViewController* presentedViewController() const { return m_Presented; }
    void setPresentedViewController(UIViewController* controller) { m_Presented = controller; }

    virtual bool shouldAutorotate() { return true; }
    // A mask of UIInterfaceOrientationMask bits; all but upside down by default.
    virtual int supportedInterfaceOrientations() { return UIInterfaceOrientationMaskAllButUpsideDown; }
    virtual bool prefersStatusBarHidden() { return false; }
    virtual int preferredStatusBarStyle() { return 0; }
    virtual int preferredScreenEdgesDeferringSystemGestures() { return 0; }
    virtual bool prefersHomeIndicatorAutoHidden() { return false; }
    // The interface is about to turn (coordinator's target transform) to a new size.
    virtual void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator);

    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}

    // The system asks the controller again about the home indicator / deferred edges.
    void setNeedsUpdateOfHomeIndicatorAutoHidden() { ++m_HomeIndicatorUpdates; }
    void setNeedsUpdateOfScreenEdgesDeferringSystemGestures() { ++m_DeferredEdgesUpdates; }
    int homeIndicatorUpdateCount() const { return m_HomeIndicatorUpdates; }
    int deferredEdgesUpdateCount() const { return m_DeferredEdgesUpdates; }

    // Turns the interface to the device's orientation if the root controller now allows it, or
    // away from an orientation it no longer allows.
    static void attemptRotationToDeviceOrientation();

private:
    UIView* m_View = nullptr;
    UIViewController* m_Presented = nullptr;
    int m_HomeIndicatorUpdates = 0;
    int m_DeferredEdgesUpdates = 0;
};

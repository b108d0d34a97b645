#pragma once
// The view controllers that present the game view: the base answers the system's questions from
// the engine's settings and turns UIKit rotations into the application controller's orientation
// changes; TevraDefaultViewController follows the engine's autorotation set and the four others
// are locked to one orientation. Main thread only.
#include "Platform/UIKit/UIViewController.h"

// Names of the notifications the controllers post (object: the root view controller).
extern const char* const kTevraViewWillLayoutSubviews;
extern const char* const kTevraViewDidLayoutSubviews;
extern const char* const kTevraViewWillAppear;
extern const char* const kTevraViewDidAppear;
extern const char* const kTevraViewWillDisappear;
extern const char* const kTevraViewDidDisappear;

class TevraViewControllerBase : public UIViewController
{
public:
    bool shouldAutorotate() override { return true; }
    // From the Info.plist keys "UIStatusBarHidden" (absent: hidden) and "UIStatusBarStyle", read
    // once per process.
    bool prefersStatusBarHidden() override;
    int preferredStatusBarStyle() override;
    // The engine's deferred edges: 1 top, 2 left, 4 bottom, 8 right.
    int preferredScreenEdgesDeferringSystemGestures() override;
    bool prefersHomeIndicatorAutoHidden() override;
    // Announces the rotation to the application controller when this controller supports the
    // orientation it leads to.
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;

    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Forgets the cached Info.plist answers (tests).
    static void ResetCachedStatusBarSettings();
};

// The mask of the orientations the engine allows to autorotate to: bit (1 << o) for each o of
// 1 to 4 the engine allows.
int AutorotationMask();

class TevraDefaultViewController : public TevraViewControllerBase
{
public:
    int supportedInterfaceOrientations() override;
};

// A controller locked to one orientation: its mask is that orientation's bit, and it turns the
// application to it before it appears.
class TevraLockedViewController : public TevraViewControllerBase
{
public:
    explicit TevraLockedViewController(int orientation) : m_Orientation(orientation) {}
    int supportedInterfaceOrientations() override { return 1 << m_Orientation; }
    void viewWillAppear(bool animated) override;
    int orientation() const { return m_Orientation; }

private:
    int m_Orientation;
};

class TevraPortraitOnlyViewController : public TevraLockedViewController
{
public:
    TevraPortraitOnlyViewController() : TevraLockedViewController(1) {}
};
class TevraPortraitUpsideDownOnlyViewController : public TevraLockedViewController
{
public:
    TevraPortraitUpsideDownOnlyViewController() : TevraLockedViewController(2) {}
};
class TevraLandscapeRightOnlyViewController : public TevraLockedViewController
{
public:
    TevraLandscapeRightOnlyViewController() : TevraLockedViewController(3) {}
};
class TevraLandscapeLeftOnlyViewController : public TevraLockedViewController
{
public:
    TevraLandscapeLeftOnlyViewController() : TevraLockedViewController(4) {}
};

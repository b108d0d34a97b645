#pragma once
// The launch screen shown between the window's appearance and the engine's first frame: the
// bundle's launch storyboard when it has one, else the launch nib of the device's idiom or a
// launch image, turned so that it matches what the system showed at launch. It also reports the
// first screen size and orientation to the engine. Main thread only.
#include <memory>
#include <string>
#include <vector>
#include "Classes/UI/TevraViewControllerBase.h"
#include "Platform/UIKit/UIView.h"

class UIWindow;

// The orientations the application lists: landscapeLeft holds interface code 3 and
// landscapeRight code 4, after the engine's naming of those codes.
struct OrientationMask
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeLeft = false;
    bool landscapeRight = false;
};

// "-Portrait" or "-Landscape" for the launch image of that orientation under that mask.
const char* LaunchImageOrientationSuffix(const OrientationMask& mask, int orientation);
// The launch image names to try, best first, for a device idiom (1: iPad), the application's
// mask, the main screen's size in points and scale, and the orientation.
std::vector<std::string> LaunchImageCandidates(int idiom, const OrientationMask& mask, CGSize size, int orientation,
                                               double scale);

class SplashScreen : public UIView
{
public:
    explicit SplashScreen(const CGRect& frame) : UIView(frame) {}
    ~SplashScreen() override;
    // The splash on screen, or null.
    static SplashScreen* Instance();

    // Reports the size and orientation to the engine and shows the launch nib or image.
    void updateOrientation(int orientation, const OrientationMask& mask);
    void layoutSubviews() override;
    void FreeSubviews();

    // The launch image shown, "" when none (its resource name).
    const std::string& imageName() const { return m_ImageName; }
    UIView* imageView() const { return m_ImageView.get(); }
    UIView* xibView() const { return m_XibView.get(); }

private:
    std::unique_ptr<UIView> m_ImageView;
    std::unique_ptr<UIView> m_XibView;
    std::string m_ImageName;
};

class SplashScreenController : public TevraViewControllerBase
{
public:
    // The controller while the launch screen is up, or null.
    static SplashScreenController* Instance();

    // Decides the splash's orientations, makes the splash the window's content and turns it.
    void create(UIWindow* window);
    bool shouldAutorotate() override { return true; }
    int supportedInterfaceOrientations() override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;
    const OrientationMask& supportedOrientations() const { return m_SupportedOrientations; }

private:
    OrientationMask m_SupportedOrientations;
};

// The launch-screen decisions of the process, for tests.
struct SplashScreenState
{
    bool isOrientable;
    bool usesLaunchNib;
    int splashOrientation;
};
SplashScreenState GetSplashScreenState();

void PresentLaunchScreen(UIWindow* window);
void DismissLaunchScreen();

// The loading indicator on the splash: shown when style is 0 or more and none is shown yet.
void ShowLoadingIndicator(UIView* parent, int style);
void HideLoadingIndicator();
// The indicator's style, or -1 when none is shown.
int LoadingIndicatorStyle();

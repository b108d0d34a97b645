/*
 * Puts a launch screen into the window, keeps it matching the interface orientation and takes it
 * down again. PresentLaunchScreen chooses between a plain controller for a bundled storyboard and
 * a SplashScreenController, whose create decides the allowed orientations, builds the splash and
 * turns it. On a later size transition the controller either lets the splash choose its content
 * again or turns it back to its fixed orientation. These steps share s_Launch, which owns the
 * views and the controller while the window holds plain pointers to them, so DismissLaunchScreen
 * detaches them before freeing them. The loading indicator lives apart in s_Indicator and has to
 * be hidden before its parent view goes.
 */
#include "Classes/UI/SplashScreen.h"
#include <algorithm>
#include <cstdio>
#include "Classes/ScreenEngineEntries.h"
#include "Classes/UI/InfoDictionary.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/TevraView.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

namespace
{
// The three pointers are emptied by DismissLaunchScreen, but the flags and the orientation below
// keep their last values, so GetSplashScreenState still answers after the launch screen has gone.
struct LaunchScreenState
{
    std::unique_ptr<SplashScreen> splash;
    std::unique_ptr<UIViewController> controller; // the splash controller or the storyboard's
    std::unique_ptr<UIView> storyboardView;
    // True when the splash follows the interface; false when it stays at splashOrientation while
    // the interface turns.
    bool isOrientable = false;
    bool usesLaunchNib = false;
    int splashOrientation = 1;
};
LaunchScreenState s_Launch;

// The loading indicator: a view centred on its parent.
class ActivityIndicator : public UIView
{
public:
    explicit ActivityIndicator(int style) : m_Style(style) {}
    void show(UIView* parent)
    {
        m_Parent = parent;
        parent->addSubview(this);
    }
    // Centres on the parent's bounds, not on its own: a parent of 320 by 568 gives the centre
    // (160, 284). Before show there is no parent and the position is left alone.
    void layoutSubviews() override
    {
        if (m_Parent == nullptr)
            return;
        const CGRect bounds = m_Parent->bounds();
        CGPoint center;
        center.x = bounds.width / 2.0;
        center.y = bounds.height / 2.0;
        setCenter(center);
    }
    int style() const { return m_Style; }

private:
    int m_Style;
    // Not owned. The parent must outlive the indicator, because each layout reads its bounds.
    UIView* m_Parent = nullptr;
};
std::unique_ptr<ActivityIndicator> s_Indicator;

bool HasStoryboard()
{
    return !NSBundle::mainBundle()->pathForResource("LaunchScreen", "storyboardc").empty();
}

int CurrentIdiom()
{
    return UIDevice::currentDevice()->userInterfaceIdiom();
}

bool IsOrientation(int orientation, int first, int second)
{
    return orientation == first || orientation == second;
}
} // namespace

// The orientation decides only if the mask allows that family; otherwise the mask does.
// Orientation 3 under a portrait-only mask gives "-Portrait", and orientation 1 under a
// landscape-only mask gives "-Landscape". With no flag set, the result is "-Landscape" for any
// orientation.
const char* LaunchImageOrientationSuffix(const OrientationMask& mask, int orientation)
{
    const bool portrait = mask.portrait || mask.portraitUpsideDown;
    const bool landscape = mask.landscapeLeft || mask.landscapeRight;
    if (IsOrientation(orientation, 1, 2) && portrait)
        return "-Portrait";
    if (IsOrientation(orientation, 3, 4) && landscape)
        return "-Landscape";
    return portrait ? "-Portrait" : "-Landscape";
}

// The caller takes the first name that exists in the bundle, so the order is the priority. A phone
// of 375 by 667 points at scale 2 gives "LaunchImage-800-667h@2x", "LaunchImage~667h",
// "LaunchImage@2x" and "LaunchImage".
std::vector<std::string> LaunchImageCandidates(int idiom, const OrientationMask& mask, CGSize size, int orientation,
                                               double scale)
{
    std::vector<std::string> names;
    const std::string suffix = LaunchImageOrientationSuffix(mask, orientation);
    // Either side may match, so a phone held sideways, 667 by 375, finds the same names as an
    // upright one.
    const auto matches = [&size](double points) { return size.width == points || size.height == points; };
    if (idiom == UIUserInterfaceIdiomPad)
    {
        // The scale is capped at 2, so a scale of 3 also asks for "@2x". For portrait that is
        // "LaunchImage-700-Portrait@2x~ipad", with plain "LaunchImage" as the fallback.
        names.push_back("LaunchImage-700" + suffix + (std::min(scale, 2.0) <= 1.0 ? "" : "@2x") + "~ipad");
    }
    else
    {
        if (matches(568.0))
        {
            names.push_back("LaunchImage-700-568h@2x");
            names.push_back("LaunchImage~568h");
        }
        else if (matches(667.0))
        {
            if (scale < 2.0)
                names.push_back("LaunchImage-800-667h");
            names.push_back("LaunchImage-800-667h@2x");
            names.push_back("LaunchImage~667h");
        }
        else if (matches(736.0))
        {
            // Below scale 3 the name without a scale suffix is tried first, and the "@3x" name
            // stays in the list as the next choice.
            if (scale < 3.0)
                names.push_back("LaunchImage-800" + suffix + "-736h");
            names.push_back("LaunchImage-800" + suffix + "-736h@3x");
            names.push_back("LaunchImage~736h");
        }
        else if (matches(812.0))
        {
            if (scale < 3.0)
                names.push_back("LaunchImage-1100" + suffix + "-2436h");
            names.push_back("LaunchImage-1100" + suffix + "-2436h@3x");
        }
        // Phone sizes that match no branch above start here, with the general names.
        if (scale > 1.0)
            names.push_back("LaunchImage@2x");
    }
    names.push_back("LaunchImage");
    return names;
}

SplashScreen::~SplashScreen()
{
    FreeSubviews();
}

// Null also while a storyboard is shown, since PresentLaunchScreen then creates no splash. Callers
// such as CreateUI pass that null on as the indicator's parent.
SplashScreen* SplashScreen::Instance()
{
    return s_Launch.splash.get();
}

// The size report comes first, so the engine gets it whichever content is chosen below. Bounds are
// points and the engine is given whole pixels: 375 by 667 at a factor of 2 is reported as 750 by
// 1334.
void SplashScreen::updateOrientation(int orientation, const OrientationMask& mask)
{
    const float scale = ScaleFactorForScreen(UIScreen::mainScreen());
    const CGRect bounds = this->bounds();
    GetShellScreenEntries().setScreenSizeAndOrientation(static_cast<unsigned>(bounds.width * scale),
                                                        static_cast<unsigned>(bounds.height * scale), orientation);
    if (HasStoryboard())
        return;
    const int idiom = CurrentIdiom();
    // An idiom other than phone or iPad has no nib name and goes on to the launch images.
    const char* nib = idiom == UIUserInterfaceIdiomPad     ? "LaunchScreen-iPad"
                      : idiom == UIUserInterfaceIdiomPhone ? "LaunchScreen-iPhone"
                                                           : nullptr;
    // The nib must have been chosen by create and also be in the bundle; if either fails, an image
    // is looked up. The view is made once and kept on later calls.
    if (nib != nullptr && s_Launch.usesLaunchNib && !NSBundle::mainBundle()->pathForResource(nib, "nib").empty())
    {
        if (m_XibView == nullptr)
        {
            // The nib's first top-level view.
            m_XibView = std::make_unique<UIView>(bounds);
            addSubview(m_XibView.get());
        }
        return;
    }
    UIScreen* screen = UIScreen::mainScreen();
    CGSize size;
    size.width = screen->bounds().width;
    size.height = screen->bounds().height;
    // The first name with a png wins. Later calls reuse the image view and change just the name;
    // when no name is found, the earlier name and view stay.
    for (const std::string& name : LaunchImageCandidates(idiom, mask, size, orientation, screen->scale()))
    {
        if (NSBundle::mainBundle()->pathForResource(name.c_str(), "png").empty())
            continue;
        m_ImageName = name;
        if (m_ImageView == nullptr)
        {
            m_ImageView = std::make_unique<UIView>(bounds);
            addSubview(m_ImageView.get());
        }
        break;
    }
}

void SplashScreen::layoutSubviews()
{
    UIView* content = m_XibView != nullptr ? m_XibView.get() : m_ImageView.get();
    if (content != nullptr)
        content->setFrame(bounds());
}

// Runs from DismissLaunchScreen and again from the destructor; the second run finds both pointers
// empty and does nothing. The image name is kept.
void SplashScreen::FreeSubviews()
{
    m_ImageView.reset();
    m_XibView.reset();
}

// The cast gives null for the plain controller of a storyboard as well as when no launch screen is
// up.
SplashScreenController* SplashScreenController::Instance()
{
    return dynamic_cast<SplashScreenController*>(s_Launch.controller.get());
}

// Each bit is 1 << code, so portrait (1) with landscapeRight (4) gives 2 | 16 = 18. It reads the
// flags after create has narrowed them.
int SplashScreenController::supportedInterfaceOrientations()
{
    int mask = 0;
    if (m_SupportedOrientations.portrait)
        mask |= 2;
    if (m_SupportedOrientations.portraitUpsideDown)
        mask |= 4;
    if (m_SupportedOrientations.landscapeLeft)
        mask |= 8;
    if (m_SupportedOrientations.landscapeRight)
        mask |= 16;
    return mask;
}

// The order matters: the mask and the s_Launch decisions come first, then the splash enters the
// window, and only then can its orientation be read and applied.
void SplashScreenController::create(UIWindow* window)
{
    OrientationMask& mask = m_SupportedOrientations;
    mask.portrait = InfoDictionaryArrayHas("UISupportedInterfaceOrientations", "UIInterfaceOrientationPortrait");
    mask.portraitUpsideDown =
        InfoDictionaryArrayHas("UISupportedInterfaceOrientations", "UIInterfaceOrientationPortraitUpsideDown");
    mask.landscapeLeft =
        InfoDictionaryArrayHas("UISupportedInterfaceOrientations", "UIInterfaceOrientationLandscapeRight");
    mask.landscapeRight =
        InfoDictionaryArrayHas("UISupportedInterfaceOrientations", "UIInterfaceOrientationLandscapeLeft");
    const int idiom = CurrentIdiom();
    // Where upside down is unsupported its flag is dropped, and portrait steps in if that leaves
    // the mask empty.
    if (!QuerySupportsUpsideDown())
    {
        mask.portraitUpsideDown = false;
        if (!mask.portrait && !mask.landscapeLeft && !mask.landscapeRight)
        {
            mask.portrait = true;
            printf("This device does not support UpsideDown orientation, so we switched to Portrait.\n");
        }
    }
    UIScreen* screen = UIScreen::mainScreen();
    const CGRect screenBounds = screen->bounds();
    const bool is736 = screenBounds.width == 736.0 || screenBounds.height == 736.0;
    // A phone of 375 by 667 on system 10 gets a fixed splash, while one of 414 by 736 gets a
    // turning splash on any version.
    s_Launch.isOrientable = is736 || idiom != UIUserInterfaceIdiomPhone || SystemMajorVersion() >= 11;
    s_Launch.usesLaunchNib = false;
    s_Launch.splashOrientation = 1;
    const char* storyboard = GetShellScreenEntries().launchStoryboardName();
    const std::string storyboardName = storyboard != nullptr ? storyboard : "";
    if (storyboardName == (idiom == UIUserInterfaceIdiomPhone ? "LaunchScreen-iPhone" : "LaunchScreen-iPad"))
    {
        s_Launch.usesLaunchNib = true;
        s_Launch.splashOrientation = (mask.portrait || mask.portraitUpsideDown) ? 1 : 3;
    }
    s_Launch.splash = std::make_unique<SplashScreen>(screenBounds);
    SplashScreen* splash = s_Launch.splash.get();
    splash->setContentScaleFactor(screen->scale());
    // A fixed splash with any portrait flag gives up both landscapes, so the interface is not
    // offered a landscape turn while it is up.
    if (s_Launch.isOrientable)
        splash->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    else if (mask.portrait || mask.portraitUpsideDown)
    {
        mask.landscapeLeft = false;
        mask.landscapeRight = false;
    }
    // Reached with landscape flags only, as portrait has cleared them above. With both landscapes,
    // code 3 is kept and 4 dropped; with landscapeRight alone, the splash is fixed at 4.
    if (!s_Launch.isOrientable && s_Launch.usesLaunchNib && mask.landscapeRight)
    {
        if (mask.landscapeLeft)
            mask.landscapeRight = false;
        else
            s_Launch.splashOrientation = 4;
    }
    // The splash must be in the window before its orientation is asked for below: a controller
    // without a window reports 1.
    setView(splash);
    window->setRootViewController(this);
    window->addSubview(splash);
    window->bringSubviewToFront(splash);

    const int interface = NormalizedControllerOrientation(this);
    splash->updateOrientation(interface, mask);
    int display = s_Launch.isOrientable ? interface : s_Launch.splashOrientation;
    // The image names for these two sizes carry no orientation suffix, so the splash is shown as
    // portrait. A 667 by 375 phone in orientation 3 gets display 1 instead of 3.
    if (idiom == UIUserInterfaceIdiomPhone && s_Launch.isOrientable && !s_Launch.usesLaunchNib &&
        (screenBounds.width == 568.0 || screenBounds.height == 568.0 || screenBounds.width == 667.0 ||
         screenBounds.height == 667.0))
        display = 1;
    ApplyOrientationToView(this, splash, display);
}

void SplashScreenController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    const CGAffineTransform none = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const int next = OrientationAfterTransform(NormalizedControllerOrientation(this),
                                               coordinator != nullptr ? coordinator->targetTransform() : none);
    SplashScreen* splash = s_Launch.splash.get();
    // An orientable splash chooses its content for the orientation being turned to, not the
    // current one.
    if (s_Launch.isOrientable && splash != nullptr)
        splash->updateOrientation(next, m_SupportedOrientations);
    if (coordinator != nullptr)
    {
        coordinator->animateAlongsideTransition(
            [this]
            {
                // A splash that does not turn keeps its orientation after the interface turned.
                if (!s_Launch.isOrientable && s_Launch.splash != nullptr)
                    ApplyOrientationToView(this, s_Launch.splash.get(), s_Launch.splashOrientation);
            });
    }
    TevraViewControllerBase::viewWillTransitionToSize(size, coordinator);
}

SplashScreenState GetSplashScreenState()
{
    return SplashScreenState{s_Launch.isOrientable, s_Launch.usesLaunchNib, s_Launch.splashOrientation};
}

void PresentLaunchScreen(UIWindow* window)
{
    if (window == nullptr)
        return;
    if (HasStoryboard())
    {
        // The storyboard's initial controller and its view.
        s_Launch.storyboardView = std::make_unique<UIView>(window->bounds());
        s_Launch.controller = std::make_unique<UIViewController>();
        s_Launch.controller->setView(s_Launch.storyboardView.get());
        window->setRootViewController(s_Launch.controller.get());
    }
    else
    {
        auto controller = std::make_unique<SplashScreenController>();
        SplashScreenController* splashController = controller.get();
        // Stored before create runs, so Instance already finds the controller during it. The local
        // pointer is empty after the move, hence the raw pointer taken above.
        s_Launch.controller = std::move(controller);
        splashController->create(window);
    }
    window->makeKeyAndVisible();
}

void DismissLaunchScreen()
{
    // The window lets go of the launch controller before it goes.
    UIView* shown = s_Launch.controller != nullptr ? s_Launch.controller->view() : nullptr;
    UIWindow* window = shown != nullptr ? shown->window() : nullptr;
    if (window != nullptr && window->rootViewController() == s_Launch.controller.get())
        window->setRootViewController(nullptr);
    // create added the splash to the window directly, so clearing the root controller is not
    // relied on to remove it.
    if (s_Launch.splash != nullptr)
    {
        s_Launch.splash->removeFromSuperview();
        s_Launch.splash->FreeSubviews();
    }
    s_Launch.splash.reset();
    s_Launch.controller.reset();
    s_Launch.storyboardView.reset();
}

// While an indicator exists, further calls are ignored, even with another style;
// HideLoadingIndicator must come first.
void ShowLoadingIndicator(UIView* parent, int style)
{
    if (style < 0 || s_Indicator != nullptr || parent == nullptr)
        return;
    s_Indicator = std::make_unique<ActivityIndicator>(style);
    s_Indicator->setContentScaleFactor(UIScreen::mainScreen()->scale());
    s_Indicator->show(parent);
}

void HideLoadingIndicator()
{
    s_Indicator.reset();
}

int LoadingIndicatorStyle()
{
    return s_Indicator != nullptr ? s_Indicator->style() : -1;
}

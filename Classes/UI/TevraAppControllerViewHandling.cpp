// The application controller's views: the root view and controllers, the controller of each
// orientation, transitions between them, the start-up UI and the engine's orientation requests.
#include <cstdio>
#include "Classes/ScreenEngineEntries.h"
#include "Classes/TevraAppController.h"
#include "Classes/UI/InfoDictionary.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/TevraView.h"
#include "Classes/UI/TevraViewControllerBase.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

namespace
{
const char kSource[] = "Classes/UI/TevraAppController+ViewHandling";

std::unique_ptr<UIViewController> CreateTevraViewControllerDefault()
{
    return std::make_unique<TevraDefaultViewController>();
}

// A code outside 1 to 4 reports a failed assertion and yields null, so callers have to expect an
// empty result.
std::unique_ptr<UIViewController> CreateTevraViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
        case 1: return std::make_unique<TevraPortraitOnlyViewController>();
        case 2: return std::make_unique<TevraPortraitUpsideDownOnlyViewController>();
        case 3: return std::make_unique<TevraLandscapeRightOnlyViewController>();
        case 4: return std::make_unique<TevraLandscapeLeftOnlyViewController>();
        default: NSHandleFailedAssertion("bad UIInterfaceOrientation provided", __func__, kSource, 62); return nullptr;
    }
}
} // namespace

// Sets the orientation outright: a from of 0 makes the view take the code as it is instead of
// working out a rotation. The didRotate that follows at once ends the turn and rebuilds the
// surface if a layout has marked it.
void TevraAppController::UpdateAppOrientation(int orientation)
{
    m_CurOrientation = orientation;
    if (m_TevraView != nullptr)
    {
        m_TevraView->willRotateToOrientation(orientation, 0);
        m_TevraView->didRotate();
    }
}

// Controllers are made on first use and kept in their slot, so asking twice for an orientation
// gives the same pointer. CheckOrientationRequest relies on this when it compares slots with
// m_RootController.
UIViewController* TevraAppController::CreateRootViewControllerForOrientation(int orientation)
{
    // Code 0 is reported but still served, with the default controller of slot 0.
    if (orientation == 0)
        NSHandleFailedAssertion("Bad UIInterfaceOrientation provided", __func__, kSource, 318);
    // This must stay ahead of the array access, because the code is used as the index.
    if (orientation < 0 || orientation > 4)
    {
        NSHandleFailedAssertion("bad UIInterfaceOrientation provided", __func__, kSource, 62);
        return nullptr;
    }
    std::unique_ptr<UIViewController>& slot = m_ViewControllerForOrientation[orientation];
    if (slot == nullptr)
        slot = orientation == 0 ? CreateTevraViewControllerDefault()
                                : CreateTevraViewControllerForOrientation(orientation);
    return slot.get();
}

// Autorotation fills slot 0 directly, which avoids the assertion that
// CreateRootViewControllerForOrientation raises for code 0. Otherwise the requested code is
// normalized, so 5 becomes 1.
UIViewController* TevraAppController::CreateRootViewController()
{
    const ShellScreenEntries& engine = GetShellScreenEntries();
    if (engine.isAutorotationRequested())
    {
        if (m_ViewControllerForOrientation[0] == nullptr)
            m_ViewControllerForOrientation[0] = CreateTevraViewControllerDefault();
        return m_ViewControllerForOrientation[0].get();
    }
    return CreateRootViewControllerForOrientation(NormalizeOrientation(engine.requestedOrientation()));
}

// Follows the chain of presented controllers from the window's root to its end. With nothing
// presented the root itself is returned, and without a window null.
UIViewController* TevraAppController::TopMostController() const
{
    UIViewController* controller = m_Window != nullptr ? m_Window->rootViewController() : nullptr;
    while (controller != nullptr && controller->presentedViewController() != nullptr)
        controller = controller->presentedViewController();
    return controller;
}

// m_RootController must already be set, as CreateUI does just before; the parameter is not used.
// m_RootView is a plain pointer to the view that m_TevraView owns.
void TevraAppController::WillStartWithViewController(UIViewController*)
{
    m_TevraView->setContentScaleFactor(ScaleFactorForScreen(UIScreen::mainScreen()));
    m_TevraView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_RootView = m_TevraView.get();
    m_RootController->setView(m_RootView);
}

void TevraAppController::DidTransitionToViewController(UIViewController* to, UIViewController*)
{
    m_TevraView->willRotateToOrientation(ControllerOrientation(to),
                                         NormalizeOrientation(m_TevraView->contentOrientation()));
    m_TevraView->didRotate();
    // Reads back the orientation the window really shows, replacing the requested one that
    // InterfaceWillChangeOrientationTo stored. The controller must therefore be in the window by
    // now.
    m_CurOrientation = ControllerOrientation(to);
}

// Prepares the engine's view and root controller, then covers the window with the launch screen.
// The root controller does not become the window's root here; ShowGameUI does that.
void TevraAppController::CreateUI()
{
    NS_ASSERT(m_TevraView != nullptr, "_tevraView should be inited at this point", kSource, 140);
    NS_ASSERT(m_Window != nullptr, "_window should be inited at this point", kSource, 141);
    // The checks above are repeated as a plain test, so start-up stops here even if a failed
    // assertion returns.
    if (m_TevraView == nullptr || m_Window == nullptr)
        return;
    m_RootController = CreateRootViewController();
    if (m_RootController != nullptr)
        WillStartWithViewController(m_RootController);
    NS_ASSERT(m_RootView != nullptr, "_rootView  should be inited at this point", kSource, 147);
    NS_ASSERT(m_RootController != nullptr, "_rootController should be inited at this point", kSource, 148);
    m_Window->makeKeyAndVisible();
    // Animations stay off until the end of ShowGameUI.
    UIView::setAnimationsEnabled(false);
    PresentLaunchScreen(m_Window.get());
    // The window's root is now the launch controller, so the orientation is read from it and not
    // from m_RootController, which is not in the window yet.
    UpdateAppOrientation(NormalizedControllerOrientation(m_Window->rootViewController()));
    // Without the key the style is -1 and no indicator appears; the same holds when a storyboard
    // leaves no splash to put it on.
    ShowLoadingIndicator(SplashScreen::Instance(), InfoDictionaryInt("Tevra_LoadingActivityIndicatorStyle", -1));
    if (InfoDictionaryHasKey("UIViewControllerBasedStatusBarAppearance") &&
        !InfoDictionaryBool("UIViewControllerBasedStatusBarAppearance", true))
        printf("\nSetting UIViewControllerBasedStatusBarAppearance to NO is no longer supported.\n"
               "Apple actively discourages that, and all application-wide methods of changing status bar "
               "appearance are deprecated\n");
}

void TevraAppController::ShowGameUI()
{
    // The indicator goes before the launch screen because it keeps a plain pointer to the splash
    // as its parent.
    HideLoadingIndicator();
    DismissLaunchScreen();
    // Handled before the root controller is installed below, since a pending request may replace
    // m_RootController.
    CheckOrientationRequest();
    if (m_TevraView != nullptr)
        m_TevraView->recreateRenderingSurface();
    if (m_Window != nullptr && m_RootView != nullptr)
    {
        m_Window->addSubview(m_RootView);
        m_Window->setRootViewController(m_RootController);
        m_Window->bringSubviewToFront(m_RootView);
    }
    // Read after the root controller has entered the window; without a window the answer would be
    // 1 whatever the device shows.
    UpdateAppOrientation(NormalizedControllerOrientation(m_RootController));
    // From here on OrientInterface waits for submitted rendering before it turns the interface.
    m_EngineReady = true;
    m_GameViewsShown = true;
    RunForcedFrames(1);
    Repaint();
    UIView::setAnimationsEnabled(true);
}

// Moves the one root view from the old controller to the new one. The controller, m_Window and
// m_RootView must not be null; callers check this first.
void TevraAppController::TransitionToViewController(UIViewController* controller)
{
    UIViewController* previous = m_RootController;
    m_Window->setHidden(true);
    m_Window->setHidden(false);
    // The old controller lets go of the shared view before the new one takes it, so the two do not
    // hold it together.
    if (m_RootController != nullptr)
        m_RootController->setView(nullptr);
    m_Window->setRootViewController(nullptr);
    m_RootController = controller;
    m_RootController->setView(m_RootView);
    m_Window->setRootViewController(controller);
    // The screen's bounds are read after the new controller is in place, as they can change with
    // the interface orientation. The root view is then fitted to the window's new size.
    m_Window->setBounds(UIScreen::mainScreen()->bounds());
    m_RootView->setBounds(m_Window->bounds());
    m_RootView->setCenter(m_Window->center());
    m_Window->makeKeyAndVisible();
    m_Window->layoutSubviews();
    // Comes last because it asks which orientation the controller is shown in, which needs the
    // window set up above.
    DidTransitionToViewController(controller, previous);
}

// The two Interface calls form a pair around the transition: the first starts the keyboard's
// reorientation and the second finishes it.
void TevraAppController::OrientInterface(int orientation)
{
    // Rendering already submitted finishes in the old orientation.
    if (m_EngineReady && IsGfxDevice())
        GetGfxDevice().FinishRendering();
    // Saved now because the next call overwrites m_CurOrientation.
    const int old = static_cast<int>(m_CurOrientation);
    InterfaceWillChangeOrientationTo(orientation);
    UIViewController* controller = CreateRootViewControllerForOrientation(orientation);
    // A code outside 0 to 4 yields no controller. The transition is then skipped, but the closing
    // calls still run, so the keyboard's reorientation is finished.
    if (controller != nullptr)
        TransitionToViewController(controller);
    InterfaceDidChangeOrientationFrom(old);
    UIApplication::sharedApplication()->setStatusBarOrientation(orientation);
}

void TevraAppController::InterfaceWillChangeOrientationTo(int orientation)
{
    const int old = static_cast<int>(m_CurOrientation);
    m_CurOrientation = orientation;
    // The system keyboard's hide notifications during the turn must not close the text entry.
    KeyboardDelegate::StartReorientation();
    if (m_TevraView != nullptr)
        m_TevraView->willRotateToOrientation(orientation, old);
}

void TevraAppController::InterfaceDidChangeOrientationFrom(int)
{
    KeyboardDelegate::FinishReorientation();
    // After a transition the view has already been told once that the rotation ended. This second
    // call then finds no surface marked for rebuilding and just clears the rotating flag again.
    if (m_TevraView != nullptr)
        m_TevraView->didRotate();
}

// Applies the engine's pending orientation request or changed autorotation mask and then clears
// it.
void TevraAppController::CheckOrientationRequest()
{
    const ShellScreenEntries& engine = GetShellScreenEntries();
    const bool pending = engine.isOrientationRequestPending();
    const bool changed = engine.hasAutorotationMaskChanged();
    if (!pending && !changed)
        return;
    const bool autorotating = engine.isAutorotationRequested();
    if (m_Window == nullptr || m_RootView == nullptr)
    {
        // With no window or root view the request is dropped, not kept for later.
        engine.clearOrientationRequest();
        return;
    }

    // A changed mask alone leads to a relayout only if the default controller is replaced below. A
    // changed mask without autorotation is just cleared.
    bool relayout = pending;
    if (changed && autorotating)
    {
        const int current = ControllerOrientation(m_Window->rootViewController());
        // The default controller stays if it is the root and the new mask has the current
        // orientation. In orientation 3, mask 10 passes (10 & 8 is 8), while mask 6 fails (6 & 8
        // is 0).
        if (m_RootController == m_ViewControllerForOrientation[0].get() && m_RootController != nullptr &&
            (AutorotationMask() & (1 << current)) != 0)
            UIViewController::attemptRotationToDeviceOrientation();
        else
        {
            // The current default controller cannot show the new set: a fresh one takes over.
            m_RetiredController = std::move(m_ViewControllerForOrientation[0]);
            // The old controller lives on in m_RetiredController because it may still be the
            // window's root until the transition below.
            m_ViewControllerForOrientation[0] = CreateTevraViewControllerDefault();
            relayout = true;
        }
    }
    if (relayout)
    {
        m_TevraView->setNeedsLayout();
        if (autorotating)
        {
            if (m_ViewControllerForOrientation[0] == nullptr)
                m_ViewControllerForOrientation[0] = CreateTevraViewControllerDefault();
            // A controller made above differs from the root, so it is brought in here; an
            // unchanged one is left in place.
            if (m_ViewControllerForOrientation[0].get() != m_RootController)
                TransitionToViewController(m_ViewControllerForOrientation[0].get());
            UIViewController::attemptRotationToDeviceOrientation();
        }
        else
        {
            const int orientation = NormalizeOrientation(engine.requestedOrientation());
            // Nothing happens if the fixed controller of this orientation is already the root. An
            // empty slot differs from any existing root, so OrientInterface runs and fills it.
            if (orientation >= 1 && m_ViewControllerForOrientation[orientation].get() != m_RootController)
                OrientInterface(orientation);
            else if (orientation >= 1 && m_RootController == nullptr)
                OrientInterface(orientation);
        }
    }
    engine.clearOrientationRequest();
    ForgetRetiredController();
}

// Frees the replaced controller once neither m_RootController nor the window points to it. If one
// still does, it is kept and tried again at the next handled request.
void TevraAppController::ForgetRetiredController()
{
    if (m_RetiredController != nullptr && m_RetiredController.get() != m_RootController &&
        (m_Window == nullptr || m_Window->rootViewController() != m_RetiredController.get()))
        m_RetiredController.reset();
}

// Slots not used yet are skipped, and the retired controller is not visited.
void TevraAppController::ExecuteForEveryViewController(const std::function<void(UIViewController*)>& block)
{
    for (std::unique_ptr<UIViewController>& controller : m_ViewControllerForOrientation)
    {
        if (controller != nullptr)
            block(controller.get());
    }
}

void TevraAppController::NotifyHideHomeButtonChange()
{
    // The home indicator call exists from system 11 on, so earlier versions are left alone.
    if (SystemMajorVersion() < 11)
        return;
    ExecuteForEveryViewController([](UIViewController* controller)
                                  { controller->setNeedsUpdateOfHomeIndicatorAutoHidden(); });
}

void TevraAppController::NotifyDeferSystemGesturesChange()
{
    if (SystemMajorVersion() < 11)
        return;
    ExecuteForEveryViewController([](UIViewController* controller)
                                  { controller->setNeedsUpdateOfScreenEdgesDeferringSystemGestures(); });
}

void RequestHomeIndicatorUpdate()
{
    // Before the application controller exists the request has no effect.
    if (TevraAppController* controller = TevraAppController::Get())
        controller->NotifyHideHomeButtonChange();
}

void RequestDeferredEdgesUpdate()
{
    if (TevraAppController* controller = TevraAppController::Get())
        controller->NotifyDeferSystemGesturesChange();
}

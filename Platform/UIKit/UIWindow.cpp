/*
 * Ties a window to the main screen, tracks the process's single key window and keeps the root
 * controller's view filling the bounds. Setting a root controller that has a view, or becoming
 * key, ends by fitting the interface to that controller.
 */
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"

namespace
{
UIWindow* s_KeyWindow = nullptr;
}

UIWindow::UIWindow() : m_Screen(UIScreen::mainScreen()) {}

UIWindow::UIWindow(const CGRect& frame) : UIView(frame), m_Screen(UIScreen::mainScreen()) {}

UIWindow::~UIWindow()
{
    // keyWindow() would otherwise return a destroyed window.
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
}

void UIWindow::setRootViewController(UIViewController* controller)
{
    // The old view is detached only if it is still in this window; one that has moved to another
    // superview stays there.
    if (m_RootViewController != nullptr && m_RootViewController->view() != nullptr &&
        m_RootViewController->view()->superview() == this)
        m_RootViewController->view()->removeFromSuperview();
    m_RootViewController = controller;
    if (controller == nullptr || controller->view() == nullptr)
        return;
    UIView* content = controller->view();
    addSubview(content);
    CGRect frame = bounds();
    content->setFrame(frame);
    uikit::FitInterfaceToRootController(this);
}

void UIWindow::makeKeyAndVisible()
{
    setHidden(false);
    s_KeyWindow = this;
    uikit::FitInterfaceToRootController(this);
}

bool UIWindow::isKeyWindow() const
{
    return s_KeyWindow == this;
}

UIWindow* UIWindow::keyWindow()
{
    return s_KeyWindow;
}

void UIWindow::layoutSubviews()
{
    // Reached through setBounds on a size change, so the root view follows the window without an
    // autoresizing mask.
    if (m_RootViewController != nullptr && m_RootViewController->view() != nullptr &&
        m_RootViewController->view()->superview() == this)
        m_RootViewController->view()->setFrame(bounds());
}

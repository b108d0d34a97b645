#pragma once
// A window: the root of a view tree on one screen. Its root view controller's view fills it.
// makeKeyAndVisible shows it and makes it the key window, the one whose root controller the
// system asks about rotations. Main thread only.
#include "Platform/UIKit/UIView.h"

class UIScreen;
class UIViewController;

class UIWindow : public UIView
{
public:
    UIWindow();
    explicit UIWindow(const CGRect& frame);
    ~UIWindow() override;

    UIScreen* screen() const { return m_Screen; }
    void setScreen(UIScreen* screen) { m_Screen = screen; }
    UIViewController* rootViewController() const { return m_RootViewController; }
    // The controller's view becomes the window's content, sized to the window; the interface
    // turns when the controller does not support its orientation.
    void setRootViewController(UIViewController* controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    UIWindow* asWindow() override { return this; }
    // The root controller's view keeps the window's size.
    void layoutSubviews() override;

    // The key window, or null.
    static UIWindow* keyWindow();

private:
    UIScreen* m_Screen = nullptr;
    UIViewController* m_RootViewController = nullptr;
};

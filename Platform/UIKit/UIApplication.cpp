#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"

UIApplication* UIApplication::sharedApplication()
{
    static UIApplication s_Application;
    return &s_Application;
}

void UIApplication::setStatusBarOrientation(int orientation)
{
    UIScreen::mainScreen()->setInterfaceOrientation(static_cast<UIInterfaceOrientation>(orientation));
}

int UIApplication::statusBarOrientation() const
{
    return UIScreen::mainScreen()->interfaceOrientation();
}

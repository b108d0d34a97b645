/*
 * Forwards the interface orientation to the main screen and records the URLs the application asks
 * to open. A mutex guards both the append and the copy handed out, so the URL list can be used
 * from several threads.
 */
#include "Platform/UIKit/UIApplication.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIScreen.h"

const char* const UIApplicationOpenURLOptionsSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";
const char* const UIApplicationOpenURLOptionsAnnotationKey = "UIApplicationOpenURLOptionsAnnotationKey";

UIApplication* UIApplication::sharedApplication()
{
    static UIApplication s_Application;
    return &s_Application;
}

void UIApplication::setStatusBarOrientation(int orientation)
{
    // Only the main screen's value changes: no root controller is asked and no window is laid out,
    // unlike in uikit::RotateInterface.
    UIScreen::mainScreen()->setInterfaceOrientation(static_cast<UIInterfaceOrientation>(orientation));
}

int UIApplication::statusBarOrientation() const
{
    return UIScreen::mainScreen()->interfaceOrientation();
}

bool UIApplication::openURL(const std::string& url)
{
    if (!NSURL::IsURLText(url))
        return false;
    std::lock_guard<std::mutex> lock(m_URLMutex);
    m_OpenedURLs.push_back(url);
    return true;
}

std::vector<std::string> UIApplication::openedURLs() const
{
    std::lock_guard<std::mutex> lock(m_URLMutex);
    return m_OpenedURLs;
}

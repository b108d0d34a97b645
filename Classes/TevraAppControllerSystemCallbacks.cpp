/*
 * Passes system events on to the rest of the program. Opened URLs, local notifications and
 * background session events are posted as notifications with the controller as sender; a web
 * address, opened directly or carried by a user activity, also goes to SetDeepLinkURL. The two
 * orientation methods share m_StatusBarOrientationMask: a status bar change sets it, and the
 * supported orientations are widened by it.
 */
#include <memory>
#include "Classes/TevraAppController.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "Platform/Foundation/NSMutableDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUserActivity.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/Logging/LogAssert.h"

void TevraAppController::DidReceiveLocalNotification(UILocalNotification* notification)
{
    NSNotificationCenter::defaultCenter()->postNotificationName("kTevraDidReceiveLocalNotification", this,
                                                                notification);
}

bool TevraAppController::OpenURL(const std::shared_ptr<NSURL>& url, const NSMutableDictionary* options)
{
    // An entry is added only when its value exists, so observers must allow for a missing key.
    NSMutableDictionary info(3);
    if (url != nullptr)
        info.setObject(url, "url");
    if (options != nullptr)
    {
        if (const NSMutableDictionary::AnyObject* source =
                options->anyObjectForKey(UIApplicationOpenURLOptionsSourceApplicationKey))
            info.setAnyObject(*source, "sourceApplication");
        if (const NSMutableDictionary::AnyObject* annotation =
                options->anyObjectForKey(UIApplicationOpenURLOptionsAnnotationKey))
            info.setAnyObject(*annotation, "annotation");
    }
    // Set before the notification goes out, so observers already find the new deep link in place.
    if (url != nullptr)
        SetDeepLinkURL(url->absoluteString().c_str());
    // info is a local: the pointer handed to observers is good only until this method returns.
    NSNotificationCenter::defaultCenter()->postNotificationName("kTevraOnOpenURL", this, &info);
    return true;
}

bool TevraAppController::ContinueUserActivity(const NSUserActivity* activity)
{
    // An activity without a web page leaves the deep link as it was, and the answer is still true.
    if (activity != nullptr && activity->webpageURL() != nullptr)
        SetDeepLinkURL(activity->webpageURL()->absoluteString().c_str());
    return true;
}

void TevraAppController::HandleEventsForBackgroundURLSession(const std::string& identifier,
                                                             const std::function<void()>& completion)
{
    // Without a handler the notification is still posted, with an empty dictionary.
    NSMutableDictionary info(1);
    // The observer that finishes the session's events calls the handler, possibly later: it gets
    // a copy of its own. A missing handler is not stored, so the entry never names nothing.
    if (completion)
        info.setObject(std::make_shared<std::function<void()>>(completion), identifier);
    NSNotificationCenter::defaultCenter()->postNotificationName("kTevraHandleEventsForBackgroundURLSession", this,
                                                                &info);
}

int TevraAppController::SupportedInterfaceOrientationsForWindow(UIWindow* window) const
{
    UIViewController* root = window != nullptr ? window->rootViewController() : nullptr;
    if (root == nullptr)
        return UIInterfaceOrientationMaskAll;
    // The status bar's current orientation stays allowed even if the controller leaves it out: a
    // controller mask of 2 with a status bar mask of 8 gives 10.
    return root->supportedInterfaceOrientations() | m_StatusBarOrientationMask;
}

void TevraAppController::WillChangeStatusBarOrientation(int64_t orientation, double)
{
    // The mask is one bit of an interface orientation; anything else would shift out of range.
    FAIL_IF(orientation < 0 || orientation > 4, "The status bar cannot turn to orientation %lld",
            static_cast<long long>(orientation));
    // Replaces the previous mask rather than adding to it; orientations 0 to 4 give 1, 2, 4, 8 and
    // 16.
    m_StatusBarOrientationMask = 1 << static_cast<int>(orientation);
}

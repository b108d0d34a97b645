/*
 * Reads one line of shell input into a ShellEvent and, in a separate step, plays that event to the
 * application controller. The parser picks a branch by the event's name, checks the arguments and
 * sets the kind once they have passed, so a refused line leaves the kind as it was. The second
 * function switches on that kind and relies on the URL, text or orientation the parser accepted,
 * without checking them again.
 */
#include "Classes/ShellSystemEvents.h"
#include <cstdio>
#include <functional>
#include <memory>
#include "Classes/TevraAppController.h"
#include "Platform/Foundation/NSMutableDictionary.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUserActivity.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
// Both limits count bytes, not characters: 512 two-byte characters fill the text limit exactly.
constexpr size_t kMaxURLBytes = 8192;
constexpr size_t kMaxTextBytes = 1024;

bool IsGoodURL(const std::string& text)
{
    // The order matters: URLWithString's result is used without a null test, so the tests on the
    // text come first in the chain.
    return text.size() <= kMaxURLBytes && NSURL::IsURLText(text) && IsValidUtf8(text.data(), text.size()) &&
           !NSURL::URLWithString(text)->scheme().empty();
}

bool IsGoodText(const std::string& text)
{
    return text.size() <= kMaxTextBytes && IsValidUtf8(text.data(), text.size());
}
} // namespace

ShellInputParse ParseShellSystemEvent(const std::vector<std::string>& words, const std::string& line, ShellEvent& event,
                                      size_t& arguments, std::string& message)
{
    const std::string& name = words[1];
    // The tick and the name come first, so words must hold at least two or the unsigned
    // subtraction wraps. Four words give a count of 2.
    const size_t count = words.size() - 2;
    auto bad = [&message](const char* what)
    {
        message = what;
        return kShellInputBad;
    };
    if (name == "open-url")
    {
        if (count < 1 || !IsGoodURL(words[2]))
            return bad("open-url needs a URL with a scheme (UTF-8, at most 8192 bytes)");
        if (count >= 2 && !IsGoodText(words[3]))
            return bad("open-url's source application is not UTF-8 of at most 1024 bytes");
        event.kind = kShellEventOpenURL;
        event.url = words[2];
        event.text = count >= 2 ? words[3] : std::string();
        // Tells the caller how many words were used; surplus ones are not refused here. With three
        // arguments count is 3, but this is 2.
        arguments = count >= 2 ? 2 : 1;
        return kShellInputOk;
    }
    if (name == "user-activity")
    {
        if (count < 1 || !IsGoodURL(words[2]))
            return bad("user-activity needs an http or https URL");
        // IsGoodURL accepts other schemes too, so an ftp URL can get this far and is refused here.
        const std::string scheme = NSURL::URLWithString(words[2])->scheme();
        if (scheme != "http" && scheme != "https")
            return bad("user-activity needs an http or https URL");
        event.kind = kShellEventUserActivity;
        event.url = words[2];
        arguments = 1;
        return kShellInputOk;
    }
    if (name == "local-notification")
    {
        // The text is stored before it is checked, so a refusal leaves it changed in the event.
        // Reporting count words below marks the whole line as used.
        event.text = RestAfterEventName(words, line);
        if (!IsGoodText(event.text))
            return bad("local-notification's alert body is not UTF-8 of at most 1024 bytes");
        event.kind = kShellEventLocalNotification;
        arguments = count;
        return kShellInputOk;
    }
    if (name == "background-url-session")
    {
        if (count < 1 || !IsGoodText(words[2]))
            return bad("background-url-session needs a session identifier (UTF-8, at most 1024 bytes)");
        event.kind = kShellEventBackgroundURLSession;
        event.text = words[2];
        arguments = 1;
        return kShellInputOk;
    }
    if (name == "status-bar-orientation")
    {
        int64_t orientation = 0;
        // The range of 1 to 4 also makes the narrowing from int64_t to int below lossless.
        if (count < 1 || !ParseWholeNumber(words[2], 1, 4, orientation))
            return bad("status-bar-orientation needs an orientation from 1 to 4");
        event.kind = kShellEventStatusBarOrientation;
        event.orientation = static_cast<int>(orientation);
        arguments = 1;
        return kShellInputOk;
    }
    return kShellInputUnknown;
}

void ApplyShellSystemEvent(const ShellEvent& event, TevraAppController& controller)
{
    switch (event.kind)
    {
        case kShellEventOpenURL:
        {
            NSMutableDictionary options;
            if (!event.text.empty())
                options.setObject(std::make_shared<std::string>(event.text),
                                  UIApplicationOpenURLOptionsSourceApplicationKey);
            controller.OpenURL(NSURL::URLWithString(event.url), &options);
            break;
        }
        case kShellEventUserActivity:
        {
            NSUserActivity activity;
            activity.setWebpageURL(NSURL::URLWithString(event.url));
            controller.ContinueUserActivity(&activity);
            break;
        }
        case kShellEventLocalNotification:
        {
            UILocalNotification* notification = new UILocalNotification();
            notification->setAlertBody(event.text);
            controller.DidReceiveLocalNotification(notification);
            notification->release();
            break;
        }
        case kShellEventBackgroundURLSession:
        {
            // The system would update the application's picture in the switcher; here the call
            // is reported.
            const std::string identifier = event.text;
            // The handler holds its own copy of the identifier, so it can still run after the
            // event is gone.
            controller.HandleEventsForBackgroundURLSession(
                identifier,
                [identifier]
                {
                    printf("The background URL session \"%s\" has handled its events.\n", identifier.c_str());
                    fflush(stdout);
                });
            break;
        }
        case kShellEventStatusBarOrientation: controller.WillChangeStatusBarOrientation(event.orientation, 0.0); break;
        default: break;
    }
}

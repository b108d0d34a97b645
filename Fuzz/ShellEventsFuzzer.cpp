// The player's events file: any bytes are read as events or refused with a line number, never
// overrun. What is read is what the shell hands on: every URL makes a URL with a scheme (a web
// page's is http or https) and every text is UTF-8 within its limit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Classes/ShellEvents.h"
#include "Platform/Foundation/NSURL.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
bool HandsOnAURL(const ShellEvent& event)
{
    const std::shared_ptr<NSURL> url = NSURL::URLWithString(event.url);
    if (url == nullptr || url->scheme().empty() || !IsValidUtf8(event.url.data(), event.url.size()))
        return false;
    return event.kind != kShellEventUserActivity || url->scheme() == "http" || url->scheme() == "https";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ShellEvent> events;
    ShellEventsError error;
    const bool read = ParseShellEvents(std::string(reinterpret_cast<const char*>(data), size), events, error);
    if (!read && error.line <= 0)
        __builtin_trap(); // a refused text always names its line
    for (const ShellEvent& event : events)
    {
        const bool urlEvent = event.kind == kShellEventOpenURL || event.kind == kShellEventUserActivity;
        if (urlEvent && !HandsOnAURL(event))
            __builtin_trap();
        const bool textEvent = event.kind == kShellEventOpenURL || event.kind == kShellEventLocalNotification ||
                               event.kind == kShellEventBackgroundURLSession || event.kind == kShellEventText;
        if (textEvent && (event.text.size() > 1024 || !IsValidUtf8(event.text.data(), event.text.size())))
            __builtin_trap();
    }
    return 0;
}

// A web request's URL and a redirect's "Location" from arbitrary bytes (cut at the first line
// feed): the URL through the session's URL reader, the location resolved against it as a
// followed redirect is, the result through the session's reader again, and the header value
// through the download handler's length reader. What a reader accepts must hold together: a
// target with a host, a port and a path that reads back the same from its own parts, and a
// resolved location that reads as a URL again and resolves to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/RedirectHelper.h"
#include "Modules/TevraWebRequest/Public/WebRequestRedirect.h"
#include "Platform/Foundation/NSURLSession.h"

namespace
{
void WebRedirectFuzzCheckTarget(const std::string& url)
{
    NSURLSessionTarget target;
    int error = 0;
    if (!ParseSessionURL(url, target, error))
    {
        if (error == kNSURLErrorNone)
            __builtin_trap(); // a refusal always gives its error
        return;
    }
    if (target.host.empty() || target.port == 0 || target.pathAndQuery.empty() || target.pathAndQuery[0] != '/')
        __builtin_trap();
    const std::string host = target.hostIsIPv6 ? "[" + target.host + "]" : target.host;
    const std::string again = std::string(target.secure ? "https://" : "http://") + host + ":" +
                              std::to_string(target.port) + target.pathAndQuery;
    NSURLSessionTarget back;
    if (!ParseSessionURL(again, back, error) || back.host != target.host || back.port != target.port ||
        back.pathAndQuery != target.pathAndQuery || back.secure != target.secure)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string url = input.substr(0, cut);
    const std::string location = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    WebRedirectFuzzCheckTarget(url);

    core::string resolved;
    if (ResolveWebRequestRedirect(core::string(url.c_str(), url.size()),
                                  core::string(location.c_str(), location.size()), resolved))
    {
        const std::string text(resolved.c_str(), resolved.size());
        WebRedirectFuzzCheckTarget(text);
        // A resolved location reads as a URL again and resolves to itself: a location with
        // bytes no URL holds is refused, never handed on.
        core::string twice;
        if (!ResolveWebRequestRedirect(resolved, resolved, twice) || !(twice == resolved))
            __builtin_trap();
    }

    // The location's bytes as a "Content-Length" value, and as a run of redirect statuses.
    const uint64_t length = DownloadHandler::ParseContentLength(std::string(location.c_str()).c_str());
    (void)length;
    RedirectHelper redirects;
    const int32_t limit = size > 0 ? int32_t(int8_t(data[0])) : 0;
    if (redirects.SetRedirectLimit(limit) == 0)
        for (size_t i = 1; i < size && i < 300; ++i)
            if (redirects.CountRedirect(300 + (data[i] & 15)) != 0 && redirects.GetCount() <= redirects.GetLimit())
                __builtin_trap(); // refused only past the limit
    return 0;
}

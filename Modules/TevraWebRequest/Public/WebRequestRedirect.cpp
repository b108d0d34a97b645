/*
 * Parses the request's URL, resolves the location against it and formats the result as text.
 */
#include "Modules/TevraWebRequest/Public/WebRequestRedirect.h"
#include <string>
#include "Platform/ScriptRuntime/UriParser.h"

// With a URL path of "/a/b", the location "c" gives "/a/c". On failure target keeps its old value.
bool ResolveWebRequestRedirect(const core::string& url, const core::string& location, core::string& target)
{
    osk::UriParts base;
    osk::UriParts resolved;
    if (!osk::ParseUri(std::string_view(url.c_str(), url.size()), base) ||
        !osk::ResolveUriReference(base, std::string_view(location.c_str(), location.size()), resolved))
        return false;
    const std::string text = osk::FormatUri(resolved);
    target.assign(text.c_str(), text.size());
    return true;
}

#include "Modules/Video/Public/Base/VideoUrl.h"

#include <cctype>
#include <strings.h>
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

bool VideoUrlHasScheme(const core::string& url)
{
    const char* text = url.c_str();
    size_t i = 0;
    while (std::isalpha(static_cast<unsigned char>(text[i])))
        ++i;
    return i > 0 && text[i] == ':' && text[i + 1] == '/' && text[i + 2] == '/';
}

core::string VideoUrlToLocalPath(const core::string& url)
{
    if (url.size() >= 7 && strncasecmp(url.c_str(), "file://", 7) == 0)
        return GetVirtualFileSystem().ToAbsolutePath(url.c_str() + 7);
    if (VideoUrlHasScheme(url))
        return url;
    return GetVirtualFileSystem().ToAbsolutePath(url.c_str());
}

#pragma once
// The local path of a video URL: "file://" (any case) is dropped and the rest resolved through
// the virtual file system; a URL with another scheme comes back unchanged; anything else is a
// path resolved through the virtual file system.
#include "Runtime/Core/CoreString.h"

core::string VideoUrlToLocalPath(const core::string& url);
// True when the text starts with letters followed by "://".
bool VideoUrlHasScheme(const core::string& url);

#pragma once
// Path tests of the loading code, with '/' as the only separator.
#include "Runtime/Core/CoreString.h"

// True when the path is the directory or lies under it. Letters compare without ASCII case; one
// trailing '/' of either side is ignored; an empty directory contains every path.
bool StartsWithPath(const core::string& path, const char* directory);

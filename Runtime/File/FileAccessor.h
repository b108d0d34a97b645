#pragma once
// The file layer's open-file type lives with the virtual file system.
#include "Runtime/VirtualFileSystem/FileAccessor.h"

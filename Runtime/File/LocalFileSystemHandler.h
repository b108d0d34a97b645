#pragma once
// The local file system handler.
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

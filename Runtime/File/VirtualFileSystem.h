#pragma once
// The process-wide file system.
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#pragma once
// Open modes, seek origins and error codes of the file layer.
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#pragma once
// Values shared by the file layer: open modes, seek origins and error codes.
#include <cstdint>

enum FileOpenMode : int32_t
{
    kFileOpenRead = 0,        // read only
    kFileOpenWrite = 1,       // write; created, or truncated when it exists
    kFileOpenReadWrite = 2,   // read and write; created when missing
    kFileOpenAppend = 3,      // append; created when missing
};

enum FileOrigin : int32_t
{
    kFileOriginBegin = 0,
    kFileOriginCurrent = 1,
    kFileOriginEnd = 2,
};

enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorFailed = 1,
    kFileSystemErrorAlreadyExists = 7, // a create found the path already there (errno EEXIST)
};

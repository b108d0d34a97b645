#pragma once
// The error code a file-system operation leaves in its entry. The values are stored and compared
// by other subsystems; keep them.
#include <cstdint>

enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,      // errno ENOENT
    kFileSystemErrorAlreadyExists = 7, // errno EEXIST, or a folder created where one exists
    kFileSystemErrorAccessDenied = 9,  // errno EPERM or EACCES
    kFileSystemErrorCrossDevice = 10,  // errno EXDEV
    kFileSystemErrorFailed = 14,       // any other failure
    kFileSystemErrorNotSupported = 15, // the handler does not implement the operation
};

// The error code for a POSIX errno value (0 for 0).
FileSystemError FileSystemErrorFromErrno(int error);
// A short English name of the code ("not found", "access denied", ...).
const char* FileSystemErrorToString(FileSystemError error);

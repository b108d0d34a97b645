/*
 * Translates errno values into the file system's error codes, and those codes into short texts.
 */
#include "Runtime/VirtualFileSystem/FileSystemError.h"
#include <cerrno>

FileSystemError FileSystemErrorFromErrno(int error)
{
    switch (error)
    {
        case 0: return kFileSystemErrorNone;
        case EPERM:
        case EACCES: return kFileSystemErrorAccessDenied;
        case ENOENT: return kFileSystemErrorNotFound;
        case EEXIST: return kFileSystemErrorAlreadyExists;
        case EXDEV: return kFileSystemErrorCrossDevice;
        // Unlisted values lose their detail here: ENOSPC, for example, becomes
        // kFileSystemErrorFailed.
        default: return kFileSystemErrorFailed;
    }
}

const char* FileSystemErrorToString(FileSystemError error)
{
    switch (error)
    {
        case kFileSystemErrorNone: return "no error";
        case kFileSystemErrorNotFound: return "not found";
        case kFileSystemErrorAlreadyExists: return "already exists";
        case kFileSystemErrorAccessDenied: return "access denied";
        case kFileSystemErrorCrossDevice: return "cross-device operation";
        case kFileSystemErrorFailed: return "failed";
        case kFileSystemErrorNotSupported: return "not supported";
    }
    // Reached by values that match no enumerator, such as 2. The switch has no default, so
    // compilers can warn when a new code lacks a name.
    return "unknown error";
}

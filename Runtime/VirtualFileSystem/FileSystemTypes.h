#pragma once
// Values shared by every file-system handler: open modes, seek origins, lock operations and the
// filter flags of a folder enumeration.
#include <cstdint>
#include "Runtime/VirtualFileSystem/FileSystemError.h"

enum FileOpenMode : int32_t
{
    kFileOpenRead = 0,      // read only
    kFileOpenWrite = 1,     // write; created, or truncated when it exists
    kFileOpenReadWrite = 2, // read and write; created when missing
    kFileOpenAppend = 3,    // append; created when missing, positioned at the end
};

enum FileOrigin : int32_t
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

// The values of the POSIX flock operations.
enum FileLockOperation : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockRelease = 8,
};

// Filter flags of FileSystemHandler::Enumerate. A hidden name starts with '.'.
enum FileEnumerateFlags : uint32_t
{
    kEnumerateNone = 0,
    kEnumerateSkipHiddenFiles = 0x02,
    kEnumerateSkipHiddenFolders = 0x04,
    kEnumerateSkipVisibleFiles = 0x08,
    kEnumerateSkipVisibleFolders = 0x10,
    kEnumerateSkipIgnoredNames = 0x20, // names starting with '.', equal to "cvs" or ending in '~'
    kEnumerateSkipTempFiles = 0x40,    // files whose name ends in ".tmp"
    kEnumerateOnlyTotalSize = 0x80,    // list nothing; add up the sizes of the files
};

// Paths in entries and enumeration records hold at most this many characters; longer paths are
// refused.
inline constexpr int kFileSystemMaxPath = 1040;

#pragma once
// The local file system over POSIX calls: the handler that serves every path of this file
// layer. Operations report failure by their result; the errno of the last failure on the
// calling thread gives the error text.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/File/FileSystemTypes.h"

class FileEntry;

class LocalFileSystemHandler
{
public:
    bool Exists(const char* path) const;
    bool IsDirectory(const char* path) const;
    // mkdir with mode 0755; on failure error receives the code (kFileSystemErrorAlreadyExists
    // for an existing path).
    bool CreateAsDirectory(const char* path, FileSystemError& error) const;
    // False when the path exists; otherwise creates an empty file.
    bool CreateAsFile(const char* path) const;
    // A file, or a directory (with its contents when recursive; symbolic links inside are
    // removed, never followed).
    bool Delete(const char* path, bool recursive) const;
    // The file's size in bytes, 0 when it cannot be told.
    uint64_t Size(const char* path) const;
    // True when the file cannot be opened or locked exclusively; for a directory, when any file
    // in it is.
    bool IsLocked(const char* path) const;
    // This platform keeps no per-file flags: true without effect.
    bool SetFlags(const char* path, uint32_t mask, uint32_t flags) const;

    // Lists the directory's entries (never "." and ".."), each with its full path; recursive
    // descends into sub-directories (not through symbolic links).
    bool Enumerate(const char* path, dynamic_array<FileEntry>& entries, bool recursive) const;

    // An absolute path unchanged; a leading '~' replaced by the home directory; otherwise the
    // current directory joined with the path.
    core::string ToAbsolutePath(const char* path) const;
    // A non-null path beginning with '/'.
    bool IsAbsolutePath(const char* path) const;

    // Opens a file descriptor in the given mode; -1 on failure.
    int Open(const char* path, FileOpenMode mode) const;

    // The system's text for the last failure of a file operation on this thread (empty when
    // none failed).
    core::string GetLastErrorText() const;
    // The application bundle's path.
    core::string GetApplicationContentsPath() const;

    static void RecordError(int error);
};

LocalFileSystemHandler& GetLocalFileSystemHandler();

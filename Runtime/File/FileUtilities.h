#pragma once
// The engine's everyday file vocabulary over the virtual file system: existence tests, directory
// creation, deletion, folder listing, file length and flags, and reading a range of a file in
// one call. Paths are made absolute first unless stated otherwise.
#include <cstddef>
#include <cstdint>
#include <set>
#include "Runtime/Core/CoreString.h"

core::string ToAbsolutePath(const core::string& path);

// True when the path is an existing directory.
bool IsDirectoryCreated(const core::string& path);
// False for a directory; otherwise whether the path exists.
bool IsFileCreated(const core::string& path);
// False for an empty path; otherwise whether the path exists.
bool IsFileOrDirectoryCreated(const core::string& path);
// The file system's absolute-path test on the path as given.
bool IsAbsoluteFilePath(const core::string& path);
// The size in bytes; 0 when it cannot be told.
uint64_t GetFileLength(const core::string& path);
// The handler's flag update; true on success.
bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags);

// An existing path: whether it is a directory. Otherwise creates it (not its parents); a
// failure prints "CreateDirectory '<path>' failed: ..." to the console and returns false.
bool CreateDirectory(const core::string& path);
// Creates the directory together with every missing parent, outermost first.
bool CreateDirectoryRecursive(const core::string& path);
// An existing path: whether it is a directory; otherwise CreateDirectoryRecursive or
// CreateDirectory by the flag.
bool CreateDirectory(const char* path, bool recursive);
// An existing path: true when it is not a directory; otherwise creates an empty file.
bool CreateAsFile(const char* path);
// False when the path does not exist; otherwise deletes it (a directory's contents only when
// recursive).
bool DeleteFileOrDirectory(const char* path, bool recursive);
// The lock test on the path as given: true when the file cannot be opened or locked
// exclusively; for a directory, when any file in it is.
bool IsFileLocked(const core::string& path);
// The application bundle's path.
core::string GetApplicationContentsPath();

enum FolderContentsMode
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToBase = 1,
    kFolderContentsFullPaths = 2,
};
// Inserts one text per entry of the folder (not recursive): relative to the current directory,
// relative to base, or the full path, by mode. False when the folder cannot be listed.
bool GetFolderContents(const core::string& path, std::set<core::string>& contents, int mode,
                       const core::string& base = core::string());

// Opens the path as given for reading and reads size bytes at position into buffer. True only
// when all size bytes were read.
bool ReadFromFile(const core::string& path, void* buffer, uint64_t position, size_t size);

// (n + 31) / 32 in 32-bit unsigned arithmetic: the 32-bit words that hold n bits.
inline uint32_t WordsForBits(uint32_t n)
{
    return (n + 31u) / 32u;
}

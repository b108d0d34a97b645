#pragma once
// The process-wide file system: maps paths to the handler that serves them. Only the local file
// system is mounted.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/File/FileEntry.h"

class LocalFileSystemHandler;

class VirtualFileSystem
{
public:
    // The handler that serves the path.
    LocalFileSystemHandler* GetHandler(const char* path);
    // The entry of the path with its handler.
    FileEntry GetEntry(const char* path);

    // The absolute form of the path (see LocalFileSystemHandler::ToAbsolutePath).
    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    // Lists the directory's entries (never "." and "..") with their full paths.
    bool Enumerate(const char* path, dynamic_array<FileEntry>& entries, bool recursive, uint32_t filterFlags = 0);
};

VirtualFileSystem& GetVirtualFileSystem();

// The process's current directory as an absolute path (at most 1040 bytes); empty on failure.
core::string GetCurrentDirectory();

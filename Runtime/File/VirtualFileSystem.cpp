/*
 * Passes each path operation to the one local file system handler; GetHandler ignores its path
 * argument, so every path gets the same one.
 */
#include "Runtime/File/VirtualFileSystem.h"
#include <climits>
#include <unistd.h>
#include "Runtime/File/LocalFileSystemHandler.h"

LocalFileSystemHandler* VirtualFileSystem::GetHandler(const char*)
{
    return &GetLocalFileSystemHandler();
}

FileEntry VirtualFileSystem::GetEntry(const char* path)
{
    return FileEntry(path, GetHandler(path));
}

core::string VirtualFileSystem::ToAbsolutePath(const char* path)
{
    return GetHandler(path)->ToAbsolutePath(path);
}

bool VirtualFileSystem::IsAbsolutePath(const char* path)
{
    return GetHandler(path)->IsAbsolutePath(path);
}

// The unnamed last argument has no effect on the listing.
bool VirtualFileSystem::Enumerate(const char* path, dynamic_array<FileEntry>& entries, bool recursive, uint32_t)
{
    return GetHandler(path)->Enumerate(path, entries, recursive);
}

VirtualFileSystem& GetVirtualFileSystem()
{
    static VirtualFileSystem s_FileSystem;
    return s_FileSystem;
}

core::string GetCurrentDirectory()
{
    char buffer[1040];
    // An empty result means that the directory could not be read or does not fit the buffer.
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
        return core::string();
    return core::string(buffer);
}

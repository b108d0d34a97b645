/*
 * Free functions that turn a path into a FileEntry through the virtual file system and ask that
 * entry for the answer. AbsoluteEntry is the shared first step of the existence, size, flag,
 * creation and deletion calls, while IsFileLocked, GetFolderContents and ReadFromFile hand over
 * the path as given. Nothing is kept between calls, so a result can be outdated as soon as another
 * process changes the disk.
 */
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Returns the entry by value; the absolute string lives until GetEntry has returned, which keeps
// its c_str() valid during the call.
FileEntry AbsoluteEntry(const char* path)
{
    VirtualFileSystem& fileSystem = GetVirtualFileSystem();
    const core::string absolute = fileSystem.ToAbsolutePath(path);
    return fileSystem.GetEntry(absolute.c_str());
}
} // namespace

core::string ToAbsolutePath(const core::string& path)
{
    return GetVirtualFileSystem().ToAbsolutePath(path.c_str());
}

bool IsDirectoryCreated(const core::string& path)
{
    const FileEntry entry = AbsoluteEntry(path.c_str());
    return entry.IsDirectory() && entry.Exists();
}

bool IsFileCreated(const core::string& path)
{
    const FileEntry entry = AbsoluteEntry(path.c_str());
    // Tested first because Exists() is also true for directories.
    if (entry.IsDirectory())
        return false;
    return entry.Exists();
}

bool IsFileOrDirectoryCreated(const core::string& path)
{
    // Tested before the path is made absolute, since that step could turn an empty path into an
    // existing directory.
    if (path.empty())
        return false;
    return AbsoluteEntry(path.c_str()).Exists();
}

bool IsAbsoluteFilePath(const core::string& path)
{
    return GetVirtualFileSystem().IsAbsolutePath(path.c_str());
}

uint64_t GetFileLength(const core::string& path)
{
    return AbsoluteEntry(path.c_str()).Size();
}

bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags)
{
    return AbsoluteEntry(path.c_str()).SetFlags(mask, flags);
}

bool CreateDirectory(const core::string& path)
{
    FileEntry entry = AbsoluteEntry(path.c_str());
    // An existing file gives false here without a console message; an existing directory counts as
    // success.
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    // Another process may have made it between the test and the creation.
    if (entry.GetLastError() == kFileSystemErrorAlreadyExists && entry.IsDirectory())
        return true;

    // Fetched before anything else touches the file system, because a later failure on this thread
    // would replace the recorded error.
    const core::string errorText = GetLocalFileSystemHandler().GetLastErrorText();
    const core::string currentDirectory = GetCurrentDirectory();
    ConsolePrintf("CreateDirectory '%s' failed: %s (current dir: %s)\n", entry.GetPath(), errorText.c_str(),
                  currentDirectory.c_str());
    return false;
}

// Recurses up to the nearest existing parent, then creates on the way back. For "/a/b/c" where
// only "/a" exists, the call for "/a/b" finds its parent present and creates "/a/b", after which
// the outer call creates "/a/b/c". A failure stops the chain, and directories already created
// stay.
bool CreateDirectoryRecursive(const core::string& path)
{
    if (!path.empty())
    {
        const core::string parent = DeleteLastPathNameComponent(path);
        // A parent equal to the path (the root) ends the walk.
        if (!parent.empty() && parent != path && !IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
            return false;
    }
    return CreateDirectory(path);
}

bool CreateDirectory(const char* path, bool recursive)
{
    if (path == nullptr)
        return false;
    FileEntry entry = AbsoluteEntry(path);
    if (entry.Exists())
        return entry.IsDirectory();
    if (recursive)
        return CreateDirectoryRecursive(core::string(path));
    // Goes straight to the entry, so a failure on this branch prints nothing to the console.
    return entry.CreateAsDirectory();
}

bool CreateAsFile(const char* path)
{
    if (path == nullptr)
        return false;
    const FileEntry entry = AbsoluteEntry(path);
    // An existing file is left untouched, contents included, and reported as success.
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.CreateAsFile();
}

bool DeleteFileOrDirectory(const char* path, bool recursive)
{
    if (path == nullptr)
        return false;
    const FileEntry entry = AbsoluteEntry(path);
    if (!entry.Exists())
        return false;
    return entry.Delete(recursive);
}

bool IsFileLocked(const core::string& path)
{
    return GetVirtualFileSystem().GetEntry(path.c_str()).IsLocked();
}

core::string GetApplicationContentsPath()
{
    return GetLocalFileSystemHandler().GetApplicationContentsPath();
}

bool GetFolderContents(const core::string& path, std::set<core::string>& contents, int mode, const core::string& base)
{
    dynamic_array<FileEntry> entries(kMemTempAlloc);
    if (!GetVirtualFileSystem().Enumerate(path.c_str(), entries, false, 0))
        return false;

    const core::string currentDirectory = GetCurrentDirectory();
    // Inserting into the set merges equal texts and keeps what the caller already had in it. In
    // kFolderContentsFullPaths mode neither branch applies and the entry's path goes in unchanged.
    for (const FileEntry& entry : entries)
    {
        const char* text = entry.GetPath();
        if (mode == kFolderContentsRelativeToCurrentDirectory)
            text = SkipPathPrefix(text, currentDirectory.c_str(), currentDirectory.size(), true);
        else if (mode == kFolderContentsRelativeToBase)
            text = SkipPathPrefix(text, base.c_str(), base.size(), true);
        // Copied into a string of its own, as the entries are destroyed on return.
        contents.insert(core::string(text));
    }
    return true;
}

bool ReadFromFile(const core::string& path, void* buffer, uint64_t position, size_t size)
{
    FileAccessor accessor;
    if (!accessor.Open(GetVirtualFileSystem().GetEntry(path.c_str()), kFileOpenRead, 0))
        return false;
    // A read may return fewer bytes than asked: keep reading until all arrived or the file ends,
    // so that success always means a complete buffer.
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t total = 0;
    bool ok = true;
    // With size 100 at position 50 in a 120-byte file, the first pass can bring 70 bytes and the
    // next brings 0, so the result is false with 70 bytes already in buffer. A size of 0 skips the
    // loop and succeeds once the file has opened.
    while (total < size)
    {
        uint64_t count = 0;
        ok = accessor.ReadAt(position + total, size - total, out + total, &count);
        if (!ok || count == 0)
            break;
        total += static_cast<size_t>(count);
    }
    accessor.Close();
    // ok alone is not enough: reaching the end of the file early leaves it true with total below
    // size.
    return ok && total == size;
}

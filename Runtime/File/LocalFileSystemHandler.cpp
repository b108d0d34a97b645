/*
 * Implements file operations on the local disk with POSIX calls. Failed opens, directory walks,
 * creations and deletions store errno per thread through RecordError, and GetLastErrorText turns
 * the stored value into text. Recursive deletion, lock tests and listing all run on ForEachChild,
 * whose visitor returns false to stop the walk. Open hands out raw descriptors that the caller
 * must close.
 */
#include "Runtime/File/LocalFileSystemHandler.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Per thread, so one thread's failure does not replace another's. Success does not reset it: it is
// meaningful only right after a failure that records.
thread_local int t_LastError = 0;

int OpenRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
    {
        // O_CLOEXEC keeps the descriptor from leaking into programs started by exec. The mode
        // matters only when flags contain O_CREAT.
        fd = open(path, flags | O_CLOEXEC, mode);
    }
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        LocalFileSystemHandler::RecordError(errno);
    return fd;
}

// Calls visit(fullPath, isDirectory) for each entry of a directory; false when it cannot be read.
template<typename TVisit>
bool ForEachChild(const char* path, TVisit visit)
{
    // The directory stays open while visit runs, so a nested walk holds one descriptor per level
    // of depth.
    DIR* directory = opendir(path);
    if (directory == nullptr)
    {
        LocalFileSystemHandler::RecordError(errno);
        return false;
    }
    bool ok = true;
    while (dirent* child = readdir(directory))
    {
        // Skipping these two is what keeps recursion from re-entering the same directory or
        // climbing to its parent.
        if (strcmp(child->d_name, ".") == 0 || strcmp(child->d_name, "..") == 0)
            continue;
        const core::string childPath = AppendPathName(path, child->d_name);
        struct stat info;
        // Symbolic links are reported as themselves, so recursive walks never follow them.
        const bool isDirectory = lstat(childPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (!visit(childPath, isDirectory))
        {
            ok = false;
            break;
        }
    }
    closedir(directory);
    return ok;
}

// Deletes children before their directory, because rmdir accepts only an empty one. The first
// failure ends the whole walk; what was deleted before it stays deleted.
bool DeleteTree(const char* path)
{
    const bool childrenDeleted = ForEachChild(path, [](const core::string& child, bool isDirectory) {
        if (isDirectory)
            return DeleteTree(child.c_str());
        if (unlink(child.c_str()) != 0)
        {
            LocalFileSystemHandler::RecordError(errno);
            return false;
        }
        return true;
    });
    if (!childrenDeleted)
        return false;
    if (rmdir(path) != 0)
    {
        LocalFileSystemHandler::RecordError(errno);
        return false;
    }
    return true;
}

bool IsFileLockedAt(const char* path)
{
    const int fd = OpenRetrying(path, O_RDONLY);
    // A file that cannot be opened counts as locked, including one that does not exist.
    if (fd < 0)
        return true;
    // LOCK_NB makes flock fail at once instead of waiting for the holder. These locks are
    // advisory, so only holders that use flock are noticed.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fd, LOCK_UN);
    close(fd);
    return locked;
}

bool IsAnyFileLockedIn(const char* path)
{
    bool locked = false;
    // A directory that cannot be read may hide locked files: count it as locked.
    const bool listed = ForEachChild(path, [&locked](const core::string& child, bool isDirectory) {
        locked = isDirectory ? IsAnyFileLockedIn(child.c_str()) : IsFileLockedAt(child.c_str());
        // Stops at the first locked file, which also prevents a later unlocked child from
        // overwriting the result. ForEachChild then returns false, and the return below gives true
        // through either operand.
        return !locked;
    });
    return locked || !listed;
}
} // namespace

void LocalFileSystemHandler::RecordError(int error)
{
    t_LastError = error;
}

bool LocalFileSystemHandler::Exists(const char* path) const
{
    return path != nullptr && access(path, F_OK) == 0;
}

bool LocalFileSystemHandler::IsDirectory(const char* path) const
{
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemHandler::CreateAsDirectory(const char* path, FileSystemError& error) const
{
    error = kFileSystemErrorNone;
    if (path == nullptr)
    {
        error = kFileSystemErrorFailed;
        return false;
    }
    // The process umask can remove bits from 0755. Missing parents are not created; mkdir then
    // fails with ENOENT, reported as kFileSystemErrorFailed.
    if (mkdir(path, 0755) == 0)
        return true;
    RecordError(errno);
    // Already-exists is kept apart so that a caller can accept a directory made by someone else in
    // the meantime.
    error = errno == EEXIST ? kFileSystemErrorAlreadyExists : kFileSystemErrorFailed;
    return false;
}

bool LocalFileSystemHandler::CreateAsFile(const char* path) const
{
    if (path == nullptr || Exists(path))
        return false;
    // O_EXCL makes the open fail if the file appeared after the Exists test, so true means this
    // call created it.
    const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool LocalFileSystemHandler::Delete(const char* path, bool recursive) const
{
    if (path == nullptr)
        return false;
    struct stat info;
    // lstat looks at a symbolic link itself, so a link to a directory is unlinked and its target
    // stays.
    if (lstat(path, &info) != 0)
    {
        RecordError(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode))
    {
        if (recursive)
            return DeleteTree(path);
        if (rmdir(path) == 0)
            return true;
    }
    else if (unlink(path) == 0)
    {
        return true;
    }
    // Reached when either rmdir or unlink failed; errno still belongs to that call. A nonempty
    // directory without recursive ends here.
    RecordError(errno);
    return false;
}

uint64_t LocalFileSystemHandler::Size(const char* path) const
{
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

bool LocalFileSystemHandler::IsLocked(const char* path) const
{
    if (path == nullptr)
        return true;
    return IsDirectory(path) ? IsAnyFileLockedIn(path) : IsFileLockedAt(path);
}

bool LocalFileSystemHandler::SetFlags(const char*, uint32_t, uint32_t) const
{
    return true;
}

bool LocalFileSystemHandler::Enumerate(const char* path, dynamic_array<FileEntry>& entries, bool recursive) const
{
    if (path == nullptr)
        return false;
    // Entries store a non-const handler pointer, hence the cast in this const method.
    LocalFileSystemHandler* self = const_cast<LocalFileSystemHandler*>(this);
    return ForEachChild(path, [&](const core::string& child, bool isDirectory) {
        // A directory is appended before its own children. Entries are added to whatever the array
        // holds and remain there if a later step fails; in a recursive listing, one unreadable
        // subdirectory ends the walk with false.
        entries.push_back(FileEntry(child, self));
        if (recursive && isDirectory)
            return Enumerate(child.c_str(), entries, true);
        return true;
    });
}

core::string LocalFileSystemHandler::ToAbsolutePath(const char* path) const
{
    if (path == nullptr)
        return GetCurrentDirectory();
    if (IsAbsolutePath(path))
        return core::string(path);
    if (path[0] == '~')
    {
        const char* home = GetHomeDirectory();
        // Without a home directory, the '~' is treated as an ordinary character and the path is
        // joined to the current directory.
        if (home != nullptr)
            return AppendPathName(home, path + 1);
    }
    return AppendPathName(GetCurrentDirectory(), path);
}

bool LocalFileSystemHandler::IsAbsolutePath(const char* path) const
{
    return path != nullptr && path[0] == '/';
}

int LocalFileSystemHandler::Open(const char* path, FileOpenMode mode) const
{
    if (path == nullptr)
        return -1;
    switch (mode)
    {
        case kFileOpenRead: return OpenRetrying(path, O_RDONLY);
        // Write empties an existing file, while read-write and append keep its contents. All three
        // create a missing file; read mode does not.
        case kFileOpenWrite: return OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        case kFileOpenReadWrite: return OpenRetrying(path, O_RDWR | O_CREAT, 0644);
        case kFileOpenAppend: return OpenRetrying(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    // Reached for a mode outside the four cases, so the failure has an error text as well.
    RecordError(EINVAL);
    return -1;
}

core::string LocalFileSystemHandler::GetLastErrorText() const
{
    if (t_LastError == 0)
        return core::string();
    char buffer[256];
    return core::string(strerror_r(t_LastError, buffer, sizeof(buffer)));
}

core::string LocalFileSystemHandler::GetApplicationContentsPath() const
{
    const char* bundle = GetApplicationBundlePath();
    return core::string(bundle != nullptr ? bundle : "");
}

LocalFileSystemHandler& GetLocalFileSystemHandler()
{
    // Built on the first call and shared from then on; C++ guarantees that concurrent first calls
    // construct it once.
    static LocalFileSystemHandler s_Handler;
    return s_Handler;
}

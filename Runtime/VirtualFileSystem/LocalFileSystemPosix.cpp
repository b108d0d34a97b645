/*
 * Serves the device's own files through POSIX calls. An open file's state is a small heap slot
 * hung on the entry: opening creates it, Close frees it, and reads, writes and relative seeks
 * first settle any deferred position in it. Queries and most changes work on the entry's path
 * instead, so they need no open file. Failed system calls usually reach both the entry and a
 * per-thread errno, from which GetLastErrorString makes its text. One folder walker,
 * EnumerateFolder, serves listing, recursive deletion and the lock test on folders.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h" // the engine's current folder

namespace
{
// Successful calls do not reset this, so it tells the last failure, not the outcome of the last
// call.
thread_local int t_LastError = 0;

// Repeats a system call while it fails with EINTR.
template <typename TCall>
auto RetryOnInterrupt(TCall call) -> decltype(call())
{
    // Fits only calls that report failure as -1 with errno. Nothing runs after the last attempt,
    // so callers can read errno straight afterwards.
    decltype(call()) result;
    do
    {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// An open file's slot: the descriptor, then the file position when a positioned read left
// the system's position behind. A positioned read is then one system call; the position is
// moved only when something reads it or depends on it.
struct DescriptorSlotData
{
    // -1 after a failed open: the slot exists all the same and has to be freed.
    int descriptor;
    int64_t pendingPosition; // -1: the system's position is the file position
};

DescriptorSlotData* DescriptorSlot(FileEntry& entry)
{
    // Null means not opened, or closed again.
    return static_cast<DescriptorSlotData*>(entry.GetHandlerData());
}

int Descriptor(FileEntry& entry)
{
    const DescriptorSlotData* slot = DescriptorSlot(entry);
    // Merges two cases into -1: no slot at all, and the slot of a failed open.
    return slot != nullptr ? slot->descriptor : -1;
}

// Stores the failing call's errno in the entry and as the thread's last local failure.
void FailWith(FileEntry& entry, int error)
{
    entry.SetError(FileSystemErrorFromErrno(error));
    LocalFileSystemPosix::RecordError(error);
}

const char* ModeName(FileOpenMode mode)
{
    switch (mode)
    {
        case kFileOpenWrite: return "writing";
        case kFileOpenReadWrite: return "reading and writing";
        case kFileOpenAppend: return "appending";
        default: return "reading";
    }
}

int64_t ModificationTicks(const struct stat& info)
{
    // Built from whole seconds, so two changes within the same second give equal ticks.
    int64_t ticks = 0;
    SecondsSinceEpochToTicks(static_cast<int64_t>(info.st_mtime), ticks);
    return ticks;
}

// Creates the folder and its missing parents with the given mode; true when it exists after.
bool MakeFolders(const core::string& folder, mode_t mode)
{
    struct stat info;
    // An existing folder keeps its mode, and something else of that name gives false.
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Climbs until it meets an existing folder, then creates downwards. For
    // "/home/u/.config/tevra3d" with only "/home/u" present, ".config" is made first, then
    // "tevra3d". The comparison with the folder itself ends the climb when no shorter parent is
    // left.
    const core::string parent = DeleteLastPathNameComponent(folder);
    if (!parent.empty() && parent != folder && !MakeFolders(parent, mode))
        return false;
    // EEXIST is success because another thread or process may have made the folder since the stat.
    return RetryOnInterrupt([&] { return mkdir(folder.c_str(), mode); }) == 0 || errno == EEXIST;
}
} // namespace

// One folder on the path of a recursive enumeration; a folder met again below itself (through a
// symbolic link) is listed but not entered.
struct LocalFileSystemPosix::EnumerateVisit
{
    // Device and inode together identify a folder whatever path led to it. The records live in the
    // stack frames of the nested EnumerateFolder calls, so a parent pointer is valid only while
    // the recursion runs.
    dev_t device;
    ino_t inode;
    const EnumerateVisit* parent;
};

// A non-empty folder is taken as final and the environment is never asked; an empty one postpones
// the lookup to the first GetHomeFolder.
LocalFileSystemPosix::LocalFileSystemPosix(const core::string& homeFolder)
    : m_HomeFolder(homeFolder.c_str(), homeFolder.size(), kMemString), m_HomeFolderKnown(!homeFolder.empty())
{
}

LocalFileSystemPosix::~LocalFileSystemPosix() = default;

// EnumerateFolder calls this directly, since it has a path but no entry to mark.
void LocalFileSystemPosix::RecordError(int error)
{
    t_LastError = error;
}

// --- Open files -------------------------------------------------------------------------------

bool LocalFileSystemPosix::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    return OpenDescriptor(entry, mode, true);
}

// IsLocked passes false for logFailure: there a file that cannot be opened is an answer, not an
// error worth a message.
bool LocalFileSystemPosix::OpenDescriptor(FileEntry& entry, FileOpenMode mode, bool logFailure)
{
    // An entry reopened without a Close would otherwise lose its descriptor.
    if (DescriptorSlot(entry) != nullptr)
        Close(entry);

    int flags;
    switch (mode)
    {
        case kFileOpenWrite: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
        // Deliberately without O_CREAT: creating is a second step, taken only when this open
        // reports a missing file.
        case kFileOpenReadWrite: flags = O_RDWR; break;
        // O_APPEND makes the system put each write at the end of the file, whatever position a
        // Seek has set before.
        case kFileOpenAppend: flags = O_WRONLY | O_CREAT | O_APPEND; break;
        default: flags = O_RDONLY; break;
    }
    const char* path = entry.GetPath();
    // O_CLOEXEC keeps the descriptor from leaking into programs started with exec. The mode 0666
    // is narrowed by the process's umask.
    int descriptor = RetryOnInterrupt([&] { return open(path, flags | O_CLOEXEC, 0666); });
    // Saved at once, because the calls that follow may overwrite errno.
    int error = descriptor == -1 ? errno : 0;
    // Read-write creates a missing file; any other failure (permissions, a folder in the way)
    // stands. The file is created without truncation: one that appeared meanwhile is kept.
    if (descriptor == -1 && mode == kFileOpenReadWrite && error == ENOENT)
    {
        descriptor = RetryOnInterrupt([&] { return open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666); });
        error = descriptor == -1 ? errno : 0;
    }
    // O_APPEND moves the position only when something is written. Without this seek, Position on a
    // freshly opened 100-byte file would answer 0 instead of 100.
    if (descriptor != -1 && mode == kFileOpenAppend && lseek(descriptor, 0, SEEK_END) == -1)
    {
        error = errno;
        close(descriptor);
        descriptor = -1;
    }

    // The slot is made for a failed open too, holding -1. Close and Detach recognise it by the
    // pointer, not by the descriptor.
    DescriptorSlotData* slot = static_cast<DescriptorSlotData*>(
        TEVRA_MALLOC_ALIGNED(kMemFile, sizeof(DescriptorSlotData), alignof(DescriptorSlotData)));
    slot->descriptor = descriptor;
    slot->pendingPosition = -1;
    entry.SetHandlerData(slot);
    // Binds the entry here even when it came through a HandlerChain, so later operations reach
    // this handler without a walk.
    entry.SetHandler(this, this);
    if (descriptor == -1)
    {
        FailWith(entry, error);
        if (logFailure)
            TEVRA_LOG_ERROR("Could not open file '%s' for %s: %s", path, ModeName(mode), strerror(error));
        return false;
    }
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count)
{
    // Cleared before any check, so every early return reports zero bytes.
    if (count != nullptr)
        *count = 0;
    const int descriptor = Descriptor(entry);
    FAIL_IF_V(descriptor == -1, false, "Read from file '%s' that is not open", entry.GetPath());
    // Must come before the read: a zero-byte read returns 0, which further down means end of file
    // and failure.
    if (size == 0)
        return true;
    FAIL_IF_V(buffer == nullptr, false, "Read from file '%s' into no buffer", entry.GetPath());
    if (!SyncPosition(entry))
        return false;

    // A request above SSIZE_MAX has no portable meaning for read, so it is cut down and the caller
    // gets a shorter count.
    const size_t request =
        size > static_cast<uint64_t>(SSIZE_MAX) ? static_cast<size_t>(SSIZE_MAX) : static_cast<size_t>(size);
    // One read, with no loop as in Write, so a short count is still success. With 10 bytes left
    // and 64 asked for, the answer is true with a count of 10; the next call gets nothing and
    // answers false.
    const ssize_t got = RetryOnInterrupt([&] { return read(descriptor, buffer, request); });
    if (got > 0)
    {
        if (count != nullptr)
            *count = static_cast<uint64_t>(got);
        return true;
    }
    if (got == 0)
    {
        // End of file is a failure for the caller, but no system call failed, so the thread's last
        // error stays as it was.
        entry.SetError(kFileSystemErrorFailed);
        TEVRA_LOG_ERROR("Read past the end of file '%s' (%llu bytes asked for)", entry.GetPath(),
                        static_cast<unsigned long long>(size));
        return false;
    }
    // Kept in a local because FailWith and the logging may change errno before the message text is
    // made.
    const int error = errno;
    FailWith(entry, error);
    TEVRA_LOG_ERROR("Could not read file '%s': %s", entry.GetPath(), strerror(error));
    return false;
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* count)
{
    if (count != nullptr)
        *count = 0;
    const int descriptor = Descriptor(entry);
    FAIL_IF_V(descriptor == -1, false, "Write to file '%s' that is not open", entry.GetPath());
    if (size == 0)
        return true;
    FAIL_IF_V(data == nullptr, false, "Write to file '%s' from no buffer", entry.GetPath());
    if (!SyncPosition(entry))
        return false;

    // Short writes continue until everything is written, so true always means every byte.
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint64_t written = 0;
    int error = 0;
    while (written < size)
    {
        const uint64_t left = size - written;
        const size_t request =
            left > static_cast<uint64_t>(SSIZE_MAX) ? static_cast<size_t>(SSIZE_MAX) : static_cast<size_t>(left);
        const ssize_t put = RetryOnInterrupt([&] { return write(descriptor, bytes + written, request); });
        if (put <= 0)
        {
            // A write that returns 0 sets no errno, so EIO is reported for it. Stopping here also
            // keeps the loop from spinning without progress.
            error = put == 0 ? EIO : errno;
            break;
        }
        written += static_cast<uint64_t>(put);
    }
    // Set on failure too: the bytes counted are already in the file, and the position has moved
    // past them.
    if (count != nullptr)
        *count = written;
    if (written == size)
        return true;
    FailWith(entry, error);
    TEVRA_LOG_ERROR("Could not write file '%s' (%llu of %llu bytes written): %s", entry.GetPath(),
                    static_cast<unsigned long long>(written), static_cast<unsigned long long>(size), strerror(error));
    return false;
}

bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    if (count != nullptr)
        *count = 0;
    // A larger value would turn negative in the cast to a signed offset.
    FAIL_IF_V(position > static_cast<uint64_t>(INT64_MAX), false, "Read position %llu out of range in file '%s'",
              static_cast<unsigned long long>(position), entry.GetPath());
    DescriptorSlotData* slot = DescriptorSlot(entry);
    const int descriptor = slot != nullptr ? slot->descriptor : -1;
    // The special cases share the seek-and-read route. A closed file fails in Seek, a zero size
    // still moves the position and succeeds, and a missing buffer is refused by Read.
    if (descriptor == -1 || size == 0 || buffer == nullptr)
        return Seek(entry, static_cast<int64_t>(position), kFileOriginBegin) && Read(entry, size, buffer, count);

    // One positioned read; afterwards the file position is where a seek and a read would have
    // left it.
    const size_t request =
        size > static_cast<uint64_t>(SSIZE_MAX) ? static_cast<size_t>(SSIZE_MAX) : static_cast<size_t>(size);
    const ssize_t got =
        RetryOnInterrupt([&] { return pread(descriptor, buffer, request, static_cast<off_t>(position)); });
    // Files that do not support positioned reads answer ESPIPE; they get an ordinary seek and read
    // instead.
    if (got < 0 && errno == ESPIPE)
        return Seek(entry, static_cast<int64_t>(position), kFileOriginBegin) && Read(entry, size, buffer, count);
    // Meaningful only when got is negative; it is read in the last branch alone.
    const int error = errno;
    // pread leaves the system's position alone, so the new one is noted here. Reading 1024 bytes
    // at 4096 stores 5120, which Position reports directly and the next Read seeks to first. A
    // failed read, or one at the end of the file, stores 4096.
    slot->pendingPosition = static_cast<int64_t>(position) + (got > 0 ? got : 0);
    if (got > 0)
    {
        if (count != nullptr)
            *count = static_cast<uint64_t>(got);
        return true;
    }
    if (got == 0)
    {
        entry.SetError(kFileSystemErrorFailed);
        TEVRA_LOG_ERROR("Read past the end of file '%s' (%llu bytes asked for)", entry.GetPath(),
                        static_cast<unsigned long long>(size));
        return false;
    }
    FailWith(entry, error);
    TEVRA_LOG_ERROR("Could not read file '%s': %s", entry.GetPath(), strerror(error));
    return false;
}

// Moves the system's position to the deferred one. It must run before anything that relies on the
// system's position: Read, Write and a seek relative to the current place.
bool LocalFileSystemPosix::SyncPosition(FileEntry& entry)
{
    DescriptorSlotData* slot = DescriptorSlot(entry);
    if (slot == nullptr || slot->pendingPosition < 0)
        return true;
    const int64_t position = slot->pendingPosition;
    // Cleared before the attempt, so when the seek fails the deferred value is dropped and the
    // system's own position counts again.
    slot->pendingPosition = -1;
    if (RetryOnInterrupt([&] { return lseek(slot->descriptor, static_cast<off_t>(position), SEEK_SET); }) >= 0)
        return true;
    const int error = errno;
    FailWith(entry, error);
    TEVRA_LOG_ERROR("Could not seek to offset %lld (origin %d) in file '%s': %s", static_cast<long long>(position),
                    static_cast<int>(kFileOriginBegin), entry.GetPath(), strerror(error));
    return false;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                                   uint64_t* count)
{
    // Needed although Write clears it as well: when Seek fails, Write is never reached.
    if (count != nullptr)
        *count = 0;
    FAIL_IF_V(position > static_cast<uint64_t>(INT64_MAX), false, "Write position %llu out of range in file '%s'",
              static_cast<unsigned long long>(position), entry.GetPath());
    // Unlike ReadAt this really moves the system's position, at the cost of two system calls.
    return Seek(entry, static_cast<int64_t>(position), kFileOriginBegin) && Write(entry, size, data, count);
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    const int descriptor = Descriptor(entry);
    if (descriptor == -1)
        return false;
    // FileOrigin starts at 1 and does not match the SEEK_ constants, so it is translated rather
    // than cast. Any value other than end or current counts from the beginning.
    const int whence = origin == kFileOriginEnd ? SEEK_END : origin == kFileOriginCurrent ? SEEK_CUR : SEEK_SET;
    // A seek from the current position counts from where the last positioned read left it.
    if (whence == SEEK_CUR && !SyncPosition(entry))
        return false;
    const off_t position = RetryOnInterrupt([&] { return lseek(descriptor, static_cast<off_t>(offset), whence); });
    if (position >= 0)
    {
        // An absolute seek or one from the end outdates a deferred position; left in place, it
        // would make the next Read jump back to it.
        DescriptorSlot(entry)->pendingPosition = -1;
        return true;
    }
    const int error = errno;
    FailWith(entry, error);
    TEVRA_LOG_ERROR("Could not seek to offset %lld (origin %d) in file '%s': %s", static_cast<long long>(offset),
                    static_cast<int>(origin), entry.GetPath(), strerror(error));
    return false;
}

uint64_t LocalFileSystemPosix::Position(FileEntry& entry)
{
    const int descriptor = Descriptor(entry);
    if (descriptor == -1)
        return 0;
    // Answered from the slot without a system call, and the position stays deferred.
    if (DescriptorSlot(entry)->pendingPosition >= 0)
        return static_cast<uint64_t>(DescriptorSlot(entry)->pendingPosition);
    const off_t position = RetryOnInterrupt([&] { return lseek(descriptor, 0, SEEK_CUR); });
    return static_cast<uint64_t>(static_cast<int64_t>(position));
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    DescriptorSlotData* slot = DescriptorSlot(entry);
    // Makes a repeated Close harmless: the first call cleared the pointer.
    if (slot == nullptr)
        return true;
    const int descriptor = slot->descriptor;
    // The slot goes before the descriptor is closed, so the entry counts as closed even if close
    // reports an error. The descriptor was copied out for that reason.
    TEVRA_FREE(kMemFile, slot);
    entry.SetHandlerData(nullptr);
    // This was a failed open. Returning before the error is reset keeps that open's error in the
    // entry for the caller.
    if (descriptor == -1)
        return true;
    entry.SetError(kFileSystemErrorNone);
    // Never repeated: the descriptor is released even when close is interrupted, and by then
    // another thread may have been given the same number.
    if (close(descriptor) == 0 || errno == EINTR)
        return true;
    FailWith(entry, errno);
    return false;
}

bool LocalFileSystemPosix::SetLength(FileEntry& entry, uint64_t length)
{
    FAIL_IF_V(length > static_cast<uint64_t>(INT64_MAX), false, "File length %llu out of range for '%s'",
              static_cast<unsigned long long>(length), entry.GetPath());
    // Works on the path, so it needs no open file and leaves an open one's position alone. Growing
    // the file fills the new part with zero bytes.
    if (RetryOnInterrupt([&] { return truncate(entry.GetPath(), static_cast<off_t>(length)); }) == 0)
        return true;
    FailWith(entry, errno);
    return false;
}

uint64_t LocalFileSystemPosix::Size(FileEntry& entry)
{
    struct stat info;
    // Asks by path and follows symbolic links; a missing file gives 0. For an open file this
    // describes whatever the path names now.
    if (stat(entry.GetPath(), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

// --- Paths ------------------------------------------------------------------------------------

bool LocalFileSystemPosix::CanHandle(const char*)
{
    // Accepts every path, null included, so a chain that contains this handler answers true as
    // well.
    return true;
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path)
{
    // A path starting with '~' is not absolute by this test; ToAbsolutePath expands it.
    return path != nullptr && path[0] == '/';
}

core::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    // Returned unchanged, without tidying ".." or doubled slashes. HandlerChain reads an unchanged
    // answer as "nothing to resolve".
    if (IsAbsolutePath(path))
        return core::string(path);
    if (path[0] == '~')
    {
        // Only the tilde is dropped: with the home folder "/home/u", "~/saves" becomes
        // "/home/u/saves".
        core::string result = GetHomeFolder();
        result.append(path + 1);
        return result;
    }
    // Relative paths start at the engine's current folder, which is kept apart from the working
    // folder of the process.
    return AppendPathName(core::string_ref(GetCurrentDirectory()), core::string_ref(path));
}

core::string LocalFileSystemPosix::GetHomeFolder()
{
    // The fast path without the mutex. The acquire load pairs with the release store below, and
    // the string no longer changes once the flag is set, so reading it unlocked is sound.
    if (m_HomeFolderKnown.load(std::memory_order_acquire))
        return m_HomeFolder;
    Mutex::AutoLock lock(m_HomeFolderMutex);
    // Asked again under the mutex, since another thread may have finished the lookup while this
    // one waited. The mutex already gives the ordering, so a relaxed load is enough.
    if (!m_HomeFolderKnown.load(std::memory_order_relaxed))
    {
        const char* home = getenv("HOME");
        if (home != nullptr && home[0] != '\0')
            m_HomeFolder.assign(home);
        else
        {
            // Without a usable HOME the user's record in the password database decides. The _r
            // variant writes into the local buffer instead of storage shared between threads.
            passwd record;
            passwd* found = nullptr;
            char buffer[4096];
            if (getpwuid_r(getuid(), &record, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
                found->pw_dir != nullptr)
                m_HomeFolder.assign(found->pw_dir);
        }
        // Stored last, because other threads read the string as soon as they see true. It is set
        // even when both lookups found nothing, so an empty result is remembered and not looked up
        // again.
        m_HomeFolderKnown.store(true, std::memory_order_release);
    }
    return m_HomeFolder;
}

void LocalFileSystemPosix::Attach(FileEntry& entry)
{
    entry.SetHandler(this, this);
}

void LocalFileSystemPosix::Detach(FileEntry& entry)
{
    // An entry that goes away while it still holds an open file (a Lock left open, an Open
    // without Close) releases the descriptor instead of leaking it.
    if (DescriptorSlot(entry) != nullptr)
        Close(entry);
}

const char* LocalFileSystemPosix::GetName() const
{
    return "Local";
}

bool LocalFileSystemPosix::GetParentDirectory(FileEntry& entry, core::string& parent)
{
    // Works on a copy, as the separators are converted in place, and on text alone: the path need
    // not exist.
    core::string path(entry.GetPath(), kMemTempAlloc);
    ConvertBackslashes(path);
    // Trailing slashes are dropped first, so "/a/b/" gives "/a", not "/a/b". A bare name such as
    // "b" has no parent and gives false.
    size_t length = path.size();
    while (length > 0 && path.c_str()[length - 1] == '/')
        --length;
    const char* text = path.c_str();
    for (size_t i = length; i > 0; --i)
    {
        if (text[i - 1] == '/')
        {
            parent.assign(text, i - 1);
            return true;
        }
    }
    return false;
}

const char* LocalFileSystemPosix::LastPathComponent(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // Backslashes count only when the path has no slash at all. A path ending in a slash gives an
    // empty string, and one without separators is returned whole.
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

// --- Queries ----------------------------------------------------------------------------------

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat info;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(entry.GetPath(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::QueryAttribute(FileEntry&)
{
    return false;
}

bool LocalFileSystemPosix::IsSymLink(FileEntry& entry)
{
    struct stat info;
    // lstat looks at the link itself; stat would describe its target and never report a link.
    return lstat(entry.GetPath(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool LocalFileSystemPosix::IsReadOnly(FileEntry& entry)
{
    struct stat info;
    // Judges the owner's write bit alone, not whether this process may write: 0444 is read-only,
    // 0644 is not. A path that cannot be examined gives false.
    return lstat(entry.GetPath(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

int64_t LocalFileSystemPosix::GetLastModified(FileEntry& entry)
{
    struct stat info;
    if (stat(entry.GetPath(), &info) != 0)
        return 0;
    return ModificationTicks(info);
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    // Follows symbolic links, so a dangling link does not exist here although Enumerate lists it.
    return access(entry.GetPath(), F_OK) == 0;
}

bool LocalFileSystemPosix::IsAvailable(FileEntry& entry, uint32_t flags)
{
    // Requests with the lowest flag bit set are refused outright; all others come down to Exists.
    if ((flags & 1) != 0)
        return false;
    return Exists(entry);
}

bool LocalFileSystemPosix::GetFileLocation(FileEntry& entry, core::string& physicalPath, uint64_t& offset,
                                           uint64_t& size)
{
    if (!Exists(entry))
        return false;
    physicalPath.assign(entry.GetPath());
    // A local file is its own physical file, so its bytes start at 0 and run for the whole size.
    offset = 0;
    size = entry.GetHandler() != nullptr ? entry.GetHandler()->Size(entry) : Size(entry);
    return true;
}

bool LocalFileSystemPosix::ResolvesRelativePaths(const char*)
{
    return true;
}

bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    struct stat info;
    // A path that cannot be examined, such as a missing one, is not locked.
    if (stat(entry.GetPath(), &info) != 0)
        return false;

    if (S_ISDIR(info.st_mode))
    {
        // A folder is locked when anything in it is. Folders reached through symbolic links
        // are not part of it (and could lead back into it).
        // Local paths stay with this handler: no trip back through the virtual file system.
        FileSystemEntryList contents(kMemTempAlloc);
        uint64_t totalSize = 0;
        // Lists one level only. The depth comes from IsLocked calling itself for each child, which
        // lets the loop leave out linked folders.
        EnumerateFolder(entry.GetPath(), contents, false, totalSize, 0, nullptr);
        for (const FileSystemEntry& item : contents)
        {
            if (item.isDirectory && item.isSymLink)
                continue;
            FileEntry child(item.path, this);
            if (IsLocked(child))
                return true;
        }
        return false;
    }

    // A file that cannot be opened counts as locked.
    FileEntry probe(entry);
    if (!OpenDescriptor(probe, kFileOpenRead, false))
    {
        Close(probe);
        return true;
    }
    const int descriptor = Descriptor(probe);
    // Tries for an exclusive lock without waiting; it fails while another open of the file holds a
    // shared or an exclusive one. flock locks belong to the open file, not the process, so a lock
    // taken through Lock in this same process shows up too.
    const bool locked = RetryOnInterrupt([&] { return flock(descriptor, LOCK_EX | LOCK_NB); }) == -1;
    if (!locked)
        flock(descriptor, LOCK_UN | LOCK_NB);
    Close(probe);
    return locked;
}

// --- Changes ----------------------------------------------------------------------------------

bool LocalFileSystemPosix::SetAttributes(FileEntry&, uint32_t, uint32_t)
{
    // Accepts the request and changes nothing.
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry)
{
    // An existing path answers false without an error in the entry, unlike a creation that fails
    // below.
    if (Exists(entry))
        return false;
    // Exclusive creation: a file that appeared since the test is not truncated.
    const int descriptor =
        RetryOnInterrupt([&] { return open(entry.GetPath(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (descriptor == -1)
    {
        FailWith(entry, errno);
        return false;
    }
    // The descriptor served only to create the file; the entry itself is not opened.
    close(descriptor);
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool LocalFileSystemPosix::CreateDirectory(FileEntry& entry)
{
    // Makes one level only: a missing parent fails, and so does a folder that already exists.
    if (RetryOnInterrupt([&] { return mkdir(entry.GetPath(), 0755); }) == 0)
    {
        entry.SetError(kFileSystemErrorNone);
        return true;
    }
    FailWith(entry, errno);
    return false;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    const char* path = entry.GetPath();
    struct stat info;
    // lstat, so that a link to a folder is seen as a link and takes the unlink route below.
    if (lstat(path, &info) != 0)
    {
        FailWith(entry, errno);
        return false;
    }

    // A symbolic link is removed itself, never what it points at.
    if (S_ISDIR(info.st_mode))
    {
        bool complete = true;
        if (recursive)
        {
            FileSystemEntryList contents(kMemTempAlloc);
            uint64_t total = 0;
            // Lists one level and leaves the depth to the Delete call for each child. Linked
            // folders are thus handed over as links and their targets stay untouched.
            complete = EnumerateFolder(path, contents, false, total, 0, nullptr);
            for (const FileSystemEntry& item : contents)
            {
                FileEntry child(item.path);
                // A child that fails does not stop the loop; as much as possible is removed. Each
                // child is deleted by the handler its own entry carries, not necessarily this one.
                if (child.GetHandler() == nullptr || !child.GetHandler()->Delete(child, true))
                    complete = false;
            }
        }
        // rmdir takes only empty folders, so this is where a non-recursive delete of a filled
        // folder fails, and also a recursive one that left something behind.
        if (RetryOnInterrupt([&] { return rmdir(path); }) != 0)
        {
            FailWith(entry, errno);
            return false;
        }
        // The folder is gone, yet listing it or deleting a child reported a failure, for instance
        // because something else removed that child first. The answer stays false.
        if (!complete)
            entry.SetError(kFileSystemErrorFailed);
        return complete;
    }

    if (RetryOnInterrupt([&] { return unlink(path); }) != 0)
    {
        FailWith(entry, errno);
        return false;
    }
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool LocalFileSystemPosix::GetRealPath(FileEntry& entry, FileEntry& realPath)
{
    // realpath writes up to PATH_MAX bytes into a buffer given to it. It also needs every part of
    // the path to exist.
    char resolved[PATH_MAX];
    if (realpath(entry.GetPath(), resolved) == nullptr)
    {
        FailWith(entry, errno);
        return false;
    }
    return realPath.Set(resolved);
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, FileLockOperation operation)
{
    if (operation == kFileLockRelease)
    {
        // Releasing through an entry with no open file fails, since the lock lives on the
        // descriptor that Lock opened.
        if (DescriptorSlot(entry) == nullptr)
            return false;
        const int descriptor = Descriptor(entry);
        if (RetryOnInterrupt([&] { return flock(descriptor, LOCK_UN | LOCK_NB); }) != 0)
        {
            FailWith(entry, errno);
            return false;
        }
        // Releasing also closes the file, even when it was open before the lock was taken.
        return Close(entry);
    }
    FAIL_IF_V(operation != kFileLockShared && operation != kFileLockExclusive, false,
              "Invalid lock operation %d on '%s'", static_cast<int>(operation), entry.GetPath());

    // An entry that is already open keeps its descriptor. Otherwise the file is opened for reading
    // and writing, which creates it when missing.
    if (Descriptor(entry) == -1 && !OpenDescriptor(entry, kFileOpenReadWrite, true))
    {
        Close(entry);
        return false;
    }
    const int descriptor = Descriptor(entry);
    // The enum shares flock's values, so it can be passed on directly. LOCK_NB makes a conflict
    // fail at once instead of waiting; on success the entry stays open, because closing it would
    // drop the lock.
    if (RetryOnInterrupt([&] { return flock(descriptor, static_cast<int>(operation) | LOCK_NB); }) == 0)
        return true;
    const int error = errno;
    // Close comes before FailWith because it resets the entry's error; the other way round the
    // reason for the failure would be lost. errno was saved above for the same reason.
    Close(entry);
    FailWith(entry, error);
    return false;
}

bool LocalFileSystemPosix::SetReadOnly(FileEntry& entry, bool readOnly)
{
    // The mode of what chmod changes: the file a symbolic link points at.
    struct stat info;
    if (stat(entry.GetPath(), &info) != 0)
    {
        FailWith(entry, errno);
        return false;
    }
    // Read-only takes the write bits from everyone, while writable gives one back to the owner
    // alone: 0664 becomes 0444, and then 0644. The mask 07777 strips the file-type bits that stat
    // reports along with the permissions.
    const mode_t mode =
        readOnly ? (info.st_mode & 07777 & ~static_cast<mode_t>(0222)) : ((info.st_mode & 07777) | S_IWUSR);
    if (chmod(entry.GetPath(), mode) == 0)
        return true;
    FailWith(entry, errno);
    return false;
}

bool LocalFileSystemPosix::Copy(FileEntry& source, FileEntry& target)
{
    const core::string sourcePath = ToAbsolutePath(source.GetPath());
    const core::string targetPath = ToAbsolutePath(target.GetPath());

    // Opening the target truncates it: copying a file onto itself would destroy it.
    struct stat sourceInfo;
    struct stat targetInfo;
    // Comparing device and inode also catches one file under two names, through hard or symbolic
    // links. A target that does not exist yet fails its stat and passes.
    if (stat(sourcePath.c_str(), &sourceInfo) == 0 && stat(targetPath.c_str(), &targetInfo) == 0 &&
        sourceInfo.st_dev == targetInfo.st_dev && sourceInfo.st_ino == targetInfo.st_ino)
    {
        source.SetError(kFileSystemErrorFailed);
        TEVRA_LOG_ERROR("Cannot copy '%s' onto itself ('%s')", sourcePath.c_str(), targetPath.c_str());
        return false;
    }

    // Both ends are local files: they are opened by this handler, not through the virtual file
    // system, and closed on every path out.
    FileEntry input(sourcePath.c_str(), this);
    FileEntry output(targetPath.c_str(), this);
    struct Closer
    {
        LocalFileSystemPosix& handler;
        FileEntry& entry;
        bool open = false;
        ~Closer()
        {
            if (open)
                handler.Close(entry);
        }
    };
    // Declared after both entries, so the closers run before the entries are destroyed. Each acts
    // only once its flag is set by a successful open.
    Closer closeInput{*this, input};
    Closer closeOutput{*this, output};
    closeInput.open = Open(input, kFileOpenRead, 0);
    if (!closeInput.open)
    {
        // The caller sees only its own entries, so errors are carried over from the local ones:
        // read errors to the source, write errors to the target.
        source.SetError(input.GetError());
        return false;
    }
    closeOutput.open = Open(output, kFileOpenWrite, 0);
    if (!closeOutput.open)
    {
        target.SetError(output.GetError());
        return false;
    }

    // Taken once: bytes added to the source during the copy are left out, and a source that
    // shrinks makes Read fail at its end.
    const uint64_t size = Size(input);
    if (size > 0)
    {
        const size_t bufferSize = size < 65536 ? static_cast<size_t>(size) : 65536;
        void* buffer = TEVRA_MALLOC(kMemTempAlloc, bufferSize);
        uint64_t written = 0;
        bool ok = true;
        while (ok && written < size)
        {
            // Copies in blocks of at most 65536 bytes: a file of 100000 bytes goes as 65536 and
            // then 34464. Read may deliver less than asked, so progress counts what was really
            // written.
            const uint64_t want = size - written < bufferSize ? size - written : bufferSize;
            uint64_t got = 0;
            if (!Read(input, want, buffer, &got) || got == 0)
            {
                source.SetError(input.GetError() != kFileSystemErrorNone ? input.GetError() : kFileSystemErrorFailed);
                ok = false;
                break;
            }
            uint64_t put = 0;
            if (!Write(output, got, buffer, &put) || put != got)
            {
                target.SetError(output.GetError() != kFileSystemErrorNone ? output.GetError() : kFileSystemErrorFailed);
                ok = false;
                break;
            }
            written += put;
        }
        // The loop leaves by break, never by return, so the buffer is freed on every route.
        TEVRA_FREE(kMemTempAlloc, buffer);
        if (!ok)
            return false;
    }

    struct stat permissions;
    if (stat(sourcePath.c_str(), &permissions) != 0)
    {
        FailWith(source, errno);
        return false;
    }
    // The target was opened with the default mode, so the source's permission bits are set
    // explicitly. An empty source skips the loop but still gets here.
    if (chmod(targetPath.c_str(), permissions.st_mode & 07777) != 0)
    {
        FailWith(target, errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Move(FileEntry& source, FileEntry& target)
{
    const core::string from = ToAbsolutePath(source.GetPath());
    const core::string to = ToAbsolutePath(target.GetPath());
    // rename replaces an existing target file in one step. It cannot cross file systems; such a
    // move fails, as there is no fallback to copy and delete.
    if (RetryOnInterrupt([&] { return rename(from.c_str(), to.c_str()); }) == 0)
    {
        source.SetError(kFileSystemErrorNone);
        return true;
    }
    FailWith(source, errno);
    return false;
}

bool LocalFileSystemPosix::Touch(FileEntry& entry)
{
    if (RetryOnInterrupt([&] { return utime(entry.GetPath(), nullptr); }) == 0)
        return true;
    FailWith(entry, errno);
    return false;
}

bool LocalFileSystemPosix::SetLastModified(FileEntry& entry, int64_t ticks)
{
    int64_t seconds = 0;
    TicksToSecondsSinceEpoch(ticks, seconds);
    utimbuf times;
    // utime sets both times in one call, so the access time changes along with the modification
    // time.
    times.actime = static_cast<time_t>(seconds);
    times.modtime = static_cast<time_t>(seconds);
    if (RetryOnInterrupt([&] { return utime(entry.GetPath(), &times); }) == 0)
        return true;
    FailWith(entry, errno);
    return false;
}

// --- Enumeration ------------------------------------------------------------------------------

bool LocalFileSystemPosix::Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t& totalSize,
                                     uint32_t flags)
{
    if (EnumerateFolder(entry.GetPath(), list, recursive, totalSize, flags, nullptr))
        return true;
    // The walker leaves its errno in the thread's last error. EIO covers the case that none was
    // recorded, so a failure never looks like success.
    entry.SetError(FileSystemErrorFromErrno(t_LastError != 0 ? t_LastError : EIO));
    return false;
}

// Goes depth first, each folder's record coming before its contents. False means something could
// not be listed; records gathered up to then stay in the list.
bool LocalFileSystemPosix::EnumerateFolder(const char* folder, FileSystemEntryList& list, bool recursive,
                                           uint64_t& totalSize, uint32_t flags, const EnumerateVisit* parent)
{
    DIR* directory = opendir(folder);
    if (directory == nullptr)
    {
        RecordError(errno);
        return false;
    }
    // Links this folder to those above it. The identity is read through the open directory, so it
    // belongs to the folder really being listed.
    EnumerateVisit visit = {0, 0, parent};
    struct stat folderInfo;
    if (fstat(dirfd(directory), &folderInfo) == 0)
    {
        visit.device = folderInfo.st_dev;
        visit.inode = folderInfo.st_ino;
    }

    core::string working(folder, kMemTempAlloc);
    if (working.empty() || working.c_str()[working.size() - 1] != '/')
        working.append("/");
    // Everything after this length is replaced for each item, so one buffer serves the whole
    // folder: "/a" becomes "/a/" with length 3, then "/a/x", "/a/y". A folder that already ends in
    // a slash gets no second one.
    const size_t baseLength = working.size();

    bool result = true;
    for (;;)
    {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* item = readdir(directory);
        if (item == nullptr)
        {
            if (errno != 0)
            {
                RecordError(errno);
                result = false;
            }
            break;
        }
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        const size_t nameLength = strnlen(name, 1024);
        working.resize(baseLength);
        working.append(name, nameLength);
        // Fetched again for each item, since the append may have moved the text.
        const char* fullPath = working.c_str();
        if (working.size() >= static_cast<size_t>(kFileSystemMaxPath))
        {
            TEVRA_LOG_ERROR("Path is too long to list (%zu characters): %.128s...", working.size(), fullPath);
            RecordError(ENAMETOOLONG);
            // Skips just this item: the others are still listed, but the answer is false.
            result = false;
            continue;
        }

        // A dangling symbolic link lists as a file without a date.
        struct stat info;
        const bool known = stat(fullPath, &info) == 0;
        const bool isDirectory = known && S_ISDIR(info.st_mode);
        const bool isHidden = name[0] == '.';

        if (flags != 0)
        {
            // Chooses one flag by kind and visibility: a folder ".git" is tested against 0x04, a
            // file "a.txt" against 0x08. A folder filtered out here is not entered either.
            if (isDirectory ? (flags & (isHidden ? kEnumerateSkipHiddenFolders : kEnumerateSkipVisibleFolders)) != 0
                            : (flags & (isHidden ? kEnumerateSkipHiddenFiles : kEnumerateSkipVisibleFiles)) != 0)
                continue;
            if ((flags & kEnumerateSkipIgnoredNames) != 0 && IsIgnoredFileName(name))
                continue;
            if ((flags & kEnumerateSkipTempFiles) != 0 && !isDirectory && IsTempFileName(name))
                continue;
        }

        if ((flags & kEnumerateOnlyTotalSize) != 0)
        {
            // Only file sizes count. A folder adds nothing itself, but a recursive walk goes on to
            // the cycle test and enters it.
            if (!isDirectory)
            {
                if (known)
                    totalSize += static_cast<uint64_t>(info.st_size);
                continue;
            }
            if (!recursive)
                continue;
        }
        else
        {
            struct stat linkInfo;
            // A second look with lstat is needed because info describes the link's target.
            const bool isSymLink = lstat(fullPath, &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
            FileSystemEntry& record = list.emplace_back();
            record.Set(fullPath, known ? ModificationTicks(info) : 0, isDirectory, isSymLink, isHidden);
            if (!isDirectory || !recursive)
                continue;
        }

        bool cycle = false;
        // Compares with this folder and all above it. If "/a/link" points at "/a", it carries the
        // identity of "/a" and is not entered. Only folders get this far, so info is filled in.
        for (const EnumerateVisit* above = &visit; above != nullptr && !cycle; above = above->parent)
            cycle = above->device == info.st_dev && above->inode == info.st_ino;
        if (cycle)
            continue;
        // Passing this frame's record extends the chain for the cycle test in the nested call.
        if (!EnumerateFolder(fullPath, list, recursive, totalSize, flags, &visit))
        {
            result = false;
            // Breaks instead of returning, so the directory stream below is closed.
            break;
        }
    }
    closedir(directory);
    return result;
}

// --- Application folders ----------------------------------------------------------------------

core::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    // Always empty; GetApplicationPath, GetDataFolder and GetScriptingFolder are derived from this
    // answer.
    return core::string();
}

core::string LocalFileSystemPosix::GetApplicationPath()
{
    return DeleteLastPathNameComponent(core::string_ref(GetApplicationContentsPath()));
}

core::string LocalFileSystemPosix::GetScriptingFolder()
{
    return AppendPathName(core::string_ref(GetDataFolder()), core::string_ref("Managed"));
}

core::string LocalFileSystemPosix::GetDataFolder()
{
    return AppendPathName(core::string_ref(GetApplicationPath()), core::string_ref("Data"));
}

core::string LocalFileSystemPosix::GetApplicationContentsPath2()
{
    return GetApplicationContentsPath();
}

core::string LocalFileSystemPosix::GetTemporaryCachePath()
{
    const core::string persistent = GetPersistentDataPath();
    if (persistent.empty())
        return core::string();
    const core::string caches = AppendPathName(core::string_ref(persistent), core::string_ref("Caches"));
    // The path is returned whether or not the folder could be made.
    MakeFolders(caches, 0755);
    return caches;
}

core::string LocalFileSystemPosix::GetPersistentDataPath()
{
    return GetUserConfigFolder();
}

core::string LocalFileSystemPosix::GetUserConfigFolder()
{
    // Reads HOME directly, not through GetHomeFolder, so neither a folder given to the constructor
    // nor the password database counts here.
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return core::string();
    const core::string folder = AppendPathName(core::string_ref(home), core::string_ref(".config/tevra3d"));
    struct stat info;
    // The message and the creation happen only while the folder is missing. The mode 0700 also
    // goes to parents made on the way.
    if (stat(folder.c_str(), &info) != 0)
    {
        ConsolePrintf("Creating user config folder: %s\n", folder.c_str());
        // The parents (".config" itself) may be missing in a fresh home folder.
        MakeFolders(folder, 0700);
    }
    return folder;
}

core::string LocalFileSystemPosix::ReservedLocalString()
{
    return core::string();
}

core::string LocalFileSystemPosix::GetLastErrorString()
{
    if (t_LastError == 0)
        return core::string();
    char buffer[256];
    // This variant of strerror_r returns the text, which may lie in the buffer or elsewhere. It is
    // copied into the result because the buffer ends with this call.
    const char* text = strerror_r(t_LastError, buffer, sizeof(buffer));
    return core::string(text != nullptr ? text : "");
}

int64_t LocalFileSystemPosix::ReservedLocalValue()
{
    return 0;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t& bytes)
{
    struct statvfs info;
    // A null path skips the system call, so errno says nothing about it and EINVAL is printed
    // instead. On failure bytes is left unchanged.
    if (path == nullptr || RetryOnInterrupt([&] { return statvfs(path, &info); }) != 0)
    {
        ConsolePrintf("statvfs failed with errno=%d; path was %s\n", path == nullptr ? EINVAL : errno,
                      path != nullptr ? path : "");
        return false;
    }
    // f_bavail counts units of f_frsize: 1000 units of 4096 give 4096000 bytes. Both are widened
    // first, so the product cannot wrap in a narrower type.
    bytes = static_cast<uint64_t>(info.f_frsize) * static_cast<uint64_t>(info.f_bavail);
    return true;
}

/*
 * Decides which handler serves a path, and owns the process-wide file system object. Mounted
 * handlers are asked from the newest to the oldest, and the root handler takes what none of them
 * claims. The root starts as the local file system and becomes a chain of local and archive
 * handlers once an archive handler exists. A read-write lock guards the handler list, the root and
 * the archive members, while the current folder is a separate process global. Whenever a handler
 * stops being routed, release listeners are told while it is still alive, so files open through it
 * can be closed.
 */
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include <atomic>
#include <climits>
#include <cstring>
#include <unistd.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/HandlerReleaseListeners.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

namespace
{
// Null before the first creation and again after DestroyVirtualFileSystem.
std::atomic<VirtualFileSystem*> s_VirtualFileSystem{nullptr};
// Read when a file system creates its archive handler. May be null, which means there is no
// archive module.
std::atomic<const ArchiveFileSystemFactory*> s_ArchiveFactory{&kArchiveFileSystemFactory};

// The current folder outlives the file system object: it is a process global.
char s_CurrentFolder[kFileSystemMaxPath] = "";
} // namespace

VirtualFileSystem::VirtualFileSystem(MemLabelId label)
    : m_Label(label),
      m_RootHandler(nullptr),
      m_LocalHandler(nullptr),
      m_ArchiveHandler(nullptr),
      m_MemoryHandler(nullptr),
      m_Chain(nullptr),
      m_ArchiveFactory(nullptr),
      m_MountedHandlers(label),
      m_Lock(nullptr)
{
    m_Lock = TEVRA_NEW(ReadWriteLock, label)();
    m_LocalHandler = TEVRA_NEW(LocalFileSystemiPhone, label)(core::string());
    m_RootHandler = m_LocalHandler;
    // Created and owned here but not mounted: "mem:/" paths go to the root handler until someone
    // mounts it.
    m_MemoryHandler = TEVRA_NEW(MemoryFileSystem, label)("mem:/");
}

// Mounted handlers are only announced, not deleted; they belong to whoever mounted them.
VirtualFileSystem::~VirtualFileSystem()
{
    // Files still open through any handler routed here (cached by the read manager) are closed
    // while every handler is alive: the mounted ones stop being routed, the own ones are freed.
    for (FileSystemHandler* mounted : m_MountedHandlers)
        NotifyHandlerReleased(mounted);
    NotifyHandlerReleased(m_MemoryHandler);
    NotifyHandlerReleased(m_ArchiveHandler);
    NotifyHandlerReleased(m_Chain);
    NotifyHandlerReleased(m_LocalHandler);

    if (m_MemoryHandler != nullptr)
        TEVRA_DELETE(m_MemoryHandler, m_Label);
    // Uses the factory that created the handler, since the global one may have been replaced in
    // the meantime.
    if (m_ArchiveHandler != nullptr && m_ArchiveFactory->destroy != nullptr)
        m_ArchiveFactory->destroy(m_ArchiveHandler, m_Label);
    TEVRA_DELETE(m_Chain, m_Label);
    TEVRA_DELETE(m_LocalHandler, m_Label);
    TEVRA_DELETE(m_Lock, m_Label);
}

FileSystemHandler* VirtualFileSystem::FindHandler(const char* path)
{
    ReadWriteLock::AutoReadLock lock(*m_Lock);
    // The index runs from size down to 1 and is used as i - 1, because an unsigned i >= 0 test
    // would never end the loop. With three handlers the order is 2, 1, 0.
    for (size_t i = m_MountedHandlers.size(); i > 0; --i)
    {
        FileSystemHandler* handler = m_MountedHandlers[i - 1];
        // Called with the read lock held, so CanHandle must not mount or unmount: that would wait
        // for a write lock its own thread is blocking.
        if (handler->CanHandle(path))
            return handler;
    }
    return m_RootHandler;
}

FileSystemHandler* VirtualFileSystem::GetRootHandler()
{
    ReadWriteLock::AutoReadLock lock(*m_Lock);
    return m_RootHandler;
}

// Takes no ownership: the handler must stay alive until it is unmounted or this object is
// destroyed. Duplicates are refused because UnmountHandler removes a single entry, and a second
// one would go on routing to a handler its owner may already have freed.
bool VirtualFileSystem::MountHandler(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    ReadWriteLock::AutoWriteLock lock(*m_Lock);
    for (FileSystemHandler* mounted : m_MountedHandlers)
    {
        if (mounted == handler)
            return false;
    }
    m_MountedHandlers.push_back(handler);
    return true;
}

bool VirtualFileSystem::UnmountHandler(FileSystemHandler* handler)
{
    bool removed = false;
    {
        ReadWriteLock::AutoWriteLock lock(*m_Lock);
        // Stops right after the erase, so the loop does not go on over the shifted list.
        for (size_t i = 0; i < m_MountedHandlers.size() && !removed; ++i)
        {
            if (m_MountedHandlers[i] == handler)
            {
                m_MountedHandlers.erase(m_MountedHandlers.begin() + i);
                removed = true;
            }
        }
    }
    // Outside the routing lock: a listener waits for its cache's reader, which may be routing.
    // From here no new open reaches the handler, and the listeners close what is open through it.
    if (removed)
        NotifyHandlerReleased(handler);
    return removed;
}

void VirtualFileSystem::SetArchiveFileSystemFactory(const ArchiveFileSystemFactory* factory)
{
    // Stores the pointer, not a copy. A file system that already has an archive handler keeps the
    // factory it was made with.
    s_ArchiveFactory.store(factory);
}

bool VirtualFileSystem::InstallPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    FileEntry archive(archivePath);
    // A missing archive is an ordinary case, so it returns without a log line.
    if (archive.GetHandler() == nullptr || !archive.GetHandler()->Exists(archive))
        return false;
    ConsolePrintf("Loading player data from %s\n", archivePath);

    FileSystemHandler* archiveHandler = nullptr;
    const ArchiveFileSystemFactory* factory = nullptr;
    {
        ReadWriteLock::AutoWriteLock lock(*m_Lock);
        const ArchiveFileSystemFactory* available = s_ArchiveFactory.load();
        // Only the first installation creates the handler and the chain. Later ones mount a
        // further archive into the same handler, and their dataFolder is not used.
        if (m_ArchiveHandler == nullptr && available != nullptr && available->create != nullptr)
        {
            m_ArchiveHandler = available->create(m_Label, dataFolder != nullptr ? dataFolder : "");
            if (m_ArchiveHandler != nullptr)
            {
                m_ArchiveFactory = available;
                m_Chain = TEVRA_NEW(HandlerChain, m_Label)();
                m_Chain->Add(m_LocalHandler);
                m_Chain->Add(m_ArchiveHandler);
                m_RootHandler = m_Chain;
            }
        }
        // Copied under the lock so that the mount below can run without it; mountArchive may then
        // route paths itself.
        archiveHandler = m_ArchiveHandler;
        factory = m_ArchiveFactory;
    }

    // The order of the tests matters: factory is null whenever no handler was created, and the
    // first test keeps it from being dereferenced.
    if (archiveHandler == nullptr || factory->mountArchive == nullptr ||
        !factory->mountArchive(archiveHandler, archivePath))
    {
        ConsolePrintf("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}

core::string VirtualFileSystem::ToAbsolutePath(const char* path)
{
    {
        ReadWriteLock::AutoReadLock lock(*m_Lock);
        for (size_t i = m_MountedHandlers.size(); i > 0; --i)
        {
            FileSystemHandler* handler = m_MountedHandlers[i - 1];
            // Each handler is asked both questions before the next older one gets a turn. With one
            // "res:" handler, "res:x" comes back unchanged, while "y" becomes "res:y" if that
            // handler resolves relative paths and otherwise goes to the local handler.
            if (handler->IsAbsolutePath(path))
                return core::string(path != nullptr ? path : "");
            if (handler->ResolvesRelativePaths(path))
                return handler->ToAbsolutePath(path);
        }
    }
    // Needs no lock: the local handler is set in the constructor and stays the same until the
    // destructor.
    return m_LocalHandler->ToAbsolutePath(path);
}

bool VirtualFileSystem::IsAbsolutePath(const char* path)
{
    {
        ReadWriteLock::AutoReadLock lock(*m_Lock);
        for (size_t i = m_MountedHandlers.size(); i > 0; --i)
        {
            if (m_MountedHandlers[i - 1]->IsAbsolutePath(path))
                return true;
        }
    }
    return m_LocalHandler->IsAbsolutePath(path);
}

bool VirtualFileSystem::Enumerate(const char* path, FileSystemEntryList& list, bool recursive, uint32_t flags)
{
    // The path as given: no separator conversion.
    FileEntry entry(path, FindHandler(path != nullptr ? path : ""));
    if (entry.GetHandler() == nullptr)
        return false;
    // The handler's interface asks for a running total; it is not passed on to the caller.
    uint64_t totalSize = 0;
    return entry.GetHandler()->Enumerate(entry, list, recursive, totalSize, flags);
}

// Appends to entries and keeps what is already there; if the enumeration fails, entries is left
// untouched. Each item is turned into an entry from its path alone, so it is routed again and its
// separators are converted.
bool VirtualFileSystem::Enumerate(const char* path, dynamic_array<FileEntry>& entries, bool recursive, uint32_t flags)
{
    FileSystemEntryList list(kMemTempAlloc);
    if (!Enumerate(path, list, recursive, flags))
        return false;
    entries.reserve(entries.size() + list.size());
    for (const FileSystemEntry& item : list)
        entries.emplace_back(item.path);
    return true;
}

core::string VirtualFileSystem::SetCurrentFolder(const char* path)
{
    core::string previous(s_CurrentFolder);
    const char* text = path != nullptr ? path : "";
    const size_t length = strlen(text);
    // The longest path that fits has kFileSystemMaxPath - 1 characters, leaving one byte for the
    // terminator. A longer one is logged and the old folder stays in force.
    FAIL_IF_V(length >= sizeof(s_CurrentFolder), previous, "Current folder is too long (%zu characters): %.128s...",
              length, text);
    // The extra byte is the terminating zero. A null path arrives here as "" and clears the
    // folder.
    memcpy(s_CurrentFolder, text, length + 1);
    return previous;
}

core::string VirtualFileSystem::GetCurrentFolder()
{
    return core::string(s_CurrentFolder);
}

core::string VirtualFileSystem::GetApplicationContentsPath()
{
    return m_LocalHandler->GetApplicationContentsPath();
}

core::string VirtualFileSystem::GetLastErrorString()
{
    return m_LocalHandler->GetLastErrorString();
}

void CreateVirtualFileSystem()
{
    if (s_VirtualFileSystem.load() != nullptr)
        return;
    VirtualFileSystem* created = TEVRA_NEW(VirtualFileSystem, kMemFile)(kMemFile);
    VirtualFileSystem* expected = nullptr;
    // If another thread has published its object since the check above, the exchange fails and the
    // spare one is deleted, so a single object remains.
    if (!s_VirtualFileSystem.compare_exchange_strong(expected, created))
        TEVRA_DELETE(created, kMemFile);
}

void DestroyVirtualFileSystem()
{
    // The pointer is cleared before the destructor runs, so GetVirtualFileSystemIfExists already
    // returns null while the handlers are being released.
    VirtualFileSystem* fileSystem = s_VirtualFileSystem.exchange(nullptr);
    TEVRA_DELETE(fileSystem, kMemFile);
}

// Creates the object on first use. The reference is valid only until DestroyVirtualFileSystem.
VirtualFileSystem& GetVirtualFileSystem()
{
    VirtualFileSystem* fileSystem = s_VirtualFileSystem.load(std::memory_order_acquire);
    if (fileSystem == nullptr)
    {
        CreateVirtualFileSystem();
        fileSystem = s_VirtualFileSystem.load(std::memory_order_acquire);
    }
    return *fileSystem;
}

VirtualFileSystem* GetVirtualFileSystemIfExists()
{
    return s_VirtualFileSystem.load(std::memory_order_acquire);
}

LocalFileSystemHandler& GetLocalFileSystemHandler()
{
    return *GetVirtualFileSystem().GetLocalHandler();
}

core::string GetCurrentDirectory()
{
    // A folder that was set wins over the process's working directory and is returned as stored,
    // even with a trailing slash.
    if (s_CurrentFolder[0] != '\0')
        return core::string(s_CurrentFolder);
    char buffer[kFileSystemMaxPath];
    // getcwd fails, for example, when the path does not fit the buffer; callers then get an empty
    // string.
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
        return core::string();
    return core::string(buffer);
}

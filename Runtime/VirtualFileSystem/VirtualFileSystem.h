#pragma once
// The process-wide file system: decides for each path which handler serves it. Mounted handlers
// are asked first, the last mounted first, each by its CanHandle; every other path goes to the
// root handler: the local file system, or, once the player data archive is installed, a chain
// that asks the archive and then the local file system.
//
// Any thread may route paths. Routing takes the reader/writer lock shared; mounting and the
// archive installation take it exclusively. The lock is not recursive.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

class FileSystemHandler;
class LocalFileSystemHandler;
class HandlerChain;
class ReadWriteLock;

// How the archive file system joins the virtual file system: the archive file system's own
// (kArchiveFileSystemFactory) unless another is set, as tests do.
struct ArchiveFileSystemFactory
{
    // A new archive handler serving the archives mounted into it under mountFolder. Runs while
    // the file system holds its routing lock exclusively: it must not route paths.
    FileSystemHandler* (*create)(MemLabelId label, const char* mountFolder);
    // Destroys and frees a handler made by create.
    void (*destroy)(FileSystemHandler* handler, MemLabelId label);
    // Mounts one archive file into the handler; true on success.
    bool (*mountArchive)(FileSystemHandler* handler, const char* archivePath);
};

class VirtualFileSystem
{
public:
    explicit VirtualFileSystem(MemLabelId label);
    // Closes the files kept open through any of its handlers, mounted or own (see
    // HandlerReleaseListeners.h), then frees its own handlers.
    ~VirtualFileSystem();
    VirtualFileSystem(const VirtualFileSystem&) = delete;
    VirtualFileSystem& operator=(const VirtualFileSystem&) = delete;

    // The handler that serves the path; never null.
    FileSystemHandler* FindHandler(const char* path);
    // Appends the handler to the mounted ones, asked before all mounted earlier. False for null
    // and for a handler already mounted. The caller keeps ownership.
    bool MountHandler(FileSystemHandler* handler);
    // Removes the handler, keeping the order of the others; false when it was not mounted. Before
    // it returns, files kept open through the handler (see HandlerReleaseListeners.h) are closed,
    // so the caller may then destroy the handler.
    bool UnmountHandler(FileSystemHandler* handler);

    // Mounts the player data archive (archivePath, inside dataFolder) and, the first time, makes
    // the root handler a chain of the local and the archive handler. False without a message
    // when the archive file does not exist; false with "Failed to install Player data archive"
    // when it cannot be mounted.
    bool InstallPlayerDataArchive(const char* dataFolder, const char* archivePath);

    // A mounted handler's answer when one finds the path absolute or resolves it; otherwise the
    // local handler's ("~" expands to the home folder, a relative path joins the current folder).
    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    // Lists the folder through the handler that serves the path (the path as given).
    bool Enumerate(const char* path, FileSystemEntryList& list, bool recursive, uint32_t flags = 0);
    // The same, each result as an entry routed from its full path (the core file helpers' form).
    bool Enumerate(const char* path, dynamic_array<FileEntry>& entries, bool recursive, uint32_t flags = 0);

    // An entry for the path as given (the core file helpers' form of FileEntry(path)).
    FileEntry GetEntry(const char* path) { return FileEntry(path); }

    // Stores the current folder and answers the previous one. A path that does not fit the
    // 1040-byte buffer is refused (logged; the folder is unchanged).
    static core::string SetCurrentFolder(const char* path);
    // The current folder as set (empty when none is set).
    static core::string GetCurrentFolder();

    core::string GetApplicationContentsPath();
    core::string GetLastErrorString();

    FileSystemHandler* GetRootHandler();
    LocalFileSystemHandler* GetLocalHandler() const { return m_LocalHandler; }
    FileSystemHandler* GetArchiveHandler() const { return m_ArchiveHandler; }
    FileSystemHandler* GetMemoryHandler() const { return m_MemoryHandler; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    static void SetArchiveFileSystemFactory(const ArchiveFileSystemFactory* factory);

private:
    MemLabelId m_Label;
    FileSystemHandler* m_RootHandler;
    LocalFileSystemHandler* m_LocalHandler;
    FileSystemHandler* m_ArchiveHandler;
    FileSystemHandler* m_MemoryHandler;
    HandlerChain* m_Chain;
    // The factory that made the archive handler, which also destroys it.
    const ArchiveFileSystemFactory* m_ArchiveFactory;
    dynamic_array<FileSystemHandler*> m_MountedHandlers;
    ReadWriteLock* m_Lock;
};

// Creates the singleton (label "File"); called once by the runtime start-up.
void CreateVirtualFileSystem();
// Destroys the singleton; called at shutdown.
void DestroyVirtualFileSystem();
// The singleton. Code that runs before the runtime start-up created it gets one created on
// first use.
VirtualFileSystem& GetVirtualFileSystem();
// Null when no file system exists.
VirtualFileSystem* GetVirtualFileSystemIfExists();

// The folder relative paths are resolved against: the current folder when one is set, else the
// process's working directory.
core::string GetCurrentDirectory();

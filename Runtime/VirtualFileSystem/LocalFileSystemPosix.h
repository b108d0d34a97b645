#pragma once
// The local file system over POSIX calls. An open file keeps a pointer to a separately allocated
// descriptor slot in its entry's handlerData, from Open (even a failed one, holding -1) until
// Close. Calls interrupted by a signal are repeated.
//
// The handler has no lock of its own: open files are independent descriptors, so different
// threads may use different entries at the same time.
#include <atomic>
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    // An empty home folder is looked up on first use ("HOME", else the password database).
    explicit LocalFileSystemPosix(const core::string& homeFolder = core::string());
    ~LocalFileSystemPosix() override;

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* count) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool CanHandle(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Attach(FileEntry& entry) override;
    void Detach(FileEntry& entry) override;
    const char* GetName() const override;
    bool GetParentDirectory(FileEntry& entry, core::string& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool QueryAttribute(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    bool IsReadOnly(FileEntry& entry) override;
    int64_t GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool GetRealPath(FileEntry& entry, FileEntry& realPath) override;
    bool Lock(FileEntry& entry, FileLockOperation operation) override;
    bool SetReadOnly(FileEntry& entry, bool readOnly) override;
    bool Copy(FileEntry& source, FileEntry& target) override;
    bool Move(FileEntry& source, FileEntry& target) override;
    bool IsAvailable(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& physicalPath, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t& totalSize,
                   uint32_t flags) override;
    bool Touch(FileEntry& entry) override;
    bool SetLastModified(FileEntry& entry, int64_t ticks) override;
    bool Exists(FileEntry& entry) override;
    bool ResolvesRelativePaths(const char* path) override;

    // Empty: nothing fills it on this platform.
    core::string GetApplicationContentsPath() override;
    core::string GetApplicationPath() override;
    core::string GetScriptingFolder() override;
    core::string GetDataFolder() override;
    core::string GetApplicationContentsPath2() override;
    // GetPersistentDataPath joined with "Caches", created; empty without a persistent path.
    core::string GetTemporaryCachePath() override;
    // GetUserConfigFolder.
    core::string GetPersistentDataPath() override;
    core::string GetUserConfigFolder() override;
    core::string ReservedLocalString() override;
    core::string GetLastErrorString() override;
    int64_t ReservedLocalValue() override;
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) override;

    // The home folder "~" expands to; filled once, the same for every thread.
    core::string GetHomeFolder();

    // Records errno as the calling thread's last local failure (see GetLastErrorString).
    static void RecordError(int error);

private:
    struct EnumerateVisit;
    bool EnumerateFolder(const char* folder, FileSystemEntryList& list, bool recursive, uint64_t& totalSize,
                         uint32_t flags, const EnumerateVisit* parent);
    bool OpenDescriptor(FileEntry& entry, FileOpenMode mode, bool logFailure);
    // Moves the system's file position to where a positioned read left the file position.
    bool SyncPosition(FileEntry& entry);

    core::string m_HomeFolder;
    std::atomic<bool> m_HomeFolderKnown;
    Mutex m_HomeFolderMutex;
};

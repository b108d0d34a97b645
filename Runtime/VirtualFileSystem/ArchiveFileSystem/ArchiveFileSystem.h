#pragma once
// The read-only handler that serves the files packed in mounted archives. Each archive is read
// by its own ArchiveStorageReader; its nodes appear under the handler's mount folder (and under
// the folder of the archive file itself) at the archive's mount prefix followed by the node's
// path. An archive mounted later takes over keys an earlier one listed.
//
// m_Mutex guards the tables; reading an open file takes no handler lock (the reader guards its
// file and cache), so files of one archive can be read from several threads at once.
#include <cstdint>
#include <map>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileLabelAllocator.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class ArchiveStorageReader;
struct ArchiveNode;
struct ArchiveFileSystemFactory;

class ArchiveFileSystem : public FileSystemHandler
{
public:
    // The folder is stored without one trailing '/'.
    ArchiveFileSystem(MemLabelId label, const char* mountFolder);
    ~ArchiveFileSystem() override;

    // Reads the archive and adds its files under the prefix (none for null). False, with the
    // reader's messages, when the archive cannot be read; false without a message when the
    // path is already mounted.
    bool MountArchive(const char* archivePath, const char* mountPrefix);
    // The part of a path that keys the archives' files: behind the mount folder or a mounted
    // archive's folder, without one leading '/'.
    const char* GetPathInArchive(const char* path);
    // The reader and node that serve the entry's path; both null when none does.
    std::pair<ArchiveStorageReader*, const ArchiveNode*> FindNode(const FileEntry& entry);

    const core::string& GetMountFolder() const { return m_MountFolder; }
    // The readers in mounting order (for tools that inspect them).
    dynamic_array<ArchiveStorageReader*> GetArchives();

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

    // Paths under the mount folder or a mounted archive's folder (an empty folder claims none).
    bool CanHandle(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Attach(FileEntry& entry) override;
    void Detach(FileEntry& entry) override;
    const char* GetName() const override { return "Archive"; }
    bool GetParentDirectory(FileEntry& entry, core::string& parent) override;
    // The whole path, unchanged.
    const char* LastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileEntry& entry) override;
    bool QueryAttribute(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    int64_t GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool GetRealPath(FileEntry& entry, FileEntry& realPath) override;
    bool Lock(FileEntry& entry, FileLockOperation operation) override;
    bool Copy(FileEntry& source, FileEntry& target) override;
    bool IsAvailable(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& physicalPath, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t& totalSize,
                   uint32_t flags) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

private:
    struct ArchivePathHash
    {
        uint32_t operator()(const core::string& path) const;
    };
    struct KeyLess
    {
        bool operator()(const core::string& a, const core::string& b) const;
    };
    typedef std::pair<ArchiveStorageReader*, const ArchiveNode*> FileRecord;
    typedef std::map<core::string, FileRecord, KeyLess, FileLabelAllocator<std::pair<const core::string, FileRecord>>>
        FileMap;

    // The key of a path, copied; with the mutex held.
    core::string KeyOf(const char* path);
    bool BeginsWithFolder(const char* path, const core::string& folder) const;

    MemLabelId m_Label;
    core::string m_MountFolder;
    dynamic_array<ArchiveStorageReader*> m_Archives;
    core::hash_map<core::string, ArchiveStorageReader*, ArchivePathHash> m_ArchivesByPath;
    Mutex m_Mutex;
    FileMap m_Files;
};

// The archive file system as the virtual file system creates it for the player data archive:
// the factory it uses unless another is set.
extern const ArchiveFileSystemFactory kArchiveFileSystemFactory;

#pragma once
// Several handlers that look like one. Questions go to the handlers from the last added to the
// first; the first that answers wins (see each operation). Enumeration asks all of them into the
// same list. The chain does not own its handlers and never holds an open file: an Open that
// succeeds re-binds the entry to the handler that opened it.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();
    ~HandlerChain() override;

    // Appends the handler; it is asked before those added earlier.
    void Add(FileSystemHandler* handler);
    size_t GetHandlerCount() const { return m_Handlers.size(); }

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
    int64_t GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool ReservedQuery(FileEntry& entry, uint32_t argument) override;
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool GetRealPath(FileEntry& entry, FileEntry& realPath) override;
    bool Lock(FileEntry& entry, FileLockOperation operation) override;
    bool Copy(FileEntry& source, FileEntry& target) override;
    bool Move(FileEntry& source, FileEntry& target) override;
    FileSystemReservedValue ReservedValue(FileEntry& entry) override;
    bool IsAvailable(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& physicalPath, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t& totalSize,
                   uint32_t flags) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;
    bool ResolvesRelativePaths(const char* path) override;

private:
    // The first handler, newest first, whose Exists is true; null when none.
    FileSystemHandler* FindExisting(FileEntry& entry);

    dynamic_array<FileSystemHandler*> m_Handlers;
};

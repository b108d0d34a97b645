#pragma once
// One open file: a copy of an entry opened through its accessor handler, with the usual read,
// write, seek and close calls. Constructed closed; the destructor closes.
//
// After Open the accessor counts as open even when the handler's Open failed, so the following
// Close (or the destructor) reaches the handler and releases what the failed open left.
#include <cstdint>
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Closes what was open, copies the entry and opens it; true on success.
    bool Open(const FileEntry& entry, FileOpenMode mode, uint32_t flags = 0);
    // The same on the entry the virtual file system routes the path to.
    bool Open(const char* path, FileOpenMode mode, uint32_t flags = 0);
    // True when nothing was open; otherwise the handler's answer.
    bool Close();
    bool IsOpen() const { return m_IsOpen; }

    bool Read(uint64_t size, void* buffer, uint64_t* count);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count);
    bool Write(uint64_t size, const void* data, uint64_t* count);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count);
    bool Seek(int64_t offset, FileOrigin origin);
    uint64_t Position();
    bool SetLength(uint64_t length);
    uint64_t Size();
    // The core file helpers' name of Position.
    uint64_t GetPosition() { return Position(); }

    const FileEntry& GetEntry() const { return m_Entry; }
    FileEntry& GetEntry() { return m_Entry; }
    FileSystemError GetError() const { return m_Entry.GetError(); }

private:
    friend class FileEntry;
    FileEntry m_Entry;
    bool m_IsOpen;
};

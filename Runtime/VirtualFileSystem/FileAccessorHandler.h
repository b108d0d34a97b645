#pragma once
// The operations on an open file. Every operation takes the entry first; true means success, and
// a failure leaves a FileSystemError in the entry. Counts are optional (may be null).
#include <cstdint>
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileEntry;

class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    virtual ~FileAccessorHandler();
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;

    // On success the entry's handler and accessor point at the handler that opened it and its
    // handlerData holds the open state.
    virtual bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) = 0;
    // At the current position.
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count) = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* count) = 0;
    // Harmless on an entry that is already closed.
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Position(FileEntry& entry) = 0;
    virtual bool SetLength(FileEntry& entry, uint64_t length) = 0;
    // 0 when the size cannot be read.
    virtual uint64_t Size(FileEntry& entry) = 0;
};

// The answer of a read or write that could not start (no open file, no handler): sets the
// optional count to 0 and answers false.
bool NothingTransferred(uint64_t* count);

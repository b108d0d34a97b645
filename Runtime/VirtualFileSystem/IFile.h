#pragma once
// A stand-alone open file (a file in memory, a file inside an archive). IFileAdapter serves one
// as an open file of the virtual file system.
#include <cstdint>
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class IFile
{
public:
    IFile() = default;
    virtual ~IFile();
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    // True when the object is usable.
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* count) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* count) = 0;
    virtual bool Seek(int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Position() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    // True for a file whose bytes live in memory.
    virtual bool IsMemoryFile() { return false; }
};

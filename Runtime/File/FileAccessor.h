#pragma once
// One open file of a handler, read and written at the accessor's own position or at an explicit
// one. Constructed closed; the destructor closes.
#include <cstdint>
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileSystemTypes.h"

class FileAccessor
{
public:
    FileAccessor() = default;
    ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Copies the entry, resets the position and opens the file; true on success.
    bool Open(const FileEntry& entry, FileOpenMode mode, uint32_t flags);
    // True when the close succeeded or nothing was open.
    bool Close();
    bool IsOpen() const { return m_File >= 0; }

    // Reads up to size bytes at the accessor's position and advances it by the count read.
    // True unless the system call failed; count 0 at the end of the file.
    bool Read(uint64_t size, void* buffer, uint64_t* count);
    // Reads up to size bytes at position; the accessor's position is not changed.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count);
    bool Write(uint64_t size, const void* buffer, uint64_t* count);

    bool Seek(int64_t offset, FileOrigin origin);
    uint64_t GetPosition() const { return m_Position; }
    uint64_t Size() const;

    const FileEntry& GetEntry() const { return m_Entry; }

private:
    FileEntry m_Entry;
    int m_File = -1;
    uint64_t m_Position = 0;
};

#pragma once
// An open file over memory data: the memory file system's open files, and a way to serve bytes
// already in memory (an archive's decompressed directory, for one) as an ordinary open file.
//
//   FileEntry entry = CreateMemoryFileEntry(kMemTempAlloc, kFileOpenRead, bytes, size, false);
//   FileAccessor accessor;
//   accessor.Open(entry, kFileOpenRead);   // reads the bytes in place; closing frees the file
//
// One thread at a time uses an open file; the data it refers to may be shared (see
// MemoryFileData).
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/IFile.h"

class MemoryFileData;

class MemoryFile : public IFile
{
public:
    // Takes one reference to data; with null data the file gets new empty block data of its
    // own (label, blocks of 8192 bytes).
    MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode);
    ~MemoryFile() override;

    // True while the file has data.
    bool Open() override;
    // Releases the data; true.
    bool Close() override;
    // Modes read and read-write only. Moves the position past what was read. Reading nothing
    // succeeds only at or before the end (reading at the end gives 0 bytes and true).
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(uint64_t size, void* buffer, uint64_t* count) override;
    // Not in mode read. Moves the position past what was written. False when fewer bytes than
    // asked for could be written (the count tells how many were).
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count) override;
    bool Write(uint64_t size, const void* data, uint64_t* count) override;
    // kFileOriginBegin: offset; kFileOriginCurrent: position + offset; kFileOriginEnd: size -
    // offset (the offset counts back from the end). A target before 0 or past the end fails.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    // Not in mode read; the position stays.
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;
    bool IsMemoryFile() override { return true; }

    MemoryFileData* GetData() const { return m_Data; }
    FileOpenMode GetMode() const { return m_Mode; }

private:
    MemoryFileData* m_Data;
    FileOpenMode m_Mode;
    uint64_t m_Position;
};

// An entry (without handler) that reads and writes the given bytes through a MemoryFile; the
// bytes are not copied. With takeOwnership they are freed with label when the file goes;
// otherwise they must outlive the open entry and are never reallocated (writes past them fail).
// Open the entry with a FileAccessor; closing it frees the file and its adapter.
FileEntry CreateMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* bytes, uint64_t size, bool takeOwnership);

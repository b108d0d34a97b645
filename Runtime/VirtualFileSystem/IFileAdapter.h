#pragma once
// Serves one stand-alone IFile as an open file. The adapter lives as long as the entry it was
// created for is open: its Close releases the file (when it owns it) and then the adapter.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

class IFile;

class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(MemLabelId label, IFile* file, bool ownsFile);
    ~IFileAdapter() override;

    // Opens the file; on success the entry's handlerData is the file.
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* count) override;
    // Closes and frees an owned file, then frees the adapter and clears the entry's accessor and
    // handlerData. The entry must not use the adapter afterwards.
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

private:
    IFile* m_File;
    MemLabelId m_Label;
    int32_t m_OwnsFile;
};

// An entry without a handler whose accessor is a new adapter (allocated with label) over file.
// Open it with a FileAccessor; closing releases the adapter and, with ownsFile, the file
// (destroyed and freed with label).
FileEntry CreateEntryForFile(MemLabelId label, IFile* file, bool ownsFile);

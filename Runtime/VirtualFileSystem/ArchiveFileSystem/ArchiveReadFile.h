#pragma once
// A file inside a mounted archive: its byte range of the archive's uncompressed data, read
// through the archive's reader. Holds a reference to the reader and one open count of the
// archive file while open. One thread at a time uses a file (its position is not guarded);
// several files of one archive may be read on several threads.
#include <cstdint>
#include "Runtime/VirtualFileSystem/IFile.h"

class ArchiveStorageReader;
struct ArchiveNode;

class ArchiveReadFile : public IFile
{
public:
    // Takes over one reference and one acquisition of the reader's file.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    bool Open() override { return m_Reader != nullptr; }
    // Releases the archive file and the reader; true.
    bool Close() override;
    // From a position beyond the file's size: count 0, false. Reads up to the file's end.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(uint64_t size, void* buffer, uint64_t* count) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count) override;
    bool Write(uint64_t size, const void* data, uint64_t* count) override;
    // Targets at or beyond the size are refused; kFileOriginEnd counts back from the size.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveNode* m_Node;
    uint64_t m_Position;
};

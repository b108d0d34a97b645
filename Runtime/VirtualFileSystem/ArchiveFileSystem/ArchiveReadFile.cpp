/*
 * Turns positions within one archived file into positions in the archive's uncompressed data and
 * has the shared reader fetch the bytes. Read goes through ReadAt at the stored position, and
 * ReadAt moves that position, so both work on one cursor. Writing and resizing are refused.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include <algorithm>
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        // The acquisition goes back before the reference, because Release may end the reader's
        // life. The cleared pointer keeps a second Close, such as the destructor's, from giving
        // back either one twice.
        m_Reader->ReleaseFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    const uint64_t fileSize = Size();
    if (m_Reader == nullptr || position > fileSize)
        return NothingTransferred(count);
    // Cuts the request at the file's end: 50 bytes at position 80 of a 100-byte file become 20.
    // The check above keeps the subtraction from wrapping.
    const uint64_t wanted = std::min(size, fileSize - position);
    uint64_t read = 0;
    bool succeeded = true;
    if (wanted > 0)
        succeeded = m_Reader->ReadRange(uint64_t(m_Node->offset) + position, wanted, buffer, &read);
    m_Position = succeeded ? position + read : position;
    if (count != nullptr)
        *count = read;
    return succeeded;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* count)
{
    return ReadAt(m_Position, size, buffer, count);
}

bool ArchiveReadFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t* count)
{
    return NothingTransferred(count);
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t* count)
{
    return NothingTransferred(count);
}

bool ArchiveReadFile::Seek(int64_t offset, FileOrigin origin)
{
    const int64_t size = static_cast<int64_t>(Size());
    int64_t target;
    switch (origin)
    {
        case kFileOriginBegin: target = offset; break;
        case kFileOriginCurrent: target = static_cast<int64_t>(m_Position) + offset; break;
        // In a 100-byte file an offset of 10 gives 90, while 0 gives 100 and is refused below.
        case kFileOriginEnd: target = size - offset; break;
        default: return false;
    }
    if (target < 0 || target >= size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

bool ArchiveReadFile::SetLength(uint64_t)
{
    return false;
}

uint64_t ArchiveReadFile::Size()
{
    return m_Node != nullptr ? static_cast<uint64_t>(m_Node->size) : 0;
}

/*
 * Presents memory data as an open file by adding a mode, a position and one counted reference,
 * while the bytes stay in MemoryFileData. Read and Write hand the current position to ReadAt and
 * WriteAt, which check the mode, call the data and move the position. Close gives up the reference
 * for good, and reads, writes and seeks fail from then on.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystemFile.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystemData.h"

MemoryFile::MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode)
    : m_Data(data), m_Mode(mode), m_Position(0)
{
    // Data passed in gains a reference; data created here starts with a count of 1, which becomes
    // the file's own. Close thus releases exactly one in both cases.
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data =
            TEVRA_NEW(MultiBlocksMemoryFileData, label)(label, label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Open()
{
    return m_Data != nullptr;
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
        m_Data->Release();
    // Cleared so that the destructor's Close does not release a second time.
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    if (m_Data == nullptr || (m_Mode != kFileOpenRead && m_Mode != kFileOpenReadWrite))
        return NothingTransferred(count);
    if (size != 0 && buffer == nullptr)
        return NothingTransferred(count);
    const uint64_t got = m_Data->Read(position, size, buffer);
    if (count != nullptr)
        *count = got;
    if (got > 0)
    {
        m_Position = position + got;
        return true;
    }
    // With 100 bytes of data, an empty read at position 100 gives true and at 101 false;
    // m_Position stays.
    return position <= m_Data->Size();
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* count)
{
    return ReadAt(m_Position, size, buffer, count);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return NothingTransferred(count);
    if (size != 0 && data == nullptr)
        return NothingTransferred(count);
    const uint64_t written = m_Data->Write(position, size, data);
    // The position follows what was stored: 64 bytes at position 80 of 100 lent bytes store 20,
    // leave the position at 100 and return false.
    m_Position = position + written;
    if (count != nullptr)
        *count = written;
    // A write the data could take only in part (lent memory, size limit) is a failure.
    return written == size;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* count)
{
    return WriteAt(m_Position, size, data, count);
}

bool MemoryFile::Seek(int64_t offset, FileOrigin origin)
{
    if (m_Data == nullptr)
        return false;
    const uint64_t size = m_Data->Size();
    // Computed without overflow: every candidate lies in [0, size] or is refused.
    uint64_t target;
    switch (origin)
    {
        case kFileOriginBegin:
            if (offset < 0)
                return false;
            target = static_cast<uint64_t>(offset);
            break;
        case kFileOriginCurrent:
            if (offset < 0)
            {
                // Negating INT64_MIN would overflow, so its magnitude is built in unsigned
                // arithmetic.
                const uint64_t back =
                    offset == INT64_MIN ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(-offset);
                if (back > m_Position)
                    return false;
                target = m_Position - back;
            }
            else
            {
                // Subtracting from size avoids overflow in the sum. With size 100 and position 90,
                // offset 20 is refused because 90 > 80.
                if (static_cast<uint64_t>(offset) > size || m_Position > size - static_cast<uint64_t>(offset))
                    return false;
                target = m_Position + static_cast<uint64_t>(offset);
            }
            break;
        case kFileOriginEnd:
            if (offset < 0 || static_cast<uint64_t>(offset) > size)
                return false;
            target = size - static_cast<uint64_t>(offset);
            break;
        default: return false;
    }
    // Steps back need this too, because SetLength can leave m_Position past the end: from position
    // 100 with 10 bytes left, offset -20 gives 80 and is refused.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    return m_Data->SetLength(length);
}

uint64_t MemoryFile::Size()
{
    return m_Data != nullptr ? m_Data->Size() : 0;
}

FileEntry CreateMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* bytes, uint64_t size, bool takeOwnership)
{
    SingleBlockMemoryFileData* data = TEVRA_NEW(SingleBlockMemoryFileData, label)(label, bytes, size, takeOwnership);
    // The file must take its reference before the Release below: the count goes 1, 2, 1. Releasing
    // first would destroy the data.
    MemoryFile* file = TEVRA_NEW(MemoryFile, label)(label, data, mode);
    data->Release(); // the file holds the only reference now
    return CreateEntryForFile(label, file, true);
}

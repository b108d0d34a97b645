/*
 * Presents a byte range of a file as if it were a whole file starting at 0. Init opens the file
 * and fixes the range, after which Read continues from the current position and ReadAt takes an
 * explicit one. Without an open file, reads and positions give 0 and Seek gives false.
 */
#include "Modules/Video/Public/Base/VideoDataProvider.h"

#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"

VideoDataFileProvider::VideoDataFileProvider() = default;

VideoDataFileProvider::~VideoDataFileProvider()
{
    CloseFile();
}

void VideoDataFileProvider::CloseFile()
{
    if (m_File == nullptr)
        return;
    // A failed close is logged by the file layer.
    m_File->Close();
    TEVRA_DELETE(m_File, kMemVideo);
    m_File = nullptr;
}

bool VideoDataFileProvider::Init(const core::string& path, uint64_t offset, uint64_t size)
{
    CloseFile();
    m_Size = 0;
    m_File = TEVRA_NEW(File, kMemVideo)();
    if (!m_File->Open(path, kFileOpenRead, File::kOpenFlagsNone))
    {
        TEVRA_DELETE(m_File, kMemVideo);
        m_File = nullptr;
        return false;
    }
    const uint64_t length = m_File->GetFileLength();
    offset = std::min(offset, length);
    const uint64_t remaining = length - offset;
    // A size of 0 wraps to the largest value and so means the rest of the file. With 60 bytes
    // remaining, 0 gives 60, 50 gives 50 and 61 gives 60.
    m_Size = size - 1 < remaining ? size : remaining;
    m_Offset = offset;
    m_Path = path;
    // Needs m_Size and m_Offset, since Seek clamps to one and adds the other.
    Seek(0);
    return true;
}

uint64_t VideoDataFileProvider::Read(uint64_t size, void* buffer)
{
    if (m_File == nullptr)
        return 0;
    const uint64_t position = GetPosition();
    // The comparison keeps the unsigned subtraction from wrapping when the position is past the
    // range.
    const uint64_t available = position < m_Size ? m_Size - position : 0;
    const uint64_t count = std::min(available, size);
    if (count == 0)
        return 0;
    return m_File->Read(buffer, static_cast<size_t>(count));
}

uint64_t VideoDataFileProvider::ReadAt(uint64_t position, uint64_t size, void* buffer)
{
    if (m_File == nullptr || position >= m_Size)
        return 0;
    const uint64_t count = std::min(m_Size - position, size);
    uint64_t done = 0;
    // Repeats after short reads until the count is reached. A read of 0 bytes ends the loop, and
    // the partial total is returned.
    while (done < count)
    {
        const size_t got = m_File->Read(m_Offset + position + done, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    if (m_File == nullptr)
        return false;
    // Seeking past the end lands exactly on it, where Read returns 0.
    position = std::min(position, m_Size);
    return m_File->Seek(static_cast<int64_t>(m_Offset + position), kFileOriginBegin);
}

uint64_t VideoDataFileProvider::GetPosition() const
{
    if (m_File == nullptr)
        return 0;
    return m_File->GetPosition() - m_Offset;
}

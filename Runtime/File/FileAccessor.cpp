/*
 * Wraps one POSIX descriptor, obtained from the entry's handler, together with a position kept in
 * m_Position rather than in the kernel. ReadAt and Write use pread and pwrite with explicit
 * offsets; Read is ReadAt at m_Position followed by an advance. A negative m_File means closed,
 * and the operations test it first. System errors from reading, writing and closing go to
 * LocalFileSystemHandler::RecordError.
 */
#include "Runtime/File/FileAccessor.h"
#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/File/LocalFileSystemHandler.h"

FileAccessor::~FileAccessor()
{
    Close();
}

bool FileAccessor::Open(const FileEntry& entry, FileOpenMode mode, uint32_t)
{
    Close();
    m_Entry = entry;
    m_Position = 0;
    if (entry.GetHandler() == nullptr)
        return false;
    m_File = entry.GetHandler()->Open(entry.GetPath(), mode);
    // Append mode starts at the current end, so a 100-byte file opens with position 100; the other
    // modes start at 0.
    if (m_File >= 0 && mode == kFileOpenAppend)
        m_Position = Size();
    return m_File >= 0;
}

bool FileAccessor::Close()
{
    if (m_File < 0)
        return true;
    const int fd = m_File;
    // Cleared before close(), so a later Close, such as the destructor's, finds nothing to do and
    // returns true.
    m_File = -1;
    // The descriptor is released even when close reports an error; retrying could close a
    // descriptor another thread has been given meanwhile.
    if (close(fd) != 0)
    {
        LocalFileSystemHandler::RecordError(errno);
        return false;
    }
    return true;
}

// Issues a single successful pread, which may deliver fewer bytes than asked; callers that need
// them all must loop. True with a count of 0 for a nonzero size means the end of the file.
// m_Position is left alone.
bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    if (count != nullptr)
        *count = 0;
    if (m_File < 0 || (buffer == nullptr && size != 0))
        return false;
    if (size == 0)
        return true;
    ssize_t got;
    do
    {
        got = pread(m_File, buffer, static_cast<size_t>(size), static_cast<off_t>(position));
    }
    while (got < 0 && errno == EINTR);
    if (got < 0)
    {
        LocalFileSystemHandler::RecordError(errno);
        return false;
    }
    if (count != nullptr)
        *count = static_cast<uint64_t>(got);
    return true;
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* count)
{
    uint64_t got = 0;
    const bool ok = ReadAt(m_Position, size, buffer, &got);
    // got is 0 after a failed read, so the position moves only past bytes that arrived.
    m_Position += got;
    if (count != nullptr)
        *count = got;
    return ok;
}

bool FileAccessor::Write(uint64_t size, const void* buffer, uint64_t* count)
{
    if (count != nullptr)
        *count = 0;
    if (m_File < 0 || (buffer == nullptr && size != 0))
        return false;
    uint64_t written = 0;
    // pwrite may accept only part of the data: with 10 bytes at position 50 and 6 accepted, the
    // next call writes the last 4 at 56.
    while (written < size)
    {
        const ssize_t put = pwrite(m_File, static_cast<const uint8_t*>(buffer) + written, static_cast<size_t>(size - written),
                                   static_cast<off_t>(m_Position + written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
        {
            LocalFileSystemHandler::RecordError(errno);
            break;
        }
        written += static_cast<uint64_t>(put);
    }
    // Advances past what was written even when the loop stopped early, so the position matches the
    // count reported.
    m_Position += written;
    if (count != nullptr)
        *count = written;
    return written == size;
}

bool FileAccessor::Seek(int64_t offset, FileOrigin origin)
{
    if (m_File < 0)
        return false;
    int64_t base;
    switch (origin)
    {
        case kFileOriginBegin: base = 0; break;
        case kFileOriginCurrent: base = static_cast<int64_t>(m_Position); break;
        case kFileOriginEnd: base = static_cast<int64_t>(Size()); break;
        default: return false;
    }
    // Tested before adding, because signed overflow is undefined. With base 100, offset -100 gives
    // 0 and -101 is refused. There is no upper check against the file size, so a position past the
    // end is accepted.
    if ((offset < 0 && base < -offset) || (offset > 0 && base > INT64_MAX - offset))
        return false;
    m_Position = static_cast<uint64_t>(base + offset);
    return true;
}

// Asks the open descriptor rather than the path, so the answer stays with this file even if the
// path is renamed.
uint64_t FileAccessor::Size() const
{
    struct stat info;
    if (m_File < 0 || fstat(m_File, &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

/*
 * Copies bytes out of a source's numbered blocks, holding at most one block locked, and confines
 * reads to a range of the stream. InitReadSlow sets the range and cursor, ReadSlow walks block by
 * block, and ReadLargeSlow hands whole blocks to the source's DirectRead. CheckPosition guards
 * each of them: the first violation is logged and sets m_OutOfBounds, which refuses further
 * requests until the next initialisation. SyncWindow is called after changes to the cursor, the
 * block view or the error state.
 */
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CacheReaderBase.h"

CachedReader::~CachedReader()
{
    End();
}

void CachedReader::InitRead(CacheReaderBase& cache)
{
    InitRead(cache, 0, cache.GetStreamLength());
}

void CachedReader::InitReadSlow(CacheReaderBase& cache, uint64_t position, uint64_t size)
{
    // A block left locked by the previous reading is reused when the same source is read again
    // inside it: with 256-byte blocks and block 2 locked, position 600 keeps it. The test for a
    // zero block size must come before the division.
    const bool keepBlock = m_BlockIndex >= 0 && m_Cache == &cache && m_BlockSize == cache.GetCacheSize() &&
                           m_BlockSize != 0 && position / m_BlockSize == static_cast<uint64_t>(m_BlockIndex);
    // End unlocks through m_Cache, so it has to run before m_Cache is replaced.
    if (!keepBlock)
        End();
    m_Cache = &cache;
    m_BlockSize = cache.GetCacheSize();
    m_StreamLength = cache.GetStreamLength();
    m_RangeStart = position;
    // Saturates instead of wrapping: position 100 with size UINT64_MAX would otherwise end at 99.
    m_RangeEnd = size > UINT64_MAX - position ? UINT64_MAX : position + size;
    m_OutOfBounds = false;
    m_Position = position;
    // Only the clipped view is reset; m_LockedStart and m_LockedLength still describe a kept
    // block, and ClipLockedBlock rebuilds the view from them for the new range.
    m_BlockData = nullptr;
    m_BlockBegin = 0;
    m_BlockLength = 0;
    if (m_BlockSize == 0 || (m_BlockSize & 3) != 0)
    {
        TEVRA_LOG_ERROR("Stream \"%s\" has blocks of %llu bytes: not a multiple of 4", cache.GetPathName(),
                        static_cast<unsigned long long>(m_BlockSize));
        End();
        MarkOutOfBounds();
        return;
    }
    if (CheckPosition(position, 0) && m_BlockIndex >= 0)
        ClipLockedBlock();
    SyncWindow();
}

void CachedReader::End()
{
    // Without a lock there is nothing to undo, so repeated calls do nothing and m_Cache may still
    // be null.
    if (m_BlockIndex < 0)
        return;
    m_Cache->UnlockCacheBlock(static_cast<size_t>(m_BlockIndex));
    m_BlockIndex = -1;
    m_LockedBegin = 0;
    m_BlockData = nullptr;
    m_BlockBegin = 0;
    m_BlockLength = 0;
    m_LockedStart = nullptr;
    m_LockedLength = 0;
    SyncWindow();
}

void CachedReader::MarkOutOfBounds()
{
    m_OutOfBounds = true;
    SyncWindow();
}

bool CachedReader::CheckPosition(uint64_t position, uint64_t size)
{
    if (m_OutOfBounds)
        return false;
    // Tested by subtraction so that position + size cannot wrap. In a stream of 100 bytes, 20
    // bytes at 90 fail because 90 > 80; testing the size first keeps the subtraction from going
    // below 0.
    const bool beyondStream = size > m_StreamLength || position > m_StreamLength - size;
    const bool beyondRange = size > m_RangeEnd || position > m_RangeEnd - size;
    if (!beyondStream && !beyondRange && position >= m_RangeStart)
        return true;
    TEVRA_LOG_ERROR("The file '%s' is corrupted! Remove it and launch tevra again!\n[Position out of bounds!]",
                    m_Cache != nullptr ? m_Cache->GetPathName() : "");
    MarkOutOfBounds();
    return false;
}

bool CachedReader::Refuse(void* data, size_t size)
{
    // Clears the whole request, including parts already copied, so a caller never sees half a
    // value. A null destination means the bytes were only being skipped.
    if (data != nullptr && size != 0)
        memset(data, 0, size);
    return false;
}

bool CachedReader::LockBlockAt(uint64_t position)
{
    const uint64_t block = position / m_BlockSize;
    if (m_BlockIndex >= 0 && static_cast<uint64_t>(m_BlockIndex) == block)
        return true;
    // The old block is released before the next is requested, which keeps the number of locks at
    // one.
    End();
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    const bool locked = m_Cache->LockCacheBlock(static_cast<size_t>(block), &start, &end);
    if (locked)
    {
        // Recorded before the bounds are judged, so that End below also unlocks a block that was
        // locked but came with unusable bounds.
        m_BlockIndex = static_cast<int64_t>(block);
        m_LockedBegin = block * m_BlockSize;
    }
    // A block the source cannot give is never read from, whatever the source left behind.
    if (!locked || start == nullptr || end <= start)
    {
        TEVRA_LOG_ERROR("Stream \"%s\" cannot give block %llu", m_Cache->GetPathName(),
                        static_cast<unsigned long long>(block));
        End();
        MarkOutOfBounds();
        return false;
    }
    m_LockedStart = start;
    // A short last block keeps its own length, while anything longer than the block size is cut to
    // it.
    m_LockedLength = static_cast<uint64_t>(end - start) < m_BlockSize ? static_cast<uint64_t>(end - start) : m_BlockSize;
    ClipLockedBlock();
    return true;
}

// Narrows the locked block to the range without altering the m_Locked fields. For a range of 300
// to 500 and a block covering 256 to 512, the length drops to 244, then 44 bytes are cut from the
// front, leaving 200 bytes from 300.
void CachedReader::ClipLockedBlock()
{
    const uint8_t* start = m_LockedStart;
    uint64_t begin = m_LockedBegin;
    uint64_t length = m_LockedLength;
    // Bytes outside the range are never served by the inline path.
    if (begin + length > m_RangeEnd)
        length = m_RangeEnd > begin ? m_RangeEnd - begin : 0;
    if (begin < m_RangeStart)
    {
        const uint64_t before = m_RangeStart - begin < length ? m_RangeStart - begin : length;
        start += before;
        length -= before;
        begin += before;
    }
    m_BlockData = start;
    m_BlockBegin = begin;
    m_BlockLength = length;
    SyncWindow();
}

bool CachedReader::ReadSlow(void* data, size_t size)
{
    if (EmptyRequestInWindow(size))
        return true;
    if (m_Cache == nullptr)
    {
        TEVRA_LOG_ERROR("Stream read before it was initialised");
        return Refuse(data, size);
    }
    // The full size is checked before the first copy, so a request that crosses the end copies
    // nothing.
    if (!CheckPosition(m_Position, size))
        return Refuse(data, size);
    uint8_t* out = static_cast<uint8_t*>(data);
    uint64_t position = m_Position;
    size_t left = size;
    while (left > 0)
    {
        if (!LockBlockAt(position))
            return Refuse(data, size);
        const uint64_t offset = position - m_BlockBegin;
        // Zero when the source's block ends before the stream length it reported; without the
        // check below, the loop would never advance.
        const uint64_t available = m_BlockLength > offset ? m_BlockLength - offset : 0;
        if (available == 0)
        {
            TEVRA_LOG_ERROR("Stream \"%s\" gave a short block at %llu", m_Cache->GetPathName(),
                            static_cast<unsigned long long>(position));
            MarkOutOfBounds();
            return Refuse(data, size);
        }
        // With 256-byte blocks, 100 bytes at position 200 are copied as 56 and then 44.
        const size_t chunk = left < available ? left : static_cast<size_t>(available);
        if (out != nullptr)
        {
            memcpy(out, m_BlockData + offset, chunk);
            out += chunk;
        }
        position += chunk;
        left -= chunk;
    }
    // The cursor moves only once every chunk has arrived; a failed read leaves it where it was.
    m_Position = position;
    SyncWindow();
    return true;
}

bool CachedReader::ReadLargeSlow(void* data, uint64_t size)
{
    if (EmptyRequestInWindow(size))
        return true;
    // A size that does not fit size_t cannot be cleared either, so it is refused without touching
    // the destination.
    if (m_Cache == nullptr || size > SIZE_MAX || !CheckPosition(m_Position, size))
        return size <= SIZE_MAX ? Refuse(data, static_cast<size_t>(size)) : false;
    uint8_t* out = static_cast<uint8_t*>(data);
    uint64_t left = size;
    // The rest of the current block first.
    const uint64_t intoBlock = m_Position % m_BlockSize;
    if (intoBlock != 0)
    {
        uint64_t head = m_BlockSize - intoBlock;
        if (head > left)
            head = left;
        // ReadSlow clears only the part it was asked for, so the whole destination is cleared
        // again here.
        if (!ReadSlow(out, static_cast<size_t>(head)))
            return Refuse(data, static_cast<size_t>(size));
        if (out != nullptr)
            out += head;
        left -= head;
    }
    // Whole blocks straight from the source.
    const uint64_t whole = left - left % m_BlockSize;
    if (whole != 0)
    {
        // The head has brought the cursor to a block boundary. With a null destination the source
        // is not asked, and the cursor just moves on.
        if (out != nullptr && !m_Cache->DirectRead(out, m_Position, static_cast<size_t>(whole)))
        {
            TEVRA_LOG_ERROR("Stream \"%s\" cannot give %llu bytes at %llu", m_Cache->GetPathName(),
                            static_cast<unsigned long long>(whole), static_cast<unsigned long long>(m_Position));
            MarkOutOfBounds();
            return Refuse(data, static_cast<size_t>(size));
        }
        m_Position += whole;
        SyncWindow();
        if (out != nullptr)
            out += whole;
        left -= whole;
    }
    if (left != 0 && !ReadSlow(out, static_cast<size_t>(left)))
        return Refuse(data, static_cast<size_t>(size));
    return true;
}

bool CachedReader::Skip(uint64_t size)
{
    // No block is locked here; the next read finds its own. Skipping exactly to the end is
    // allowed.
    if (m_Cache == nullptr || !CheckPosition(m_Position, size))
        return false;
    m_Position += size;
    SyncWindow();
    return true;
}

bool CachedReader::SetPosition(uint64_t position)
{
    // Moves in either direction within the range, its end included; a refused position leaves the
    // cursor in place but sets the error state.
    if (m_Cache == nullptr || !CheckPosition(position, 0))
        return false;
    m_Position = position;
    SyncWindow();
    return true;
}

uint64_t CachedReader::EndRead()
{
    // Checked once more so that a cursor outside the range shows up in the error state before the
    // lock is released.
    if (m_Cache != nullptr)
        CheckPosition(m_Position, 0);
    End();
    return m_Position;
}

// The lock stays held for a following InitReadSlow to reuse, so the source must outlive it until
// End or the destructor releases it.
uint64_t CachedReader::EndReadKeepingBlockSlow()
{
    if (m_Cache != nullptr)
        CheckPosition(m_Position, 0);
    return m_Position;
}

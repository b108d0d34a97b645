#pragma once
// CachedReader: the cursor of one reading of a range of a stream held by a CacheReaderBase. It
// keeps one block locked at a time; small reads that the current block holds are inline copies,
// everything else goes through the checked slow paths.
//
// Every position is checked against the stream's length and the range. The first position error
// logs "The file '<path>' is corrupted! ..." once and sets the out-of-bounds state: that read
// and every later read of this reading give zero bytes and fail, so a transfer over corrupted
// data runs to its end on zeros and the caller checks IsOutOfBounds() (or the end position).
//
//   MemoryCacherReadBlocks blocks(...);
//   CachedReader reader;
//   reader.InitRead(blocks, objectStart, objectSize);
//   reader.Read(&value, sizeof(value));
//   uint64_t end = reader.EndRead();
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Serialize/ResourceImage.h"

class CacheReaderBase;

class CachedReader
{
public:
    CachedReader() = default;
    // Unlocks the block still locked.
    ~CachedReader();
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Starts reading [position, position + size) of the stream. A block still locked from the
    // reading before (EndReadKeepingBlock) stays locked when the new range starts in it; the
    // source's block size and length are then those read when the block was locked (a source
    // changes neither while one of its blocks is locked).
    void InitRead(CacheReaderBase& cache, uint64_t position, uint64_t size)
    {
        // The next object of a file mostly starts in the block kept locked from the one before:
        // the source, its block size and its length are as they were, only the range is new.
        const uint64_t intoBlock = position - m_LockedBegin;
        if (m_Cache == &cache && m_BlockIndex >= 0 && intoBlock < m_BlockSize && intoBlock <= m_LockedLength &&
            position <= m_StreamLength)
        {
            m_RangeStart = position;
            m_RangeEnd = size > UINT64_MAX - position ? UINT64_MAX : position + size;
            m_OutOfBounds = false;
            m_Position = position;
            // The window: the locked bytes from the position on, up to the end of the range.
            const uint64_t lockedEnd = m_LockedBegin + m_LockedLength;
            m_BlockData = m_LockedStart + intoBlock;
            m_BlockBegin = position;
            m_BlockLength = (lockedEnd < m_RangeEnd ? lockedEnd : m_RangeEnd) - position;
            m_WindowEnd = position + m_BlockLength;
            m_WindowBase = reinterpret_cast<uintptr_t>(m_BlockData) - position;
            return;
        }
        InitReadSlow(cache, position, size);
    }
    // Starts reading the whole stream.
    void InitRead(CacheReaderBase& cache);

    // Copies size bytes at the cursor and advances; a null destination skips them. False (zero
    // bytes given) when they lie outside the range or the stream.
    bool Read(void* data, size_t size)
    {
        if (InWindow(size))
        {
            if (data != nullptr)
                memcpy(data, Cursor(), size);
            m_Position += size;
            return true;
        }
        return ReadSlow(data, size);
    }
    // Reads one number (or enum). The value is stored as its own type, not as bytes, so that a
    // run of reads into an object keeps the cursor in registers.
    template <class T>
    bool ReadValue(T& value)
    {
        if (InWindow(sizeof(T)))
        {
            T read;
            memcpy(&read, Cursor(), sizeof(T));
            value = read;
            m_Position += sizeof(T);
            return true;
        }
        return ReadSlow(&value, sizeof(T));
    }
    // Reads size bytes at an absolute position; the cursor ends behind them.
    bool ReadAt(uint64_t position, void* data, size_t size)
    {
        m_Position = position;
        SyncWindow();
        return Read(data, size);
    }
    // Copies of any length; whole blocks go straight from the source into the destination.
    bool ReadLarge(void* data, uint64_t size)
    {
        if (InWindow(size))
        {
            if (data != nullptr)
                CopyBytes(static_cast<uint8_t*>(data), Cursor(), static_cast<size_t>(size));
            m_Position += size;
            return true;
        }
        return ReadLargeSlow(data, size);
    }
    bool Skip(uint64_t size);
    // The next multiple of 4 from the start of the range.
    bool Align()
    {
        const uint64_t padding = (m_RangeStart - m_Position) & 3;
        if (padding == 0)
            return true;
        if (InWindow(padding))
        {
            m_Position += padding;
            return true;
        }
        return Skip(padding);
    }
    bool SetPosition(uint64_t position);
    uint64_t GetPosition() const { return m_Position; }
    uint64_t GetRangeStart() const { return m_RangeStart; }
    // One past the last byte this reading may touch.
    uint64_t GetEnd() const { return m_RangeEnd; }
    uint64_t GetRemaining() const { return m_Position < m_RangeEnd ? m_RangeEnd - m_Position : 0; }
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // Checks the final position, unlocks the block and answers the position.
    uint64_t EndRead();
    // The same, keeping the block locked for the next InitRead on the same stream, which reads
    // neighbouring bytes (the next object of a file) without locking the block again. End, a
    // later InitRead elsewhere or the destructor unlocks it.
    uint64_t EndReadKeepingBlock()
    {
        // A position inside the window lies inside the range and the stream: nothing to check.
        if (m_OutOfBounds || m_Position - m_BlockBegin <= m_BlockLength)
            return m_Position;
        return EndReadKeepingBlockSlow();
    }
    // Unlocks the current block; reading may go on afterwards.
    void End();
    CacheReaderBase* GetCacheReader() const { return m_Cache; }
    // The resource images of the serialized file being read, copied in by the file before it
    // reads an object; they outlive the reading. Kept across InitRead.
    void SetResourceImageGroup(const ResourceImageGroup& group) { m_ResourceImages = group; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImages; }
    // The image in a slot, or null when the file has none there or the slot is out of range.
    ResourceImage* GetResourceImage(int slot) const
    {
        return slot >= 0 && slot < kResourceImageSlotCount ? m_ResourceImages.images[slot] : nullptr;
    }

private:
    // True when the window holds size bytes (at least one) at the cursor. Zero-byte requests
    // take the checked path, as they did before the window was kept.
    bool InWindow(uint64_t size) const { return size - 1 < m_WindowEnd - m_Position; }
    // A zero-byte request the window would have served (it succeeds without a check).
    bool EmptyRequestInWindow(uint64_t size) const
    {
        return size == 0 && !m_OutOfBounds && m_Position - m_BlockBegin <= m_BlockLength;
    }
    const uint8_t* Cursor() const { return reinterpret_cast<const uint8_t*>(m_WindowBase + m_Position); }
    // Derives the inline paths' window from the position, the locked bytes and the error
    // state; every change of those outside the inline paths ends with it.
    void SyncWindow()
    {
        const bool inside = !m_OutOfBounds && m_Position >= m_BlockBegin && m_Position - m_BlockBegin <= m_BlockLength;
        m_WindowEnd = inside ? m_BlockBegin + m_BlockLength : m_Position;
        m_WindowBase = reinterpret_cast<uintptr_t>(m_BlockData) - m_BlockBegin;
    }
    void MarkOutOfBounds();
    // Variable-length copies of up to 8 bytes (names, short arrays) without a call.
    static void CopyBytes(uint8_t* out, const uint8_t* in, size_t size)
    {
        if (size > 8)
            memcpy(out, in, size);
        else if (size >= 4)
        {
            uint32_t head;
            uint32_t tail;
            memcpy(&head, in, 4);
            memcpy(&tail, in + size - 4, 4);
            memcpy(out, &head, 4);
            memcpy(out + size - 4, &tail, 4);
        }
        else if (size != 0)
        {
            const uint8_t first = in[0];
            const uint8_t middle = in[size / 2];
            const uint8_t last = in[size - 1];
            out[0] = first;
            out[size / 2] = middle;
            out[size - 1] = last;
        }
    }
    void InitReadSlow(CacheReaderBase& cache, uint64_t position, uint64_t size);
    bool ReadSlow(void* data, size_t size);
    bool ReadLargeSlow(void* data, uint64_t size);
    uint64_t EndReadKeepingBlockSlow();
    // Logs the corruption once and sets the out-of-bounds state; false when [position,
    // position + size) is not readable.
    bool CheckPosition(uint64_t position, uint64_t size);
    bool Refuse(void* data, size_t size);
    bool LockBlockAt(uint64_t position);
    // The part of the locked block that lies in the range, as the inline path's window.
    void ClipLockedBlock();

    CacheReaderBase* m_Cache = nullptr;
    uint64_t m_Position = 0;
    // The locked block: its absolute start and the bytes of it this reading may use.
    // m_BlockBegin <= m_Position <= m_WindowEnd (its end) when the position is in it and
    // nothing failed; else m_WindowEnd == m_Position, so that no inline read succeeds.
    uint64_t m_WindowEnd = 0;
    // The address of stream position 0 as the window maps it (m_BlockData - m_BlockBegin).
    uintptr_t m_WindowBase = 0;
    const uint8_t* m_BlockData = nullptr;
    uint64_t m_BlockBegin = 0;
    uint64_t m_BlockLength = 0;
    int64_t m_BlockIndex = -1;
    // The locked block's first byte in the stream (its index times the block size).
    uint64_t m_LockedBegin = 0;
    // The whole locked block as the source gave it.
    const uint8_t* m_LockedStart = nullptr;
    uint64_t m_LockedLength = 0;
    uint64_t m_BlockSize = 0;
    uint64_t m_StreamLength = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
    ResourceImageGroup m_ResourceImages;
};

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
    // reading before (EndReadKeepingBlock) stays locked when the new range starts in it.
    void InitRead(CacheReaderBase& cache, uint64_t position, uint64_t size);
    // Starts reading the whole stream.
    void InitRead(CacheReaderBase& cache);

    // Copies size bytes at the cursor and advances; a null destination skips them. False (zero
    // bytes given) when they lie outside the range or the stream.
    bool Read(void* data, size_t size)
    {
        const uint64_t offset = m_Position - m_BlockBegin;
        if (offset <= m_BlockLength && size <= m_BlockLength - offset && !m_OutOfBounds)
        {
            if (data != nullptr)
                memcpy(data, m_BlockData + offset, size);
            m_Position += size;
            return true;
        }
        return ReadSlow(data, size);
    }
    // Reads size bytes at an absolute position; the cursor ends behind them.
    bool ReadAt(uint64_t position, void* data, size_t size)
    {
        m_Position = position;
        return Read(data, size);
    }
    // Copies of any length; whole blocks go straight from the source into the destination.
    bool ReadLarge(void* data, uint64_t size);
    bool Skip(uint64_t size);
    // The next multiple of 4 from the start of the range.
    bool Align();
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
    uint64_t EndReadKeepingBlock();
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
    bool ReadSlow(void* data, size_t size);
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
    const uint8_t* m_BlockData = nullptr;
    uint64_t m_BlockBegin = 0;
    uint64_t m_BlockLength = 0;
    int64_t m_BlockIndex = -1;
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

#pragma once
// CachedWriter: the cursor of a stream written into a CacheWriterBase. It keeps one block locked
// at a time and copies bytes into it, moving to the next block when one is full.
//
//   CachedWriter writer;
//   writer.InitWrite(cache);
//   writer.Write(&value, sizeof(value));
//   if (!writer.CompleteWriting()) ...   // unlocks and tells the cache the final length
#include <cstddef>
#include <cstdint>

class CacheWriterBase;

class CachedWriter
{
public:
    CachedWriter() = default;
    // Unlocks the block still locked, without completing the stream.
    ~CachedWriter();
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    // Starts a stream at position 0 of the cache.
    void InitWrite(CacheWriterBase& cache);
    // Copies size bytes at the cursor, crossing block borders; false (logged) when a block cannot
    // be had or nothing was initialised. After a failure the stream takes no more bytes.
    bool Write(const void* data, size_t size);
    // Copies a buffer of any length, one block at a time.
    bool WriteLarge(const void* data, size_t size);
    // Writes zero bytes until the position is a multiple of 4 (block sizes are multiples of 4).
    bool Align();
    // The cursor's absolute position.
    size_t GetPosition() const;
    // Moves the cursor to an absolute position, locking the block that holds it; later writes
    // overwrite from there. The stream ends where the cursor is when it is completed, so a caller
    // that patches earlier bytes moves back to the end first.
    bool SetPosition(size_t position);
    // Unlocks the current block and sets the cache's final length to the position; false when a
    // write failed.
    bool CompleteWriting();
    bool HasFailed() const { return m_Failed; }
    CacheWriterBase* GetCacheWriter() const { return m_Cache; }

private:
    bool LockBlock(size_t block);
    void UnlockBlock();

    CacheWriterBase* m_Cache = nullptr;
    size_t m_BlockSize = 0;
    size_t m_Block = 0;
    bool m_Locked = false;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_Position = 0;
    bool m_Failed = false;
};

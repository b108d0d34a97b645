#pragma once
// CachedReader: the cursor of a stream read from a CacheReaderBase. It keeps one block locked at
// a time and copies bytes out of it, moving to the next block when one is used up. Every read is
// checked against the stream's length first.
//
//   MemoryCacherReadBlocks blocks(...);
//   CachedReader reader;
//   reader.InitRead(blocks);
//   if (!reader.Read(&value, sizeof(value))) ...   // past the end: nothing read
#include <cstddef>
#include <cstdint>

class CacheReaderBase;

class CachedReader
{
public:
    CachedReader() = default;
    // Unlocks the block still locked.
    ~CachedReader();
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Starts reading at position 0 of the stream.
    void InitRead(CacheReaderBase& cache);
    // Copies size bytes at the cursor, crossing block borders; a null destination skips them.
    // False (logged, cursor unchanged) when the stream holds fewer bytes than asked for or a block
    // cannot be had.
    bool Read(void* data, size_t size);
    size_t GetPosition() const { return m_Position; }
    // Bytes the stream holds.
    size_t GetEnd() const { return m_Length; }
    // Unlocks the current block; reading may go on afterwards.
    void End();
    CacheReaderBase* GetCacheReader() const { return m_Cache; }

private:
    bool LockBlockAt(size_t position);

    CacheReaderBase* m_Cache = nullptr;
    size_t m_BlockSize = 0;
    size_t m_Length = 0;
    size_t m_Position = 0;
    size_t m_Block = 0;
    bool m_Locked = false;
    const uint8_t* m_BlockStart = nullptr;
    const uint8_t* m_BlockEnd = nullptr;
};

#pragma once
// MemoryCacherReadBlocks: a cache reader over an array of memory blocks of one block size
// holding a stream of a given total length; the blocks are read in order. The blocks stay owned
// by whoever filled them (object cloning reads back what a BlockMemoryCacheWriter holds; a
// reader over one piece of memory passes a single block as large as the stream).
#include "Runtime/Serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // A length that the blocks cannot hold is refused with an error: the stream is then empty.
    MemoryCacherReadBlocks(const uint8_t* const* blocks, size_t blockCount, size_t blockSize, size_t length);
    ~MemoryCacherReadBlocks() override;

    bool DirectRead(void* destination, uint64_t position, size_t size) override;
    bool LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override;
    uint64_t GetStreamLength() const override { return m_Length; }
    const void* GetAddressOfMemory() const override;

private:
    const uint8_t* const* m_Blocks;
    size_t m_BlockCount;
    size_t m_BlockSize;
    size_t m_Length;
};

#pragma once
// CacheReaderBase: the source of a cached stream reader. The stream is handed out as numbered
// blocks of GetCacheSize() bytes; the last block may be shorter.
#include <cstddef>
#include <cstdint>

class CacheReaderBase
{
public:
    CacheReaderBase() = default;
    CacheReaderBase(const CacheReaderBase&) = delete;
    CacheReaderBase& operator=(const CacheReaderBase&) = delete;

    virtual ~CacheReaderBase();
    // Gives the block's first byte and one past its last byte of stream data; false for a block
    // outside the stream.
    virtual bool LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Bytes per block.
    virtual size_t GetCacheSize() const = 0;
    virtual const char* GetPathName() const = 0;
    // Bytes the stream holds.
    virtual size_t GetFileLength() const = 0;
};

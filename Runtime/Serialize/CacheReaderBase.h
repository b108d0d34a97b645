#pragma once
// CacheReaderBase: the source of a cached stream reader. The stream is handed out as numbered
// blocks of GetCacheSize() bytes (a multiple of 4); the last block may be shorter. Neither the
// block size nor the stream's length changes while one of its blocks is locked: a cached reader
// that keeps a block locked from one reading to the next does not ask again.
#include <cstddef>
#include <cstdint>

class CacheReaderBase
{
public:
    CacheReaderBase() = default;
    CacheReaderBase(const CacheReaderBase&) = delete;
    CacheReaderBase& operator=(const CacheReaderBase&) = delete;

    virtual ~CacheReaderBase();
    // Copies size bytes at an absolute position, bypassing the blocks; false (nothing read)
    // when the range is not inside the stream or the bytes cannot be had.
    virtual bool DirectRead(void* destination, uint64_t position, size_t size) = 0;
    // Gives the block's first byte and one past its last byte of stream data; false for a block
    // outside the stream or one that cannot be had (the bounds are then null).
    virtual bool LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Bytes per block.
    virtual size_t GetCacheSize() const = 0;
    virtual const char* GetPathName() const = 0;
    // Bytes the stream holds.
    virtual uint64_t GetStreamLength() const = 0;
    // The whole stream in memory, for sources that keep it so; this base logs an error and
    // answers null.
    virtual const void* GetAddressOfMemory() const;
};

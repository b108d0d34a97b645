#pragma once
// CacheWriterBase: the destination of a cached stream writer. The stream is handed out as
// numbered blocks of GetCacheSize() bytes: the writer locks a block, fills it, unlocks it and
// moves on; when it is done it tells the final length. Derived classes keep the blocks in
// memory or write them to a file.
//
//   uint8_t* start; uint8_t* end;
//   if (cache.LockCacheBlock(0, &start, &end)) { memcpy(start, data, n); cache.UnlockCacheBlock(0); }
//   cache.CompleteWriting(n);
#include <cstddef>
#include <cstdint>

class CacheWriterBase
{
public:
    CacheWriterBase() = default;
    CacheWriterBase(const CacheWriterBase&) = delete;
    CacheWriterBase& operator=(const CacheWriterBase&) = delete;

    virtual ~CacheWriterBase();
    // The stream is finished and holds length bytes; true on success.
    virtual bool CompleteWriting(size_t length) = 0;
    // Pending work of writers that hand blocks on elsewhere; 0 when there is none, which is
    // always the case for a writer that keeps its blocks.
    virtual int32_t GetPendingWriteCount() const;
    // Gives the block's first byte and one past its last; false when the block cannot be had.
    virtual bool LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Bytes per block.
    virtual size_t GetCacheSize() const = 0;
    virtual const char* GetPathName() const = 0;
    // The stream as one piece of memory, for writers that keep it so; this base does not and
    // logs an error.
    virtual void* GetAddressOfMemory();
    // Bytes the finished stream holds.
    virtual size_t GetFileLength() const = 0;
};

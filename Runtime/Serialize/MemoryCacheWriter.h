#pragma once
// MemoryCacheWriter: the cached writer's destination over a caller's growable byte array, in
// blocks of 256 bytes. The array grows geometrically up to 1 GiB and in 256 MiB steps above;
// CompleteWriting trims it to the bytes written.
//
//   dynamic_array<uint8_t> bytes(kMemTempAlloc);
//   MemoryCacheWriter memory(bytes);
//   CachedWriter writer;
//   writer.InitWrite(memory);
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/CacheWriterBase.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data), m_LockedBlocks(0) {}

    bool CompleteWriting(size_t length) override;
    bool LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return kBlockSize; }
    // "MemoryStream".
    const char* GetPathName() const override;
    size_t GetFileLength() const override { return m_Data.size(); }

private:
    dynamic_array<uint8_t>& m_Data;
    int32_t m_LockedBlocks;
};

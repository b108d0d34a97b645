#pragma once
// MemoryCacheReader: the cached reader's source over a caller's byte array, in blocks of 256
// bytes. Requests outside the array are refused.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/CacheReaderBase.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data), m_LockedBlocks(0) {}

    bool DirectRead(void* destination, uint64_t position, size_t size) override;
    bool LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return kBlockSize; }
    // "MemoryStream".
    const char* GetPathName() const override;
    uint64_t GetStreamLength() const override { return m_Data.size(); }
    const void* GetAddressOfMemory() const override { return m_Data.data(); }

private:
    const dynamic_array<uint8_t>& m_Data;
    int32_t m_LockedBlocks;
};

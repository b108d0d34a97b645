/*
 * Serves reads of a byte array that the caller owns, either by copying a range out or by lending
 * pointers straight into it, so the array must outlive the reader and stay unresized while a block
 * is locked.
 */
#include "Runtime/Serialize/MemoryCacheReader.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"

bool MemoryCacheReader::DirectRead(void* destination, uint64_t position, size_t size)
{
    // Compares size with what is left after position, because position + size could wrap. Zero
    // bytes at exactly the end are accepted.
    FAIL_IF_V(position > m_Data.size() || size > m_Data.size() - position, false,
              "Direct read of %zu bytes at %llu is outside a stream of %zu bytes", size,
              static_cast<unsigned long long>(position), m_Data.size());
    if (size != 0)
        memcpy(destination, m_Data.data() + position, size);
    return true;
}

bool MemoryCacheReader::LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end)
{
    FAIL_IF_V(start == nullptr || end == nullptr, false, "Memory block %zu locked without a place for its bounds",
              block);
    *start = *end = nullptr;
    const size_t size = m_Data.size();
    // The first test keeps block * kBlockSize from overflowing; the second catches exact
    // multiples: with 512 bytes, block 2 passes the first and fails the second.
    if (block >= size / kBlockSize + 1 || block * kBlockSize >= size)
        return false;
    const size_t position = block * kBlockSize;
    const size_t length = size - position < kBlockSize ? size - position : kBlockSize;
    *start = m_Data.data() + position;
    *end = *start + length;
    ++m_LockedBlocks;
    return true;
}

void MemoryCacheReader::UnlockCacheBlock(size_t)
{
    --m_LockedBlocks;
}

const char* MemoryCacheReader::GetPathName() const
{
    return "MemoryStream";
}

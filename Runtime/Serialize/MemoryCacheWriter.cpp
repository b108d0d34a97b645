/*
 * Lends out 256-byte blocks of the caller's array for writing and enlarges the array when a block
 * lies beyond its end. Enlarging may move the storage, so pointers from an earlier lock must not
 * be used after a later lock that grows it. Until CompleteWriting cuts it, the array can be longer
 * than the data written.
 */
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const size_t kLargeArray = 0x3FFFFFFF;
const size_t kLargeStep = 268435456; // 256 MiB
// Streams are positioned with 32-bit element counts in places: beyond this the writer refuses.
const size_t kMaxStreamLength = size_t(1) << 36;
} // namespace

bool MemoryCacheWriter::CompleteWriting(size_t length)
{
    FAIL_IF_V(length > m_Data.size(), false, "Memory stream completed with %zu bytes but holds %zu", length,
              m_Data.size());
    m_Data.resize_uninitialized(length);
    m_Data.shrink_to_fit();
    return true;
}

bool MemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end)
{
    FAIL_IF_V(start == nullptr || end == nullptr, false, "Memory block %zu locked without a place for its bounds",
              block);
    *start = *end = nullptr;
    FAIL_IF_V(block >= kMaxStreamLength / kBlockSize, false, "Memory stream cannot grow to block %zu", block);
    const size_t position = block * kBlockSize;
    size_t size = position + kBlockSize;
    // Rounds up past the end of the block: at position 1 GiB the size becomes 1.25 GiB. Reserving
    // first fixes the capacity before the resize.
    if (m_Data.size() > kLargeArray)
    {
        // Very large arrays grow in fixed steps instead of doubling.
        size = (position + kBlockSize + kLargeStep) / kLargeStep * kLargeStep;
        if (m_Data.capacity() < size)
            m_Data.reserve(size, true);
    }
    // Only ever grows, so locking an earlier block again keeps everything after it.
    if (m_Data.size() < size)
        m_Data.resize_uninitialized(size);
    *start = m_Data.data() + position;
    *end = *start + kBlockSize;
    ++m_LockedBlocks;
    return true;
}

void MemoryCacheWriter::UnlockCacheBlock(size_t)
{
    --m_LockedBlocks;
}

const char* MemoryCacheWriter::GetPathName() const
{
    return "MemoryStream";
}

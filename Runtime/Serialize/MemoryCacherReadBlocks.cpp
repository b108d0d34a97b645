/*
 * Presents separately allocated blocks as one continuous stream. The constructor checks the
 * geometry once, and locking and direct reads then rely on m_Length never exceeding what the
 * blocks hold. Locking lends a pointer into one block, while a direct read may cross several.
 */
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"

MemoryCacherReadBlocks::MemoryCacherReadBlocks(const uint8_t* const* blocks, size_t blockCount, size_t blockSize,
                                               size_t length)
    : m_Blocks(blocks), m_BlockCount(blockCount), m_BlockSize(blockSize), m_Length(length)
{
    // Dividing SIZE_MAX keeps blockCount * blockSize from overflowing; the product below is
    // evaluated only when this holds.
    const bool usable = blockSize != 0 && (blocks != nullptr || blockCount == 0) && blockCount <= SIZE_MAX / blockSize;
    if (!usable || length > blockCount * blockSize)
    {
        TEVRA_LOG_ERROR("Memory blocks (%zu of %zu bytes) cannot hold a stream of %zu bytes", blockCount, blockSize,
                        length);
        // With a length of 0 every lock is refused and only empty direct reads pass, so a block
        // size of 0 is never divided by.
        m_BlockCount = 0;
        m_Length = 0;
    }
}

MemoryCacherReadBlocks::~MemoryCacherReadBlocks() = default;

bool MemoryCacherReadBlocks::LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end)
{
    FAIL_IF_V(start == nullptr || end == nullptr, false, "Memory block %zu locked without a place for its bounds",
              block);
    *start = nullptr;
    *end = nullptr;
    FAIL_IF_V(block >= m_BlockCount || block * m_BlockSize >= m_Length, false,
              "Memory block %zu is outside a stream of %zu bytes", block, m_Length);
    // The last block may be partly filled: 600 bytes in blocks of 256 leave 88 for block 2.
    const size_t remaining = m_Length - block * m_BlockSize;
    *start = m_Blocks[block];
    *end = m_Blocks[block] + (remaining < m_BlockSize ? remaining : m_BlockSize);
    return true;
}

void MemoryCacherReadBlocks::UnlockCacheBlock(size_t) {}

bool MemoryCacherReadBlocks::DirectRead(void* destination, uint64_t position, size_t size)
{
    FAIL_IF_V(position > m_Length || size > m_Length - position, false,
              "Direct read of %zu bytes at %llu is outside a stream of %zu bytes", size,
              static_cast<unsigned long long>(position), m_Length);
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (size > 0)
    {
        const size_t block = static_cast<size_t>(position / m_BlockSize);
        const size_t offset = static_cast<size_t>(position % m_BlockSize);
        // Copies up to the end of the current block, then goes on at the start of the next: 100
        // bytes at position 200 with blocks of 256 take 56 from block 0 and 44 from block 1.
        size_t chunk = m_BlockSize - offset;
        if (chunk > size)
            chunk = size;
        memcpy(out, m_Blocks[block] + offset, chunk);
        out += chunk;
        position += chunk;
        size -= chunk;
    }
    return true;
}

const void* MemoryCacherReadBlocks::GetAddressOfMemory() const
{
    // Gives the first block only; the whole stream can be read from this address only when it fits
    // in that block.
    return m_BlockCount != 0 ? m_Blocks[0] : nullptr;
}

const char* MemoryCacherReadBlocks::GetPathName() const
{
    return "none";
}

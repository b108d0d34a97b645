/*
 * Keeps a stream as separately allocated fixed-size blocks, owned through an array of pointers.
 * LockCacheBlock grows the array on demand, and CompleteWriting fits it to the final length once
 * every lock has been returned. Locks are only counted in total, not tracked per block.
 */
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_Length(0), m_LockedBlocks(0), m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    WARN_IF(m_LockedBlocks != 0, "Memory stream destroyed with %d blocks still locked", m_LockedBlocks);
    for (uint8_t* block : m_Blocks)
        TEVRA_FREE(m_Label, block);
}

bool BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    // Checked before anything is freed or allocated, so a refused count leaves the blocks as they
    // were.
    FAIL_IF_V(count > kMaxBlockCount, false, "Memory stream cannot hold %zu blocks of %zu bytes (at most %zu)", count,
              kBlockSize, kMaxBlockCount);
    while (m_Blocks.size() > count)
    {
        TEVRA_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
    {
        void* block = AllocateAligned(kBlockSize, kBlockAlignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory,
                                      __FILE__, __LINE__);
        FAIL_IF_V(block == nullptr, false, "Out of memory growing a memory stream to %zu blocks", count);
        // Stored at once, so blocks made before a later allocation fails are still owned and freed
        // by the destructor.
        m_Blocks.push_back(static_cast<uint8_t*>(block));
    }
    return true;
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t length)
{
    // Trimming could free a block whose bounds a caller still holds, so open locks refuse
    // completion.
    FAIL_IF_V(m_LockedBlocks != 0, false, "Memory stream completed with %d blocks still locked", m_LockedBlocks);
    // Length 0 keeps 1 block, 256 keeps 2 and 600 keeps 3.
    if (!ResizeBlocks(length / kBlockSize + 1))
        return false;
    m_Length = length;
    return true;
}

bool BlockMemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end)
{
    FAIL_IF_V(start == nullptr || end == nullptr, false,
              "Memory stream block %zu locked without a place for its bounds", block);
    *start = nullptr;
    *end = nullptr;
    FAIL_IF_V(block >= kMaxBlockCount, false, "Memory stream block %zu is beyond the longest stream (%zu blocks)",
              block, kMaxBlockCount);
    // Locking block 3 of an empty stream creates blocks 0 to 3. Growth adds blocks without moving
    // existing ones, so bounds handed out earlier stay valid.
    if (block >= m_Blocks.size() && !ResizeBlocks(block + 1))
        return false;
    *start = m_Blocks[block];
    *end = m_Blocks[block] + kBlockSize;
    ++m_LockedBlocks;
    return true;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(size_t block)
{
    FAIL_IF(m_LockedBlocks <= 0, "Memory stream block %zu unlocked but no block is locked", block);
    --m_LockedBlocks;
}

const char* BlockMemoryCacheWriter::GetPathName() const
{
    return "MemoryStream";
}

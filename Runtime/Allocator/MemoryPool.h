#pragma once
// Fixed-size blocks served from larger bubbles through a free list. Freed blocks go to the
// front of the list and are reused first; bubbles are only returned all together
// (DeallocateAll, destruction). A pool is used by one thread at a time, or under its owner's
// lock.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

class MemoryPool
{
public:
    // Blocks hold at least a pointer and are rounded up to a multiple of 8 bytes; bubbles are
    // rounded up to a multiple of 4096 bytes and hold at least one block. The thread-safety
    // flag and the name are not kept.
    MemoryPool(MemLabelId label, bool threadSafe, const char* name, int blockSize, int bubbleSize = 0x8000,
               int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block, or null when the pool cannot grow.
    void* Allocate();
    // A block for size bytes; a size above the block size is refused with an error.
    void* Allocate(size_t size);
    // Returns a block to the pool. Null is ignored; pointers that are not a live block of this
    // pool (a second free included) are refused with an error.
    void Deallocate(void* block);
    // Frees every bubble; every block handed out is invalid afterwards.
    void DeallocateAll();

    // While disallowed, the pool serves only blocks already in its bubbles.
    void SetAllocationAllowed(bool allowed) { m_AllocationAllowed = allowed; }

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    int GetBubbleCount() const { return static_cast<int>(m_SortedBubbles.size()); }
    int GetAllocatedCount() const { return m_AllocatedCount; }
    MemLabelId GetLabel() const { return m_Label; }

    // The process-wide list of pools that registered themselves (label "PoolAlloc"), for
    // memory reports. A pool leaves the list when it is destroyed.
    static void RegisterPool(MemoryPool* pool);
    static void UnregisterPool(MemoryPool* pool);
    static const dynamic_array<MemoryPool*>* GetRegisteredPools();

private:
    struct BubbleRange
    {
        char* start;
        int index;
    };

    void AddBubble();
    // The bubble holding block, or -1; sets blockIndex to the block's number in it.
    int FindBubble(const void* block, int& blockIndex) const;
    uint32_t& LiveWord(int bubble, int blockIndex);

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    bool m_AllocationAllowed;
    void* m_FreeList;
    int m_BubbleAlignment;
    MemLabelId m_Label;

    // The bubbles, sorted by address so that a block's bubble is found by a binary search (each
    // keeps its number in allocation order, which indexes its live bits), and one bit per block
    // that is handed out: a bad or repeated Deallocate is refused instead of corrupting the free
    // list.
    dynamic_array<BubbleRange> m_SortedBubbles;
    dynamic_array<uint32_t> m_LiveBlocks;
    int m_LiveWordsPerBubble;
    int m_AllocatedCount;
    bool m_Registered;
};

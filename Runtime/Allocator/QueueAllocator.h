#pragma once
// A ring of variable-sized blocks inside one buffer, released in first-in-first-out order:
// freeing a block only marks it, and its memory comes back once every older block is freed
// too. A full queue returns null; the caller waits or falls back.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"

class QueueAllocator
{
public:
    QueueAllocator(size_t size, MemLabelId label);
    ~QueueAllocator();
    QueueAllocator(const QueueAllocator&) = delete;
    QueueAllocator& operator=(const QueueAllocator&) = delete;

    // A block of at least size bytes (4-byte aligned), or null when it does not fit.
    void* Allocate(size_t size);
    // Marks the block freed. Pointers this queue did not hand out, and blocks already freed,
    // are refused with an error.
    void Free(void* pointer);
    bool IsEmpty();

    // Advances the oldest live block past every freed one; with force, past every block, so
    // that the whole buffer is free again.
    void Reclaim(bool force);

    int GetCapacity() const { return m_Capacity; }

private:
    struct BlockHeader
    {
        uint16_t magic;
        uint8_t freed;
        uint8_t wrap;  // the next block starts at the buffer's beginning
        uint32_t size; // including this header
    };
    static_assert(sizeof(BlockHeader) == 8, "block header is 8 bytes");

    BlockHeader* PlaceBlock(char* at, uint32_t size);
    char* BlockEnd(BlockHeader* block) const { return reinterpret_cast<char*>(block) + block->size; }

    BlockHeader* m_Newest;
    BlockHeader* m_Oldest;
    char* m_Buffer;
    int m_Capacity;
    MemLabelId m_Label;
};

/*
 * Carves variable-sized blocks out of one buffer, each behind an 8-byte header, placing a new one
 * right after the newest or back at the buffer's start when the tail is too short. Free only sets
 * a flag in the header; Allocate and IsEmpty first run Reclaim, which walks from the oldest block
 * and stops at the first one still live. Nothing here takes a lock, so callers on several threads
 * must synchronize.
 */
#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

static const uint16_t kQueueBlockMagic = 0xABCD;

QueueAllocator::QueueAllocator(size_t size, MemLabelId label)
    : m_Newest(nullptr), m_Oldest(nullptr), m_Buffer(nullptr), m_Capacity(0), m_Label(label)
{
    FAIL_IF(size > 0x7FFFFFF0u, "QueueAllocator of %zu bytes is larger than supported", size);
    m_Capacity = static_cast<int>((size + 3) & ~size_t(3));
    if (m_Capacity > 0)
        m_Buffer =
            static_cast<char*>(AllocateAligned(m_Capacity, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Buffer == nullptr)
        m_Capacity = 0;
}

QueueAllocator::~QueueAllocator()
{
    if (m_Buffer != nullptr)
        TEVRA_FREE(m_Label, m_Buffer);
}

QueueAllocator::BlockHeader* QueueAllocator::PlaceBlock(char* at, uint32_t size)
{
    BlockHeader* block = reinterpret_cast<BlockHeader*>(at);
    block->magic = kQueueBlockMagic;
    block->freed = 0;
    block->wrap = 0;
    block->size = size;
    if (m_Oldest == nullptr)
        m_Oldest = block;
    m_Newest = block;
    return block;
}

void* QueueAllocator::Allocate(size_t size)
{
    Reclaim(false);
    // Also keeps the sum below from overflowing: the capacity is at most 0x7FFFFFF0, so size plus
    // header fits in 32 bits.
    if (size > static_cast<size_t>(m_Capacity))
        return nullptr;
    // A request of 10 bytes takes 20: 10 + 8 for the header, rounded up to a multiple of 4.
    const uint32_t needed = static_cast<uint32_t>((size + sizeof(BlockHeader) + 3) & ~size_t(3));
    char* const bufferEnd = m_Buffer + m_Capacity;

    BlockHeader* block = nullptr;
    if (m_Oldest == nullptr)
    {
        if (needed <= static_cast<uint32_t>(m_Capacity))
            block = PlaceBlock(m_Buffer, needed);
    }
    else if (reinterpret_cast<char*>(m_Newest) >= reinterpret_cast<char*>(m_Oldest))
    {
        char* newestEnd = BlockEnd(m_Newest);
        if (static_cast<size_t>(bufferEnd - newestEnd) >= needed)
            block = PlaceBlock(newestEnd, needed);
        else if (static_cast<size_t>(reinterpret_cast<char*>(m_Oldest) - m_Buffer) >= needed)
        {
            // Tells Reclaim to skip the unused tail, where no header was written.
            m_Newest->wrap = 1;
            block = PlaceBlock(m_Buffer, needed);
        }
    }
    else
    {
        // The live blocks have wrapped, so the only free room is the gap between the newest
        // block's end and the oldest block.
        char* newestEnd = BlockEnd(m_Newest);
        if (static_cast<size_t>(reinterpret_cast<char*>(m_Oldest) - newestEnd) >= needed)
            block = PlaceBlock(newestEnd, needed);
    }
    return block != nullptr ? block + 1 : nullptr;
}

void QueueAllocator::Free(void* pointer)
{
    if (pointer == nullptr)
        return;
    char* address = static_cast<char*>(pointer);
    FAIL_IF(address < m_Buffer + sizeof(BlockHeader) || address >= m_Buffer + m_Capacity,
            "QueueAllocator::Free called with a pointer outside the queue");
    // Blocks start at multiples of 4 from the buffer; any other address is no block's, and its
    // header could not even be read in place.
    BlockHeader* block = reinterpret_cast<BlockHeader*>(address) - 1;
    FAIL_IF(((address - m_Buffer) & 3) != 0 || block->magic != kQueueBlockMagic,
            "QueueAllocator::Free called with a pointer that is not a queue block");
    FAIL_IF(block->freed != 0, "QueueAllocator::Free called twice for the same block");
    block->freed = 1;
}

bool QueueAllocator::IsEmpty()
{
    Reclaim(false);
    return m_Oldest == nullptr;
}

void QueueAllocator::Reclaim(bool force)
{
    // With force, live blocks are dropped too, and their pointers must not be used afterwards.
    while (m_Oldest != nullptr && (force || m_Oldest->freed != 0))
    {
        BlockHeader* block = m_Oldest;
        // Released memory must not keep the marks of a live block.
        block->magic = 0;
        // Nothing has been placed after the newest block, so its end must not be read as a header.
        if (block == m_Newest)
        {
            m_Oldest = nullptr;
            m_Newest = nullptr;
            break;
        }
        m_Oldest =
            block->wrap ? reinterpret_cast<BlockHeader*>(m_Buffer) : reinterpret_cast<BlockHeader*>(BlockEnd(block));
    }
}

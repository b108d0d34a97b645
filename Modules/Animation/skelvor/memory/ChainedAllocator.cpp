/*
 * Serves allocations by moving a cursor through the current block and linking a new block when a
 * request does not fit. Allocate sizes such a block through NewBlock, Reserve sizes its own, and
 * both end in MakeBlock and Append. Header and data share one allocation, so freeing the header
 * frees both. m_Current and m_Cursor must change together, because Allocate measures the free
 * space from the cursor to the end of the current block.
 */
#include "Modules/Animation/skelvor/memory/ChainedAllocator.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"

namespace skelvor::memory
{
namespace
{
// Works only for powers of two, since the mask clears the low bits: 35 at alignment 16 gives (35 +
// 15) & ~15 = 48.
uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
}
} // namespace

ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t capacity, size_t alignment)
{
    if (alignment < 1)
        alignment = 1;
    // Header, capacity and the slack that aligning the data area may need.
    if (capacity > SIZE_MAX - sizeof(Block) - alignment)
        return nullptr;
    const size_t bytes = sizeof(Block) + alignment - 1 + capacity;
    return MakeBlock(bytes, capacity, alignment);
}

ChainedAllocator::Block* ChainedAllocator::MakeBlock(size_t bytes, size_t capacity, size_t alignment)
{
    void* memory =
        AllocateAligned(bytes, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, kSkelvorMemorySource, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->capacity = capacity;
    // The start is rounded up from the end of the header, so bytes must already include that
    // slack.
    block->data = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(block + 1), alignment));
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_First == nullptr)
        m_First = block;
    else
        m_Current->next = block;
    m_Current = block;
    m_Cursor = block->data;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment < 1)
        alignment = 1;
    if (m_Current != nullptr)
    {
        const uintptr_t aligned = AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
        const uintptr_t end = reinterpret_cast<uintptr_t>(m_Current->data) + m_Current->capacity;
        // Comparing size with the distance left keeps a huge size from wrapping the sum.
        if (aligned <= end && size <= end - aligned)
        {
            m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
            return reinterpret_cast<void*>(aligned);
        }
    }
    Block* block = NewBlock(std::max(m_BlockSize, size), alignment);
    if (block == nullptr)
        return nullptr;
    Append(block);
    m_Cursor = block->data + size;
    return block->data;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    // The size rounded up to 16 plus room for the header: the data starts on the first 16-byte
    // boundary after it.
    static_assert(sizeof(Block) <= 32, "the reserved block's header takes 32 bytes");
    if (size > SIZE_MAX - 47)
        return;
    // A size of 100 gives 112 + 32 = 144 bytes, while the capacity stays 100.
    Block* block = MakeBlock(((size + 15) & ~size_t(15)) + 32, size, 16);
    if (block == nullptr)
        return;
    Append(block);
}

void ChainedAllocator::Release()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // The link lives inside the block, so it is read before the block is freed.
        Block* next = block->next;
        FreeWithLabel(block, m_Label);
        block = next;
    }
    m_First = nullptr;
    m_Current = nullptr;
    m_Cursor = nullptr;
}

bool ChainedAllocator::Owns(const void* p, size_t size) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    for (const Block* block = m_First; block != nullptr; block = block->next)
    {
        const uintptr_t start = reinterpret_cast<uintptr_t>(block->data);
        if (address >= start && address <= start + block->capacity && size <= start + block->capacity - address)
            return true;
    }
    return false;
}
} // namespace skelvor::memory

/*
 * Stacks allocations in one malloc'd block, each behind a header that links to the one below, so
 * m_Top leads to all of them. Allocate tries the block first and passes what does not fit to the
 * allocator under the overflow label. When memory comes back, InBlock decides the route: pointers
 * outside the block go to the overflow allocator or, failing that, to the manager. An allocation
 * freed out of order is only marked, and its space returns once everything above it is freed.
 */
#include "Runtime/Allocator/StackAllocator.h"
#include <cstdlib>
#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
inline StackAllocator::StackHeader* HeaderOf(const void* ptr)
{
    return StackAllocator::HeaderOf(ptr);
}
// A 100-byte allocation stores 200 while live and 201 once freed; the shift drops the flag, so
// both read as 100.
inline size_t SizeOf(const void* ptr)
{
    return HeaderOf(ptr)->sizeAndFreed >> 1;
}
inline bool IsFreed(const void* ptr)
{
    return (HeaderOf(ptr)->sizeAndFreed & 1) != 0;
}
inline size_t AtLeast16(size_t alignment)
{
    return alignment < 16 ? 16 : alignment;
}
} // namespace

StackAllocator::StackAllocator(const char* name, size_t blockSize, MemLabelId overflowLabel, MemoryManager* manager)
    : BaseAllocator(name, true),
      m_Block(static_cast<uint8_t*>(malloc(blockSize))),
      m_BlockSize(0),
      m_ConfiguredSize(blockSize),
      m_OverflowLabel(overflowLabel),
      m_Top(nullptr),
      m_Manager(manager)
{
    // If malloc fails the block size stays 0, so InBlock rejects every pointer and TryAllocate
    // refuses every request, leaving the overflow label to serve them.
    if (m_Block != nullptr)
    {
        m_BlockSize = blockSize;
        AdjustStats(0, 0, static_cast<int64_t>(blockSize));
    }
}

StackAllocator::~StackAllocator()
{
    free(m_Block);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return m_Manager->GetAllocator(m_OverflowLabel);
}

void* StackAllocator::OverflowAllocate(size_t size, size_t alignment)
{
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr ? overflow->Allocate(size, AtLeast16(alignment)) : nullptr;
}

bool StackAllocator::InBlock(const void* ptr) const
{
    const uint8_t* p = static_cast<const uint8_t*>(ptr);
    return p >= m_Block && p < m_Block + m_BlockSize;
}

uint8_t* StackAllocator::FreePosition() const
{
    return m_Top != nullptr ? m_Top + SizeOf(m_Top) : m_Block;
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    if (void* ptr = TryAllocate(size, alignment))
        return ptr;
    return OverflowAllocate(size, alignment);
}

void StackAllocator::ReleaseTop()
{
    // Reclaim the top and every freed allocation right below it.
    while (m_Top != nullptr && IsFreed(m_Top))
        m_Top = HeaderOf(m_Top)->previous;
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (!InBlock(ptr))
    {
        BaseAllocator* overflow = OverflowAllocator();
        if (overflow != nullptr && overflow->Contains(ptr))
            return overflow->Reallocate(ptr, size, AtLeast16(alignment));
        // Not ours and not the overflow allocator's: let the manager move it.
        return m_Manager->Reallocate(ptr, size, AtLeast16(alignment), m_OverflowLabel, 0, __FILE__, __LINE__);
    }

    uint8_t* p = static_cast<uint8_t*>(ptr);
    FAIL_IF_V(IsFreed(p), nullptr, "%s: reallocating a freed block", GetName());
    const size_t oldSize = SizeOf(p);
    const bool aligned = (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
    const size_t freeRoom = static_cast<size_t>(m_Block + m_BlockSize - FreePosition());
    // Only the top may grow in place, since growing any other allocation would overwrite the next
    // header. With a 1024-byte block and a 100-byte top at offset 16, the free position is 116 and
    // the room 908, so sizes up to 1007 stay put.
    if (aligned && size <= kMaxStackAllocation && (size <= oldSize || p == m_Top) && size < oldSize + freeRoom)
    {
        HeaderOf(p)->sizeAndFreed = static_cast<uint32_t>(size << 1);
        AdjustStats(static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0, 0);
        return p;
    }

    void* block = Allocate(size, alignment);
    if (block == nullptr)
        return nullptr;
    // Copy before freeing, while the old allocation still holds its space. If Allocate failed, the
    // old one is left live.
    memcpy(block, p, size < oldSize ? size : oldSize);
    TryDeallocate(p);
    return block;
}

void StackAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

bool StackAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (!InBlock(ptr))
    {
        BaseAllocator* overflow = OverflowAllocator();
        if (overflow == nullptr || !overflow->TryDeallocate(ptr))
            m_Manager->FreeWithoutLabel(ptr);
        return true;
    }
    uint8_t* p = static_cast<uint8_t*>(ptr);
    if (IsFreed(p))
    {
        TEVRA_LOG_ERROR("%s: freeing a block twice", GetName());
        return true;
    }
    RegisterDeallocationStats(SizeOf(p), kHeaderSize, 0);
    // Mark before calling ReleaseTop, whose loop stops at the first live allocation. With three
    // stacked, freeing the middle one only marks it; freeing the last then pops both.
    HeaderOf(p)->sizeAndFreed |= 1;
    if (p == m_Top)
        ReleaseTop();
    return true;
}

bool StackAllocator::Contains(const void* ptr) const
{
    if (ptr != nullptr && ptr == m_Top)
        return true;
    if (m_Top != nullptr && InBlock(ptr))
        return true;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr && overflow->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    if (!InBlock(ptr))
    {
        BaseAllocator* overflow = OverflowAllocator();
        return overflow != nullptr ? overflow->GetPtrSize(ptr) : 0;
    }
    return SizeOf(ptr);
}

void StackAllocator::FrameMaintenance(bool)
{
    // realloc may move the block, so nothing in it may be live. The sizes differ only after a
    // failed malloc in the constructor, and realloc of the null block then acts as malloc.
    if (m_Top != nullptr || m_BlockSize == m_ConfiguredSize)
        return;
    uint8_t* block = static_cast<uint8_t*>(realloc(m_Block, m_ConfiguredSize));
    if (block == nullptr)
        return;
    AdjustStats(0, 0, static_cast<int64_t>(m_ConfiguredSize) - static_cast<int64_t>(m_BlockSize));
    m_Block = block;
    m_BlockSize = m_ConfiguredSize;
}

void StackAllocator::FreeAllAllocations()
{
    for (uint8_t* p = m_Top; p != nullptr; p = HeaderOf(p)->previous)
    {
        // Marked entries left the statistics when they were freed; counting them again would
        // deduct them twice.
        if (IsFreed(p))
            continue;
        RegisterDeallocationStats(SizeOf(p), kHeaderSize, 0);
        HeaderOf(p)->sizeAndFreed |= 1;
    }
    m_Top = nullptr;
}

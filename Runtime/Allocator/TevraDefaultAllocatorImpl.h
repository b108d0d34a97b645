#pragma once
// The default allocator's member definitions, for the translation units that instantiate it
// (the engine's own instance, and tests that run it over a controlled system heap).
#include "Runtime/Allocator/TevraDefaultAllocator.h"
#include <cstdint>
#include <cstring>
#include "Runtime/Logging/LogAssert.h"

// Block header helpers.
namespace DefaultAllocatorBlock
{
inline uint64_t& HeaderWord(const void* ptr)
{
    return *reinterpret_cast<uint64_t*>(static_cast<uint8_t*>(const_cast<void*>(ptr)) - 8);
}
inline uint32_t& GapWord(const void* ptr)
{
    return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(const_cast<void*>(ptr)) - 12);
}
// What each block counts as overhead in the statistics: header, gap and slack as the
// system block is sized for the common 16-byte alignment.
constexpr size_t kBlockOverhead = 23;
inline size_t GapFor(uintptr_t systemStart, size_t alignment)
{
    return (alignment - 1) & (0 - 8 - systemStart);
}
// Bytes taken from the system for a block; false on overflow.
inline bool SystemSize(size_t size, size_t alignment, size_t& total)
{
    return !__builtin_add_overflow(size, alignment + 7, &total);
}
} // namespace DefaultAllocatorBlock

template <class LLAlloc>
TevraDefaultAllocator<LLAlloc>::TevraDefaultAllocator(const char* name) : BaseAllocator(name, false)
{
}

template <class LLAlloc>
TevraDefaultAllocator<LLAlloc>::~TevraDefaultAllocator() = default;

template <class LLAlloc>
bool TevraDefaultAllocator<LLAlloc>::HasGap(const void* ptr)
{
    return (DefaultAllocatorBlock::HeaderWord(ptr) & 1) != 0;
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetGap(const void* ptr)
{
    return HasGap(ptr) ? (DefaultAllocatorBlock::GapWord(ptr) >> 1) : 0;
}

template <class LLAlloc>
void* TevraDefaultAllocator<LLAlloc>::WriteHeader(void* systemBlock, size_t size, size_t alignment)
{
    uint8_t* start = static_cast<uint8_t*>(systemBlock);
    size_t gap = DefaultAllocatorBlock::GapFor(reinterpret_cast<uintptr_t>(start), alignment);
    uint8_t* ptr = start + 8 + gap;
    DefaultAllocatorBlock::HeaderWord(ptr) = (static_cast<uint64_t>(size) << 1) | (gap != 0 ? 1 : 0);
    if (gap != 0)
    {
        DefaultAllocatorBlock::GapWord(ptr) = static_cast<uint32_t>(gap * 2 + 1);
        // The usual gap (8 bytes, for a 16-byte alignment of a system block aligned to 8) is
        // filled with one store rather than a call.
        if (gap == 8)
        {
            const uint32_t fill = 0xABABABABu;
            memcpy(start, &fill, sizeof(fill));
        }
        else if (gap >= 5)
            memset(start, 0xAB, gap - 4);
    }
    return ptr;
}

template <class LLAlloc>
void* TevraDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    size_t total;
    if (!DefaultAllocatorBlock::SystemSize(size, alignment, total))
        return nullptr;
    void* block = LLAlloc::Malloc(total);
    if (block == nullptr)
        return nullptr;
    void* ptr = WriteHeader(block, size, alignment);
    if (!m_PageTable.Register(ptr, size))
    {
        LLAlloc::Free(block);
        return nullptr;
    }
    return ptr;
}

template <class LLAlloc>
void* TevraDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    FAIL_IF_V(!m_PageTable.Contains(ptr), nullptr, "%s: reallocating a block it does not own", GetName());

    const size_t oldSize = GetPtrSize(ptr);
    const size_t oldGap = GetGap(ptr);
    uint8_t* oldStart = static_cast<uint8_t*>(ptr) - 8 - oldGap;
    const size_t keep = size < oldSize ? size : oldSize;

    size_t total;
    if (!DefaultAllocatorBlock::SystemSize(size, alignment, total))
        return nullptr;
    // The data still sits behind the old gap after the system resize: the new block must
    // hold it there until it has been moved, or a smaller alignment would cut off its tail.
    if (total < 8 + oldGap + keep)
        total = 8 + oldGap + keep;

    // Unregister first: once the system block moves, its old address may be handed out
    // (and registered) by another thread.
    m_PageTable.Unregister(ptr, oldSize);
    uint8_t* newStart = static_cast<uint8_t*>(LLAlloc::Realloc(oldStart, total));
    if (newStart == nullptr)
    {
        if (!m_PageTable.Register(ptr, oldSize))
            TEVRA_LOG_ERROR("%s: could not track a block after a failed reallocation", GetName());
        return nullptr;
    }

    const size_t newGap = DefaultAllocatorBlock::GapFor(reinterpret_cast<uintptr_t>(newStart), alignment);
    uint8_t* newPtr = newStart + 8 + newGap;
    if (newGap != oldGap)
        memmove(newPtr, newStart + 8 + oldGap, keep);
    WriteHeader(newStart, size, alignment);

    if (!m_PageTable.Register(newPtr, size))
    {
        TEVRA_LOG_ERROR("%s: out of memory tracking a reallocated block of %zu bytes", GetName(), size);
        LLAlloc::Free(newStart);
        return nullptr;
    }
    return newPtr;
}

template <class LLAlloc>
void TevraDefaultAllocator<LLAlloc>::ReleaseBlock(void* ptr)
{
    LLAlloc::Free(static_cast<uint8_t*>(ptr) - 8 - GetGap(ptr));
}

template <class LLAlloc>
void TevraDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    // The header is read only once the page table has vouched for the block.
    FAIL_IF(!m_PageTable.Contains(ptr), "%s: freeing a block it does not own", GetName());
    TryDeallocate(ptr);
}

template <class LLAlloc>
bool TevraDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr || (reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        return false;
    // Reading the size before the ownership test is safe for the pointers that reach an
    // allocator (every engine block has a header before it); it is used only if the bit was set.
    if (!m_PageTable.Unregister(ptr, GetPtrSize(ptr)))
        return false;
    ReleaseBlock(ptr);
    return true;
}

template <class LLAlloc>
bool TevraDefaultAllocator<LLAlloc>::Contains(const void* ptr) const
{
    return m_PageTable.Contains(ptr);
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    return static_cast<size_t>(DefaultAllocatorBlock::HeaderWord(ptr) >> 1);
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetAllocatedMemorySize() const
{
    return static_cast<size_t>(m_PageTable.GetLiveBytes());
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_PageTable.GetLiveBytes()) +
           static_cast<size_t>(m_PageTable.GetLiveBlocks()) * DefaultAllocatorBlock::kBlockOverhead;
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetPeakAllocatedMemorySize() const
{
    return static_cast<size_t>(m_PageTable.GetPeakBytes());
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetAllocatorOverhead() const
{
    return static_cast<size_t>(m_PageTable.GetLiveBlocks()) * DefaultAllocatorBlock::kBlockOverhead +
           m_PageTable.GetOverhead();
}

template <class LLAlloc>
void TevraDefaultAllocator<LLAlloc>::FrameMaintenance(bool)
{
    m_PageTable.ReleaseEmptyNodes();
}

template <class LLAlloc>
int TevraDefaultAllocator<LLAlloc>::GetNumberOfAllocations() const
{
    return static_cast<int>(m_PageTable.GetLiveBlocks());
}

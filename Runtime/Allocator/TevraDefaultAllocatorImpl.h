#pragma once
// The default allocator's member definitions, for the translation units that instantiate it
// (the engine's own instance, and tests that run it over a controlled system heap).
#include "Runtime/Allocator/TevraDefaultAllocator.h"
#include "Runtime/Allocator/AllocationPageTableLookup.h"
#include <atomic>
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
// The header of a block that may be kept or taken on another thread meanwhile (an ownership
// test of a pointer its caller no longer owns): whole-word accesses.
inline uint64_t LoadHeader(const void* ptr)
{
    return __atomic_load_n(&HeaderWord(ptr), __ATOMIC_RELAXED);
}
inline void StoreHeader(void* ptr, uint64_t header)
{
    __atomic_store_n(&HeaderWord(ptr), header, __ATOMIC_RELAXED);
}
constexpr uint64_t kKeptBit = DefaultAllocatorThreadCaches::kKeptBit;
// A tagged block's header: the allocator's tag in bits 48-62, the size in bits 1-47 (no block
// comes near 2^47 bytes, so an untagged header never has a bit of the tag's set).
constexpr uint64_t kTagMask = uint64_t(0x7FFF) << 48;
constexpr uint64_t kSizeMask = (uint64_t(1) << 48) - 1;
// The tags: a fixed pattern in the upper bits, the allocator's number (1 to 255) in the lower.
constexpr uint64_t kTagPattern = uint64_t(0x5B) << 56;
inline uint32_t& GapWord(const void* ptr)
{
    return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(const_cast<void*>(ptr)) - 12);
}
// A tagged block's gap word: a gap of 8 bytes.
constexpr uint32_t kTaggedGapWord = 8 * 2 + 1;
inline uint32_t LoadGapWord(const void* ptr)
{
    return __atomic_load_n(&GapWord(ptr), __ATOMIC_RELAXED);
}
// Whether the heap's blocks can be read before any pointer into them, so that they may carry tags.
template <class LLAlloc>
constexpr bool kHeapTakesTags = requires(const void* ptr)
{
    LLAlloc::BlockHeaderReadable(ptr);
};
inline uint64_t TagOf(uint32_t number)
{
    return number != 0 ? kTagPattern | (uint64_t(number) << 48) : 0;
}
// The gap of a block whose header word is `header`.
inline size_t GapOf(const void* ptr, uint64_t header)
{
    return (header & 1) != 0 ? (GapWord(ptr) >> 1) : 0;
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
TevraDefaultAllocator<LLAlloc>::TevraDefaultAllocator(const char* name)
    : BaseAllocator(name, false),
      m_TagNumber(DefaultAllocatorBlock::kHeapTakesTags<LLAlloc>),
      m_Tag(DefaultAllocatorBlock::TagOf(m_TagNumber.number)),
      m_Caches(this, &TevraDefaultAllocator::ReleaseKept)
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
    return DefaultAllocatorBlock::GapOf(ptr, DefaultAllocatorBlock::HeaderWord(ptr));
}

// The page table holds the blocks' bits alone: their sizes are counted by the threads.
template <class LLAlloc>
void TevraDefaultAllocator<LLAlloc>::ReleaseKept(void* allocator, void* ptr)
{
    TevraDefaultAllocator& self = *static_cast<TevraDefaultAllocator*>(allocator);
    if (self.m_Tag != 0 && (DefaultAllocatorBlock::LoadHeader(ptr) & DefaultAllocatorBlock::kTagMask) == self.m_Tag)
    {
        DefaultAllocatorBlock::StoreHeader(ptr, 0);
        LLAlloc::Free(static_cast<uint8_t*>(ptr) - 16);
        return;
    }
    self.m_PageTable.Unregister(ptr);
    self.ReleaseBlock(ptr);
}

template <class LLAlloc>
__attribute__((always_inline)) inline uint64_t
TevraDefaultAllocator<LLAlloc>::TagFor(const void* systemBlock, size_t alignment, bool inHeap) const
{
    // A block of the heap (its header readable) whose user pointer is 16 bytes in.
    if constexpr (DefaultAllocatorBlock::kHeapTakesTags<LLAlloc>)
    {
        const uintptr_t start = reinterpret_cast<uintptr_t>(systemBlock);
        if (m_Tag != 0 && inHeap && DefaultAllocatorBlock::GapFor(start, alignment) == 8)
            return m_Tag;
    }
    (void)systemBlock;
    (void)alignment;
    (void)inHeap;
    return 0;
}

template <class LLAlloc>
__attribute__((always_inline)) inline bool TevraDefaultAllocator<LLAlloc>::IsLiveTagged(const void* ptr,
                                                                                        uint64_t& header) const
{
    if constexpr (DefaultAllocatorBlock::kHeapTakesTags<LLAlloc>)
    {
        // The header is read only where the heap vouches that it can be: any pointer into its
        // blocks. Before a pointer that is not a live block of this allocator lies another tag (a
        // block of another allocator), none (an untagged, freed or kept block), or data, which
        // would have to hold this allocator's tag and a gap word of 17 in those two words.
        if (m_Tag != 0 && (reinterpret_cast<uintptr_t>(ptr) & 15) == 0 && LLAlloc::BlockHeaderReadable(ptr))
        {
            header = DefaultAllocatorBlock::LoadHeader(ptr);
            return (header & (DefaultAllocatorBlock::kTagMask | DefaultAllocatorBlock::kKeptBit)) == m_Tag &&
                   DefaultAllocatorBlock::LoadGapWord(ptr) == DefaultAllocatorBlock::kTaggedGapWord;
        }
    }
    (void)ptr;
    (void)header;
    return false;
}

template <class LLAlloc>
__attribute__((always_inline)) inline bool
TevraDefaultAllocator<LLAlloc>::KeepFreed(DefaultAllocatorThreadCaches::ThreadCache* cache, void* ptr, uint64_t header,
                                          size_t size, size_t gap)
{
    // The room from the user pointer to the system block's end is at least what a 16-byte
    // alignment gave it: size + 16 + 7 - 8 - gap (gaps below 16).
    if (cache == nullptr || size > DefaultAllocatorThreadCaches::kMaxKeptSize || gap >= 16 ||
        !DefaultAllocatorThreadCaches::Keep(*cache, ptr, size + 15 - gap))
        return false;
    DefaultAllocatorBlock::StoreHeader(ptr, header | DefaultAllocatorBlock::kKeptBit);
    m_Caches.CountFree(cache, static_cast<int64_t>(size));
    return true;
}

template <class LLAlloc>
__attribute__((always_inline)) inline bool TevraDefaultAllocator<LLAlloc>::FreeTagged(void* ptr, uint64_t header)
{
    const size_t size = static_cast<size_t>((header & DefaultAllocatorBlock::kSizeMask) >> 1);
    DefaultAllocatorThreadCaches::ThreadCache* cache = m_Caches.Existing();
    if (KeepFreed(cache, ptr, header, size, 8))
        return true;
    // Of two threads freeing the block, the one whose exchange clears the header frees it.
    uint64_t expected = header;
    if (!__atomic_compare_exchange_n(&DefaultAllocatorBlock::HeaderWord(ptr), &expected, uint64_t(0), false,
                                     __ATOMIC_RELAXED, __ATOMIC_RELAXED))
        return false;
    m_Caches.CountFree(cache, static_cast<int64_t>(size));
    LLAlloc::Free(static_cast<uint8_t*>(ptr) - 16);
    return true;
}

template <class LLAlloc>
__attribute__((always_inline)) inline void* TevraDefaultAllocator<LLAlloc>::WriteHeader(void* systemBlock, size_t size,
                                                                                        size_t alignment, uint64_t tag)
{
    uint8_t* start = static_cast<uint8_t*>(systemBlock);
    size_t gap = DefaultAllocatorBlock::GapFor(reinterpret_cast<uintptr_t>(start), alignment);
    uint8_t* ptr = start + 8 + gap;
    // Whole-word stores: another thread may test a pointer to the block's place meanwhile.
    DefaultAllocatorBlock::StoreHeader(ptr, tag | (static_cast<uint64_t>(size) << 1) | (gap != 0 ? 1 : 0));
    if (gap != 0)
    {
        __atomic_store_n(&DefaultAllocatorBlock::GapWord(ptr), static_cast<uint32_t>(gap * 2 + 1), __ATOMIC_RELAXED);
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
    return AllocateInline(size, alignment);
}

template <class LLAlloc>
__attribute__((always_inline)) inline void* TevraDefaultAllocator<LLAlloc>::AllocateInline(size_t size,
                                                                                           size_t alignment)
{
    DefaultAllocatorThreadCaches::ThreadCache* cache = m_Caches.Existing();
    if (__builtin_expect(cache == nullptr, 0))
        return AllocateWithoutCache(size, alignment);
    if (alignment == 16 && size <= DefaultAllocatorThreadCaches::kMaxKeptSize)
        if (void* ptr = DefaultAllocatorThreadCaches::Take(*cache, size))
        {
            // Same system block, gap and tag; the new size, and live again.
            const uint64_t header = DefaultAllocatorBlock::LoadHeader(ptr);
            DefaultAllocatorBlock::StoreHeader(ptr, (static_cast<uint64_t>(size) << 1) |
                                                        (header & (DefaultAllocatorBlock::kTagMask | 1)));
            m_Caches.CountAllocation(cache, static_cast<int64_t>(size));
            return ptr;
        }
    return AllocateFromSystem(cache, size, alignment);
}

template <class LLAlloc>
void* TevraDefaultAllocator<LLAlloc>::AllocateWithoutCache(size_t size, size_t alignment)
{
    // The thread's first request (its cache is made now), or a thread without a slot.
    return AllocateFromSystem(m_Caches.Current(), size, alignment);
}

template <class LLAlloc>
__attribute__((always_inline)) inline void*
TevraDefaultAllocator<LLAlloc>::AllocateFromSystem(DefaultAllocatorThreadCaches::ThreadCache* cache, size_t size,
                                                   size_t alignment)
{
    size_t total;
    if (!DefaultAllocatorBlock::SystemSize(size, alignment, total))
        return nullptr;
    bool inHeap = false;
    void* block;
    if constexpr (DefaultAllocatorBlock::kHeapTakesTags<LLAlloc>)
        block = LLAlloc::Malloc(total, inHeap);
    else
        block = LLAlloc::Malloc(total);
    if (__builtin_expect(block == nullptr, 0))
        return nullptr;
    const uint64_t tag = TagFor(block, alignment, inHeap);
    void* ptr = WriteHeader(block, size, alignment, tag);
    if (tag == 0 && __builtin_expect(!m_PageTable.RegisterInline(ptr), 0))
    {
        LLAlloc::Free(block);
        return nullptr;
    }
    m_Caches.CountAllocation(cache, static_cast<int64_t>(size));
    return ptr;
}

template <class LLAlloc>
void* TevraDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    uint64_t tagged = 0;
    if (IsLiveTagged(ptr, tagged))
    {
        // A tagged block moves to a block of the new size and alignment (tagged or registered as
        // it comes), its contents with it.
        const size_t oldSize = static_cast<size_t>((tagged & DefaultAllocatorBlock::kSizeMask) >> 1);
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, ptr, size < oldSize ? size : oldSize);
        FreeTagged(ptr, tagged);
        return moved;
    }
    FAIL_IF_V(!Contains(ptr), nullptr, "%s: reallocating a block it does not own", GetName());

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
    m_PageTable.Unregister(ptr);
    uint8_t* newStart = static_cast<uint8_t*>(LLAlloc::Realloc(oldStart, total));
    if (newStart == nullptr)
    {
        if (!m_PageTable.Register(ptr))
            TEVRA_LOG_ERROR("%s: could not track a block after a failed reallocation", GetName());
        return nullptr;
    }

    const size_t newGap = DefaultAllocatorBlock::GapFor(reinterpret_cast<uintptr_t>(newStart), alignment);
    uint8_t* newPtr = newStart + 8 + newGap;
    if (newGap != oldGap)
        memmove(newPtr, newStart + 8 + oldGap, keep);
    WriteHeader(newStart, size, alignment, 0);

    if (!m_PageTable.Register(newPtr))
    {
        TEVRA_LOG_ERROR("%s: out of memory tracking a reallocated block of %zu bytes", GetName(), size);
        LLAlloc::Free(newStart);
        m_Caches.CountFree(m_Caches.Current(), static_cast<int64_t>(oldSize));
        return nullptr;
    }
    m_Caches.CountResize(m_Caches.Current(), static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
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
    FAIL_IF(!TryDeallocate(ptr), "%s: freeing a block it does not own", GetName());
}

template <class LLAlloc>
bool TevraDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    return TryDeallocateInline(ptr);
}

template <class LLAlloc>
__attribute__((always_inline)) inline bool TevraDefaultAllocator<LLAlloc>::TryDeallocateInline(void* ptr)
{
    uint64_t header;
    if (IsLiveTagged(ptr, header))
        return FreeTagged(ptr, header);
    // The header is read only once the page table has vouched for the block (null and
    // misaligned pointers never are).
    AllocationPageTable::Found found;
    const int set = m_PageTable.LookUpWithoutLock(ptr, found);
    if (set < 0)
        return TryDeallocateLocked(ptr);
    return set != 0 && FreeOwned(ptr, &found);
}

template <class LLAlloc>
bool TevraDefaultAllocator<LLAlloc>::TryDeallocateLocked(void* ptr)
{
    return m_PageTable.Contains(ptr) && FreeOwned(ptr, nullptr);
}

template <class LLAlloc>
__attribute__((always_inline)) inline bool
TevraDefaultAllocator<LLAlloc>::FreeOwned(void* ptr, const AllocationPageTable::Found* found)
{
    // A kept block's header says it is free already.
    const uint64_t header = DefaultAllocatorBlock::LoadHeader(ptr);
    if ((header & DefaultAllocatorBlock::kKeptBit) != 0)
        return false;
    const size_t size = static_cast<size_t>((header & DefaultAllocatorBlock::kSizeMask) >> 1);
    const size_t gap = DefaultAllocatorBlock::GapOf(ptr, header);
    DefaultAllocatorThreadCaches::ThreadCache* cache = m_Caches.Existing();
    if (KeepFreed(cache, ptr, header, size, gap))
        return true;
    // Cleared under the page table's lock: of two threads freeing the block, one does.
    if (!(found != nullptr ? m_PageTable.UnregisterFound(ptr, *found) : m_PageTable.UnregisterInline(ptr)))
        return false;
    // A thread without its cache counts in the shared counters (the totals add both up).
    m_Caches.CountFree(cache, static_cast<int64_t>(size));
    LLAlloc::Free(static_cast<uint8_t*>(ptr) - 8 - gap);
    return true;
}

template <class LLAlloc>
bool TevraDefaultAllocator<LLAlloc>::Contains(const void* ptr) const
{
    uint64_t header;
    if (IsLiveTagged(ptr, header))
        return true;
    return m_PageTable.ContainsInline(ptr) &&
           (DefaultAllocatorBlock::LoadHeader(ptr) & DefaultAllocatorBlock::kKeptBit) == 0;
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    return static_cast<size_t>((DefaultAllocatorBlock::LoadHeader(ptr) & DefaultAllocatorBlock::kSizeMask) >> 1);
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetAllocatedMemorySize() const
{
    return static_cast<size_t>(m_Caches.GetLiveBytes());
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_Caches.GetLiveBytes()) +
           static_cast<size_t>(m_Caches.GetLiveBlocks()) * DefaultAllocatorBlock::kBlockOverhead;
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetPeakAllocatedMemorySize() const
{
    return static_cast<size_t>(m_Caches.GetPeakBytes());
}

template <class LLAlloc>
void TevraDefaultAllocator<LLAlloc>::ResetPeakAllocatedMemorySize()
{
    m_Caches.ResetPeak();
}

template <class LLAlloc>
size_t TevraDefaultAllocator<LLAlloc>::GetAllocatorOverhead() const
{
    m_Caches.ReleaseCurrentThread();
    return static_cast<size_t>(m_Caches.GetLiveBlocks()) * DefaultAllocatorBlock::kBlockOverhead +
           m_PageTable.GetOverhead();
}

template <class LLAlloc>
void TevraDefaultAllocator<LLAlloc>::FrameMaintenance(bool)
{
    m_Caches.ReleaseCurrentThread();
    m_PageTable.ReleaseEmptyNodes();
}

template <class LLAlloc>
int TevraDefaultAllocator<LLAlloc>::GetNumberOfAllocations() const
{
    return static_cast<int>(m_Caches.GetLiveBlocks());
}

#pragma once
// The general-purpose allocator ("ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX"): blocks
// from the system heap with a one-word header, tracked in a page table so that the allocator
// can tell its own blocks from any other pointer.
//
// Block layout: the user pointer p is aligned; the 8 bytes before it hold the requested size
// shifted left by one, bit 0 set when there is a gap between the system block's start and
// the header. With a gap of g bytes, the 32-bit word before the header holds g * 2 + 1 and
// (for g >= 5) the first g - 4 bytes of the gap are 0xAB. The system block starts at p - 8 - g.
//
// A small block freed with a 16-byte alignment's room is kept by the freeing thread for its next
// request of that size (see DefaultAllocatorThreadCaches): it is then neither contained nor live,
// its header word has bit 63 set, and freeing it again is refused.
//
// A block of the small-block heap whose user pointer is 16 bytes past its start (a gap of 8, as
// a 16-byte alignment gives) is not in the page table: its header carries the allocator's tag in
// bits 48-62 while it is live or kept, and the gap word before it reads 17. The heap's blocks can
// be read 16 bytes before any pointer into them, so that a pointer is told to be such a block of
// this allocator from its header alone; freeing one clears the header with one compare-and-swap.
// Tags are numbered 1 to 255; a number comes back when its allocator is destroyed, and an
// allocator made while all are taken has no tag and registers every block.
#include "Runtime/Allocator/AllocationPageTable.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DefaultAllocatorThreadCache.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

// The allocators' tag numbers (TevraDefaultAllocator.cpp).
namespace DefaultAllocatorTags
{
// A free number from 1 to 255, 0 when none is left.
uint32_t Take();
void Give(uint32_t number);
// Holds a number for its owner's life.
struct Held
{
    explicit Held(bool wanted) : number(wanted ? Take() : 0) {}
    ~Held() { Give(number); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    const uint32_t number;
};
} // namespace DefaultAllocatorTags

template <class LLAlloc>
class TevraDefaultAllocator : public BaseAllocator
{
public:
    explicit TevraDefaultAllocator(const char* name);
    ~TevraDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // Statistics are counted by each thread and summed when asked.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    void ResetPeakAllocatedMemorySize() override;
    // The calling thread's kept blocks go back to the system first, so that the figure is that
    // of the live blocks (other threads keep theirs until they end or run frame maintenance).
    size_t GetAllocatorOverhead() const override;
    // The calling thread's kept blocks go back to the system, and page-table nodes emptied since
    // the last frame leave the table.
    void FrameMaintenance(bool cleanup) override;
    int GetNumberOfAllocations() const override;

    // Allocate and TryDeallocate, inline for the memory manager's entry points, which know the
    // allocator behind a label is this one (TevraDefaultAllocatorImpl.h).
    inline void* AllocateInline(size_t size, size_t alignment);
    inline bool TryDeallocateInline(void* ptr);

    // Block header inspection (reports and tests).
    static bool HasGap(const void* ptr);
    static size_t GetGap(const void* ptr);
    const AllocationPageTable& GetPageTable() const { return m_PageTable; }

private:
    static inline void* WriteHeader(void* systemBlock, size_t size, size_t alignment, uint64_t tag);
    // The tag a block at `systemBlock` would carry for this alignment (0: it goes into the page
    // table); inHeap: the block is the small-block heap's.
    inline uint64_t TagFor(const void* systemBlock, size_t alignment, bool inHeap) const;
    // Whether `ptr` is a live (not kept) tagged block of this allocator, and its header then.
    inline bool IsLiveTagged(const void* ptr, uint64_t& header) const;
    // Keeps a freed block (header `header`, `size` bytes, gap `gap`) in the thread's cache when
    // it has room: marked kept and counted free; false when it is not kept.
    inline bool KeepFreed(DefaultAllocatorThreadCaches::ThreadCache* cache, void* ptr, uint64_t header, size_t size,
                          size_t gap);
    // Frees a live tagged block whose header read `header`: kept by the thread, or its header
    // cleared (one of two threads freeing it does) and the block given back.
    inline bool FreeTagged(void* ptr, uint64_t header);
    void ReleaseBlock(void* ptr);
    // The path through the system heap and the page table, counted in `cache` (the calling
    // thread's, or null for the shared counters).
    inline void* AllocateFromSystem(DefaultAllocatorThreadCaches::ThreadCache* cache, size_t size, size_t alignment);
    // Allocation by a thread that has no cache yet.
    __attribute__((noinline)) void* AllocateWithoutCache(size_t size, size_t alignment);
    // Frees a block the page table vouched for: kept by the thread, or given back to the system
    // (unregistered first, under the table's lock).
    // `found`: where the page table's lookup found it (null: not known).
    inline bool FreeOwned(void* ptr, const AllocationPageTable::Found* found);
    // TryDeallocate when the lookup without the lock met nodes leaving the tree.
    __attribute__((noinline)) bool TryDeallocateLocked(void* ptr);
    // Unregisters a kept block (or clears its tag) and gives it back to the system.
    static void ReleaseKept(void* allocator, void* ptr);

    // The tag's number, given back once the caches below have released their blocks; the tag in
    // a header's bits 48-62 (0: none).
    DefaultAllocatorTags::Held m_TagNumber;
    const uint64_t m_Tag;
    AllocationPageTable m_PageTable;
    // After the page table: the caches give their blocks back through it when destroyed.
    mutable DefaultAllocatorThreadCaches m_Caches;
};

extern template class TevraDefaultAllocator<LowLevelAllocator>;

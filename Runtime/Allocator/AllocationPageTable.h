#pragma once
// One bit per 16-byte granule of address space, set for every live block an allocator hands
// out, so that "is this one of mine?" is answered in four indexed steps for any pointer.
//
// An address splits into a 4 GB region (bits 32-63), a level-1 index (bits 25-31), a level-2
// index (bits 18-24), a level-3 index (bits 13-17), a leaf word (bits 9-12) and a bit (4-8).
// Nodes are created on demand and freed when their last bit clears (a few freed nodes below
// the roots are kept per stripe for reuse, so that a block allocated and freed again and again
// does not go to the system each time). A region's root goes with its last block: that takes
// every stripe lock at once, so that no thread is walking the region while it goes.
// The table is safe to use from any thread: every 32 MB subtree is guarded by one of a set of
// stripe locks, so threads working in different parts of the address space do not contend.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Threads/SpinLock.h"

class AllocationPageTable
{
public:
    // Region slots searched first. A 64-bit heap (or a sanitizer's) spreads over many more
    // 4 GB regions; those are kept in an overflow list that grows as needed.
    enum
    {
        kPrimaryRegionSlots = 5,
        kOverflowChunkSlots = 64,
        kStripeCount = 64
    };

    AllocationPageTable();
    ~AllocationPageTable();
    AllocationPageTable(const AllocationPageTable&) = delete;
    AllocationPageTable& operator=(const AllocationPageTable&) = delete;

    // Sets the bit of a 16-byte-aligned pointer and counts `bytes` as live. False when a node
    // could not be allocated.
    bool Register(const void* ptr, size_t bytes = 0);
    // Clears the bit and takes `bytes` off the live count; false when the bit was not set.
    bool Unregister(const void* ptr, size_t bytes = 0);
    bool Contains(const void* ptr) const;

    // Live blocks and bytes, kept per stripe under the stripe locks the bits already take, so
    // that an allocator's statistics cost no further synchronisation.
    int64_t GetLiveBlocks() const;
    uint64_t GetLiveBytes() const;
    // Highest live byte count seen; exact to within kPeakGranularity per stripe.
    uint64_t GetPeakBytes() const;
    static constexpr uint64_t kPeakGranularity = 16 * 1024;

    // Bytes held by the table: nodes, and the overflow region list (which only grows).
    size_t GetOverhead() const;
    size_t GetRegionListOverhead() const { return m_RegionListOverhead.load(std::memory_order_relaxed); }
    // Number of 4 GB regions that hold blocks.
    int GetRegionCount() const;

private:
    struct RootNode;
    struct Level2Node;
    struct Level3Node;
    struct LeafNode;
    struct RegionSlot
    {
        std::atomic<uint32_t> highWord{0};
        std::atomic<RootNode*> root{nullptr};
    };
    struct OverflowChunk
    {
        RegionSlot slots[kOverflowChunkSlots];
        std::atomic<OverflowChunk*> next{nullptr};
    };
    enum NodeKind
    {
        kLevel2Kind,
        kLevel3Kind,
        kLeafKind,
        kNodeKinds
    };
    enum
    {
        kSparesPerKind = 2
    };
    struct alignas(64) Stripe
    {
        mutable SpinLock lock;
        // Emptied nodes (all zero again) kept for reuse; guarded by the lock.
        void* spares[kNodeKinds][kSparesPerKind] = {};
        int spareCount[kNodeKinds] = {};
        // Written under the lock, read by the statistics without it.
        std::atomic<int64_t> liveBlocks{0};
        std::atomic<int64_t> nodeBytes{0}; // nodes below the roots
        std::atomic<uint64_t> liveBytes{0};
        uint64_t peakCheckpoint = 0;
    };

    static uint32_t HighWord(uintptr_t address) { return static_cast<uint32_t>(address >> 32); }
    Stripe& StripeFor(uintptr_t address) const;
    RootNode* FindRoot(uint32_t highWord) const;
    RegionSlot* FindSlot(uint32_t highWord) const;
    // Creates the region's root when it has none; false when no memory was left
    // (`regionUntracked` when it was the region list that could not grow).
    bool CreateRoot(uint32_t highWord, bool& regionUntracked);
    // Frees the region's root when it has no children left (no lock held on entry).
    void ReleaseRootIfEmpty(uint32_t highWord);
    void* NewNode(size_t size);
    void DeleteNode(void* node, size_t size);
    // Nodes below the root, through the stripe's spares (stripe lock held).
    void* TakeNode(Stripe& stripe, NodeKind kind, size_t size);
    void GiveNode(Stripe& stripe, NodeKind kind, void* node, size_t size);
    void ReportRegionOverflow();
    void UpdatePeak();

    RegionSlot m_Primary[kPrimaryRegionSlots];
    std::atomic<OverflowChunk*> m_Overflow{nullptr};
    std::atomic<size_t> m_Overhead{0}; // roots and region lists
    std::atomic<size_t> m_RegionListOverhead{0};
    std::atomic<uint64_t> m_PeakBytes{0};
    SpinLock m_StructureLock;
    mutable Stripe m_Stripes[kStripeCount];
};

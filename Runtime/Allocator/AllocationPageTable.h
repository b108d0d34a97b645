#pragma once
// One bit per 16-byte granule of address space, set for every live block an allocator hands
// out, so that "is this one of mine?" is answered in four indexed steps for any pointer.
//
// An address splits into a 4 GB region (bits 32-63), a level-1 index (bits 25-31), a level-2
// index (bits 18-24), a level-3 index (bits 13-17), a leaf word (bits 9-12) and a bit (4-8).
//
// Lookups take no lock: every 32 MB subtree has a stripe whose sequence number changes only
// while nodes are taken out of the tree, and a lookup that saw it change looks again under the
// stripe's lock. Registration takes the stripe lock, which threads working in different parts
// of the address space do not share.
//
// Nodes are created on demand. A node whose last bit clears stops counting as overhead at once
// but stays in place, so that blocks freed and allocated again (an unload and the next load, a
// block allocated and freed again and again) find their nodes there: emptied nodes leave the
// tree at frame maintenance, or when the table's emptied nodes pass kEmptyNodeBudget bytes (the
// stripe that empties one then takes its own out). Each stripe keeps a list of the places where
// its nodes emptied, so that taking them out costs in proportion to those nodes, not to the
// stripe's 32 MB subtrees (a stripe whose list could not grow walks the subtrees instead).
// Nodes that left the tree are kept for reuse (a lookup may still be reading one) and go back to
// the system with the table. A region's root stays with its slot.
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
    // The same, inline (AllocationPageTableLookup.h): the allocators' per-block paths. A
    // constant `bytes` of 0 leaves the byte count and the peak out.
    bool RegisterInline(const void* ptr, size_t bytes = 0);
    bool UnregisterInline(const void* ptr, size_t bytes = 0);
    bool Contains(const void* ptr) const;
    // The same, inline (AllocationPageTableLookup.h).
    bool ContainsInline(const void* ptr) const;
    // The lookup without the lock: 1 when the bit is set, 0 when not, -1 when nodes were leaving
    // the tree meanwhile (Contains then answers).
    int LookUpWithoutLock(const void* ptr) const;
    // Where a lookup without the lock found a block, for unregistering it without a second walk.
    struct Found;
    int LookUpWithoutLock(const void* ptr, Found& found) const;
    // Unregister for a block the lookup found set (AllocationPageTableLookup.h): the same result.
    bool UnregisterFound(const void* ptr, const Found& found);

    // Live blocks and bytes, kept per stripe under the stripe locks the bits already take, so
    // that an allocator's statistics cost no further synchronisation.
    int64_t GetLiveBlocks() const;
    uint64_t GetLiveBytes() const;
    // Highest live byte count seen; exact to within kPeakGranularity per stripe.
    uint64_t GetPeakBytes() const;
    static constexpr uint64_t kPeakGranularity = 16 * 1024;

    // Bytes held by the table for live blocks: nodes that hold bits, the roots of regions with
    // blocks, and the overflow region list (which only grows).
    size_t GetOverhead() const;
    size_t GetRegionListOverhead() const { return m_RegionListOverhead.load(std::memory_order_relaxed); }
    // Number of 4 GB regions that hold blocks.
    int GetRegionCount() const;
    // Takes the emptied nodes out of the tree (kept for reuse).
    void ReleaseEmptyNodes();
    // Bytes of the nodes that are empty and still in the tree.
    size_t GetEmptyNodeBytes() const;
    // The most that emptied nodes may hold in the tree before they leave it: about 15,000 leaves,
    // enough for the blocks of 120 MB of heap. Each stripe adds its emptied bytes to the shared
    // total kEmptyNodePublishStep at a time (a leaf that empties and fills again and again, as
    // the blocks of a thread's scratch work come and go, then writes nothing other threads
    // write), so the total may pass the budget by one node and what the other stripes have not
    // added yet.
    static constexpr size_t kEmptyNodeBudget = 1024 * 1024;
    static constexpr int64_t kEmptyNodePublishStep = 4096;

    // An address's indices at each level (internal).
    struct Index;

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
        // A stripe's list of emptied places starts with room for this many and doubles as
        // needed, up to the most a stripe may list (beyond it, the stripe's release walks).
        kFirstEmptiedPlaces = 32,
        kMostEmptiedPlaces = 16384
    };
    // Where an emptied node hangs: its parent (a root, level-2 or level-3 node) and its index.
    struct EmptiedPlace
    {
        void* parent;
        uint32_t index;
        uint32_t kind; // NodeKind of the node
    };
    // A stripe's list, guarded by its lock. Every node of the stripe that is in the tree and
    // empty has its place here unless `overflowed`; places of nodes that filled again, and
    // repeats, stay until the list is pruned.
    struct EmptiedPlaces
    {
        EmptiedPlace* places = nullptr;
        int count = 0;
        int capacity = 0;
        bool overflowed = false;
    };
    // What every registration and free touches comes first, in one cache line.
    struct alignas(64) Stripe
    {
        mutable SpinLock lock;
        // Odd while nodes are being taken out of the stripe's subtrees; changes each time.
        std::atomic<uint32_t> sequence{0};
        // The region root the stripe's last registration used (roots stay with their slots).
        uint32_t lastHighWord = 0;
        RootNode* lastRoot = nullptr;
        // The leaf the last registration walked to, by its address >> 13 (until nodes leave the
        // stripe's tree): blocks allocated one after the other mostly share it.
        uintptr_t lastLeafKey = ~uintptr_t(0);
        LeafNode* lastLeaf = nullptr;
        // The same for lookups without the lock: the region's high word in the upper half, its
        // primary slot + 1 in the lower (0: none yet).
        std::atomic<uint64_t> regionHint{0};
        // Written under the lock, read by the statistics without it.
        std::atomic<int64_t> liveBlocks{0};
        std::atomic<uint64_t> liveBytes{0};
        uint64_t peakCheckpoint = 0;
        std::atomic<int64_t> nodeBytes{0}; // nodes below the roots that hold bits
        // Guarded by the lock: the stripe's nodes that are empty and in the tree, and their bytes
        // (read by the statistics without it), of which `unpublished` are not in the shared total.
        int emptyNodes = 0;
        std::atomic<int64_t> emptyBytes{0};
        int64_t unpublished = 0;
        EmptiedPlaces emptied;
    };
    struct NodePool
    {
        void** nodes = nullptr;
        size_t count = 0;
        size_t capacity = 0;
        size_t made = 0; // nodes of this kind taken from the system
    };

    static uint32_t HighWord(uintptr_t address) { return static_cast<uint32_t>(address >> 32); }
    static Index Split(uintptr_t address);
    Stripe& StripeFor(uintptr_t address) const;
    RootNode* FindRoot(uint32_t highWord) const;
    RegionSlot* FindSlot(uint32_t highWord) const;
    // The region's root through the stripe's memory of the last one (stripe lock held).
    RootNode* FindRootLocked(Stripe& stripe, uint32_t highWord) const;
    // Creates the region's root when it has none; false when no memory was left
    // (`regionUntracked` when it was the region list that could not grow).
    bool CreateRoot(uint32_t highWord, bool& regionUntracked);
    void* NewNode(size_t size);
    // Nodes below the roots come from the pool of nodes that left the tree, else the system.
    void* TakeNode(NodeKind kind, size_t size);
    void PoolNode(NodeKind kind, void* node);
    template <class T>
    static T AddLocked(std::atomic<T>& value, T delta);
    // The leaf of `a` under the stripe's last region, null when the address is in another
    // region or a node on the way is missing (stripe lock held).
    LeafNode* LeafUnderLastRegion(const Stripe& stripe, uintptr_t a) const;
    // Registration when the region or a node on the way is missing: creates them.
    __attribute__((noinline)) bool RegisterCreatingNodes(const void* ptr, size_t bytes);
    // Unregistration when the block is not under the stripe's last region: searches the regions.
    __attribute__((noinline)) bool UnregisterSearching(const void* ptr, size_t bytes);
    // The leaf of `ptr` lost its last bit (stripe lock held): the nodes above it count it.
    __attribute__((noinline)) void EmptyAncestorsOf(Stripe& stripe, const void* ptr);
    // Sets the bit and counts the block (stripe lock held); true when the total may be a new
    // peak.
    bool SetBitLocked(Stripe& stripe, LeafNode* leaf, const void* ptr, size_t bytes);
    // Clears the block's bit in its leaf and uncounts it, the nodes above too when the leaf lost
    // its last (stripe lock held); false when the bit was not set.
    bool ClearBitLocked(Stripe& stripe, LeafNode* leaf, const void* ptr, size_t bytes);
    // Nodes of the stripe became empty (or, with negative figures, held bits again).
    void CountEmpty(Stripe& stripe, int nodes, int64_t bytes);
    // A leaf got its first bit, or lost its last: the nodes above count it (stripe lock held).
    void FillAncestors(Stripe& stripe, Level2Node* l2, Level3Node* l3);
    __attribute__((noinline)) void FillAncestorsOf(Stripe& stripe, const void* ptr);
    void EmptyAncestors(Stripe& stripe, RootNode* root, Level2Node* l2, Level3Node* l3, const Index& ix);
    // Remembers where a node of the stripe emptied (stripe lock held).
    void NoteEmptied(Stripe& stripe, NodeKind kind, void* parent, uint32_t index);
    // Makes room for one more place in the stripe's list: forgets the places of nodes that
    // filled again and the repeats, then grows the list; false when it cannot.
    bool RoomForPlace(EmptiedPlaces& list);
    // Sets the count of the node at a place that holds one (stripe lock held).
    void SetNodeCount(const EmptiedPlace& place, int64_t count);
    // The node at an emptied place, null when the place holds none or a node with bits.
    void* EmptyNodeAt(const EmptiedPlace& place) const;
    // Take the node at a place out of the tree when its subtree holds no bit (stripe lock held).
    void ReleaseLeafIfEmpty(Level3Node* parent, uint32_t index);
    void ReleaseLevel3IfEmpty(Level2Node* parent, uint32_t index);
    void ReleaseLevel2IfEmpty(RootNode* parent, uint32_t index);
    // Walks all of the stripe's subtrees for emptied nodes (stripe lock held).
    void ReleaseEmptyNodesByWalking(size_t stripeIndex);
    // Whether the bit of `a` is set; without the stripe lock, the caller checks the stripe's
    // sequence around it.
    bool IsSet(const Stripe& stripe, uintptr_t a) const;
    LeafNode* FindLeaf(const Stripe& stripe, uintptr_t a) const;
    bool ContainsLocked(const Stripe& stripe, uintptr_t a) const;
    // Takes the stripe's emptied nodes out of the tree (stripe lock held).
    void ReleaseEmptyNodes(Stripe& stripe);
    void ReportRegionOverflow();
    void UpdatePeak();
    template <class Visit>
    void ForEachRoot(Visit visit) const;

    RegionSlot m_Primary[kPrimaryRegionSlots];
    std::atomic<OverflowChunk*> m_Overflow{nullptr};
    std::atomic<size_t> m_RegionListOverhead{0};
    std::atomic<uint64_t> m_PeakBytes{0};
    SpinLock m_StructureLock;
    SpinLock m_PoolLock;
    NodePool m_Pools[kNodeKinds];
    // Bytes of all stripes' emptied nodes in the tree (changed as nodes empty and fill).
    // The stripes' emptied bytes, less what each has not added yet.
    std::atomic<int64_t> m_EmptyNodeBytes{0};
    mutable Stripe m_Stripes[kStripeCount];
};

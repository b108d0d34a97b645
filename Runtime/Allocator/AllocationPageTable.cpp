/*
 * Records which addresses hold live blocks in a tree: a root per 4 GB region, then level-2,
 * level-3 and leaf nodes, whose bits mark the blocks. The address space is divided into stripes,
 * each with a lock, counters and a cached root and leaf. Registering builds missing nodes on the
 * way down, and unregistering clears the bit. Emptied nodes stay attached until their bytes pass a
 * budget, then move to pools for reuse, because a lookup without the lock may still be reading
 * them. Roots stay until the destructor.
 */
#include "Runtime/Allocator/AllocationPageTable.h"
#include "Runtime/Allocator/AllocationPageTableLookup.h"
#include <cstdlib>
#include <cstring>
#include <new>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
using Index = AllocationPageTable::Index;

// Relaxed order is enough where the stripe lock already orders the access or where the value is
// just a statistic.
template <class T>
inline T Load(const std::atomic<T>& value)
{
    return value.load(std::memory_order_relaxed);
}
} // namespace

AllocationPageTable::AllocationPageTable()
{
    // The sizes follow from the fan-out: 128 pointers and a 64-bit count make 1032 bytes, and 32
    // pointers and a count make 264. A leaf has a 32-bit count and 64 further bytes. One leaf
    // covers 8 KB of addresses, a level-3 node 256 KB, a level-2 node 32 MB and a root 4 GB.
    static_assert(sizeof(LeafNode) == 68 && sizeof(Level3Node) == 264 && sizeof(Level2Node) == 1032 &&
                      sizeof(RootNode) == 1032,
                  "page table node sizes");
}

// Calls visit with the high word and root of each occupied slot, primary slots first. It takes no
// lock: the acquire load of root pairs with the release store in CreateRoot, so a root that is
// seen comes with its high word. A region added meanwhile may be missed.
template <class Visit>
void AllocationPageTable::ForEachRoot(Visit visit) const
{
    for (const RegionSlot& slot : m_Primary)
        if (RootNode* root = slot.root.load(std::memory_order_acquire))
            visit(slot.highWord.load(std::memory_order_relaxed), root);
    for (OverflowChunk* chunk = m_Overflow.load(std::memory_order_acquire); chunk != nullptr;
         chunk = chunk->next.load(std::memory_order_acquire))
        for (const RegionSlot& slot : chunk->slots)
            if (RootNode* root = slot.root.load(std::memory_order_acquire))
                visit(slot.highWord.load(std::memory_order_relaxed), root);
}

// Takes no locks, so no other thread may still use the table. Children are freed before their
// parent, since the parent holds the sole pointers to them.
AllocationPageTable::~AllocationPageTable()
{
    ForEachRoot(
        [](uint32_t, RootNode* root)
        {
            for (std::atomic<Level2Node*>& l2Slot : root->children)
            {
                Level2Node* l2 = Load(l2Slot);
                if (l2 == nullptr)
                    continue;
                for (std::atomic<Level3Node*>& l3Slot : l2->children)
                {
                    Level3Node* l3 = Load(l3Slot);
                    if (l3 == nullptr)
                        continue;
                    // An empty child slot is null, which free ignores.
                    for (std::atomic<LeafNode*>& leaf : l3->children)
                        free(Load(leaf));
                    free(l3);
                }
                free(l2);
            }
            free(root);
        });
    // Pooled nodes have left the tree, so none of them was freed by the walk above.
    for (NodePool& pool : m_Pools)
    {
        for (size_t i = 0; i < pool.count; ++i)
            free(pool.nodes[i]);
        free(pool.nodes);
    }
    for (Stripe& stripe : m_Stripes)
        free(stripe.emptied.places);
    OverflowChunk* chunk = m_Overflow.load(std::memory_order_relaxed);
    while (chunk != nullptr)
    {
        // The link is read before the chunk that holds it is freed. The chunk was built by
        // placement new, hence the explicit destructor call.
        OverflowChunk* next = chunk->next.load(std::memory_order_relaxed);
        chunk->~OverflowChunk();
        free(chunk);
        chunk = next;
    }
}

void* AllocationPageTable::NewNode(size_t size)
{
    // Nodes come zeroed from the system heap, not through labels: the table serves the
    // allocators that the labels lead to.
    return calloc(1, size);
}

// Hands out an all-zero node of one kind, from the pool if possible, or null when memory runs out.
// The size must be that of the kind, as a pool mixes no sizes. The pool lock is shared by the
// stripes and is taken while a stripe lock is held, so code under it must not take a stripe lock.
void* AllocationPageTable::TakeNode(NodeKind kind, size_t size)
{
    NodePool& pool = m_Pools[kind];
    SpinLock::AutoLock lock(m_PoolLock);
    // A node that left the tree is empty again, all zero: it is reused as it is.
    if (pool.count > 0)
        return pool.nodes[--pool.count];
    // Every node made has a place in the pool from the start, so that a node leaving the tree
    // can always be kept.
    if (pool.made == pool.capacity)
    {
        // The capacity goes 64, 128, 256 and so on, following the nodes made and not those
        // waiting: the 65th node grows the array even when the pool is empty.
        const size_t capacity = pool.capacity == 0 ? 64 : pool.capacity * 2;
        void** nodes = static_cast<void**>(realloc(pool.nodes, capacity * sizeof(void*)));
        // A failed realloc leaves the old array valid, so the pool stays usable.
        if (nodes == nullptr)
            return nullptr;
        pool.nodes = nodes;
        pool.capacity = capacity;
    }
    void* node = NewNode(size);
    // A node is counted once, when it is made; taking it from the pool and returning it later does
    // not change the number.
    if (node != nullptr)
        ++pool.made;
    return node;
}

// The node must already be detached and all zero, with no children and no bits, because TakeNode
// hands it out again without clearing it.
void AllocationPageTable::PoolNode(NodeKind kind, void* node)
{
    NodePool& pool = m_Pools[kind];
    SpinLock::AutoLock lock(m_PoolLock);
    if (pool.count < pool.capacity)
        pool.nodes[pool.count++] = node;
    // Otherwise the node stays unreachable; a lookup may still read it, so it is never freed.
}

// Finds a region's slot without a lock, or returns null if the region has no root yet.
AllocationPageTable::RegionSlot* AllocationPageTable::FindSlot(uint32_t highWord) const
{
    auto matches = [highWord](const RegionSlot& slot)
    {
        // The root is tested first: a slot's high word means something only once its root is
        // published, and the acquire load makes that word visible.
        return slot.root.load(std::memory_order_acquire) != nullptr &&
               slot.highWord.load(std::memory_order_relaxed) == highWord;
    };
    // Slot 0 belongs to the addresses below 4 GB alone.
    if (highWord == 0)
        return matches(m_Primary[0]) ? const_cast<RegionSlot*>(&m_Primary[0]) : nullptr;
    // The search starts at 1, so no other region is looked for in slot 0; CreateRoot keeps to the
    // same split.
    for (int i = 1; i < kPrimaryRegionSlots; ++i)
        if (matches(m_Primary[i]))
            return const_cast<RegionSlot*>(&m_Primary[i]);
    for (OverflowChunk* chunk = m_Overflow.load(std::memory_order_acquire); chunk != nullptr;
         chunk = chunk->next.load(std::memory_order_acquire))
        for (RegionSlot& slot : chunk->slots)
            if (matches(slot))
                return &slot;
    return nullptr;
}

// The caller holds the stripe's lock, which guards the cached root. Roots do not leave the tree
// while the table lives, so unlike the cached leaf this cache never has to be dropped.
AllocationPageTable::RootNode* AllocationPageTable::FindRootLocked(Stripe& stripe, uint32_t highWord) const
{
    if (stripe.lastRoot != nullptr && stripe.lastHighWord == highWord)
        return stripe.lastRoot;
    RegionSlot* slot = FindSlot(highWord);
    RootNode* root = slot != nullptr ? slot->root.load(std::memory_order_acquire) : nullptr;
    if (root != nullptr)
    {
        stripe.lastHighWord = highWord;
        stripe.lastRoot = root;
        // The hint packs the high word into the upper half and the slot number plus one into the
        // lower: high word 0x7F in slot 2 gives 0x7F00000003. The plus one keeps the value
        // non-zero even for high word 0 in slot 0. Overflow slots get no hint.
        if (slot >= m_Primary && slot < m_Primary + kPrimaryRegionSlots)
            stripe.regionHint.store((uint64_t(highWord) << 32) | uint64_t(slot - m_Primary + 1),
                                    std::memory_order_relaxed);
    }
    return root;
}

// Makes sure a region has a root and returns false when memory runs out. regionUntracked is set
// just when no overflow chunk could be made, so the caller can report that case. It is called
// without a stripe lock.
bool AllocationPageTable::CreateRoot(uint32_t highWord, bool& regionUntracked)
{
    SpinLock::AutoLock lock(m_StructureLock);
    // Another thread may have created the root between the caller's lookup and this lock.
    if (FindSlot(highWord) != nullptr)
        return true;

    RegionSlot* slot = nullptr;
    if (highWord == 0)
        slot = &m_Primary[0];
    else
    {
        for (int i = 1; i < kPrimaryRegionSlots && slot == nullptr; ++i)
            if (m_Primary[i].root.load(std::memory_order_relaxed) == nullptr)
                slot = &m_Primary[i];
        if (slot == nullptr)
        {
            // More regions than the primary slots: keep tracking them in the overflow list.
            std::atomic<OverflowChunk*>* link = &m_Overflow;
            // Goes along the chunks until one has a free slot. A chunk added at the end has its
            // first slot free, so the loop ends there.
            while (slot == nullptr)
            {
                OverflowChunk* chunk = link->load(std::memory_order_relaxed);
                if (chunk == nullptr)
                {
                    void* memory = NewNode(sizeof(OverflowChunk));
                    if (memory == nullptr)
                    {
                        regionUntracked = true;
                        return false;
                    }
                    chunk = new (memory) OverflowChunk();
                    m_RegionListOverhead.fetch_add(sizeof(OverflowChunk), std::memory_order_relaxed);
                    // The release store publishes the chunk after its construction, because
                    // readers follow this list without the structure lock.
                    link->store(chunk, std::memory_order_release);
                }
                for (RegionSlot& candidate : chunk->slots)
                    if (candidate.root.load(std::memory_order_relaxed) == nullptr)
                    {
                        slot = &candidate;
                        break;
                    }
                link = &chunk->next;
            }
        }
    }

    RootNode* root = static_cast<RootNode*>(NewNode(sizeof(RootNode)));
    // The slot is still unused at this point, and a chunk added above stays in the list for the
    // next attempt.
    if (root == nullptr)
        return false;
    // The high word goes in before the root. A reader takes a non-null root as the sign that the
    // slot is filled, so the other order could show it a root with a stale high word.
    slot->highWord.store(highWord, std::memory_order_relaxed);
    slot->root.store(root, std::memory_order_release);
    return true;
}

void AllocationPageTable::ReportRegionOverflow()
{
    TEVRA_LOG_ERROR("Using memoryadresses from more than 16GB of memory");
}

// Runs when a leaf gets its first bit. A level-3 count is the number of its leaves with bits, a
// level-2 count the number of its level-3 nodes in use, so the climb stops at the first ancestor
// already in use. In a new subtree all three nodes move from empty to overhead, 68 + 264 + 1032 =
// 1364 bytes; under a level-3 node in use just the leaf's 68 do.
void AllocationPageTable::FillAncestors(Stripe& stripe, Level2Node* l2, Level3Node* l3)
{
    // A node that gets its first bit counts as overhead again.
    int filled = 1;
    int64_t bytesFilled = sizeof(LeafNode);
    if (AddLocked(l3->count, int64_t(1)) == 1)
    {
        ++filled;
        bytesFilled += sizeof(Level3Node);
        if (AddLocked(l2->count, int64_t(1)) == 1)
        {
            ++filled;
            bytesFilled += sizeof(Level2Node);
        }
    }
    AddLocked(stripe.nodeBytes, bytesFilled);
    CountEmpty(stripe, -filled, -bytesFilled);
}

// For callers that have only the address. The nodes are not tested for null: the leaf has just
// been given a bit, so its whole path is attached.
void AllocationPageTable::FillAncestorsOf(Stripe& stripe, const void* ptr)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    const Index ix = Split(a);
    RootNode* root = FindRootLocked(stripe, HighWord(a));
    Level2Node* l2 = Load(root->children[ix.l1]);
    FillAncestors(stripe, l2, Load(l2->children[ix.l2]));
}

// Keeps the stripe's own figures exact under its lock and passes changes to the shared total in
// steps, so that the stripes do not contend for one counter. What is held back may be negative,
// and after this call it is smaller than the step in either direction.
void AllocationPageTable::CountEmpty(Stripe& stripe, int nodes, int64_t bytes)
{
    stripe.emptyNodes += nodes;
    AddLocked(stripe.emptyBytes, bytes);
    stripe.unpublished += bytes;
    if (stripe.unpublished >= kEmptyNodePublishStep || stripe.unpublished <= -kEmptyNodePublishStep)
    {
        m_EmptyNodeBytes.fetch_add(stripe.unpublished, std::memory_order_relaxed);
        stripe.unpublished = 0;
    }
}

// Sums the exact stripe figures, not the shared total that lags behind them. No locks are taken,
// so the sum may mix moments, and a negative result is given as 0.
size_t AllocationPageTable::GetEmptyNodeBytes() const
{
    int64_t total = 0;
    for (const Stripe& stripe : m_Stripes)
        total += stripe.emptyBytes.load(std::memory_order_relaxed);
    return total > 0 ? static_cast<size_t>(total) : 0;
}

bool AllocationPageTable::Register(const void* ptr, size_t bytes)
{
    return RegisterInline(ptr, bytes);
}

// Registers a block and attaches whatever nodes its path lacks. It returns false when memory runs
// out, leaving the block unrecorded. A missing root costs one more pass: CreateRoot runs without
// the stripe lock, then the loop starts over and finds it.
bool AllocationPageTable::RegisterCreatingNodes(const void* ptr, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    const uint32_t highWord = HighWord(a);
    const Index ix = Split(a);
    Stripe& stripe = StripeFor(a);
    for (;;)
    {
        // Locked by hand and not by a scope, since the lock has to be dropped before CreateRoot,
        // the report and UpdatePeak.
        stripe.lock.Lock();
        RootNode* root = FindRootLocked(stripe, highWord);
        if (root == nullptr)
        {
            stripe.lock.Unlock();
            bool regionUntracked = false;
            bool created = CreateRoot(highWord, regionUntracked);
            // Reported with no table lock held, so the logging is free to allocate.
            if (regionUntracked)
                ReportRegionOverflow();
            if (!created)
                return false;
            continue;
        }

        // Missing nodes are attached empty: a failure further down leaves them as emptied
        // nodes, which leave the tree like any other.
        bool newL2 = false;
        bool newL3 = false;
        // Nodes attached in this call are already counted as empty; listing their places lets a
        // later release find them.
        auto fail = [&]
        {
            if (newL2)
                NoteEmptied(stripe, kLevel2Kind, root, ix.l1);
            if (newL3)
                NoteEmptied(stripe, kLevel3Kind, Load(root->children[ix.l1]), ix.l2);
            stripe.lock.Unlock();
            return false;
        };
        Level2Node* l2 = Load(root->children[ix.l1]);
        if (l2 == nullptr)
        {
            if ((l2 = static_cast<Level2Node*>(TakeNode(kLevel2Kind, sizeof(Level2Node)))) == nullptr)
                return fail();
            // Stored with release order, since a lookup may follow this pointer without the lock
            // and must find the node's contents ready.
            root->children[ix.l1].store(l2, std::memory_order_release);
            // Counts the level-2 nodes attached, in use or not. It is an atomic add because
            // stripes share a root, whereas a level-2 node and what lies below belong to a single
            // stripe.
            root->count.fetch_add(1, std::memory_order_relaxed);
            // A new node starts on the empty side of the books; the first bit set below it moves
            // it over.
            CountEmpty(stripe, 1, sizeof(Level2Node));
            newL2 = true;
        }
        Level3Node* l3 = Load(l2->children[ix.l2]);
        if (l3 == nullptr)
        {
            if ((l3 = static_cast<Level3Node*>(TakeNode(kLevel3Kind, sizeof(Level3Node)))) == nullptr)
                return fail();
            l2->children[ix.l2].store(l3, std::memory_order_release);
            CountEmpty(stripe, 1, sizeof(Level3Node));
            newL3 = true;
        }
        LeafNode* leaf = Load(l3->children[ix.l3]);
        if (leaf == nullptr)
        {
            if ((leaf = static_cast<LeafNode*>(TakeNode(kLeafKind, sizeof(LeafNode)))) == nullptr)
                return fail();
            l3->children[ix.l3].store(leaf, std::memory_order_release);
            // The leaf needs no entry in fail, as nothing after this point can run out of memory.
            CountEmpty(stripe, 1, sizeof(LeafNode));
        }
        // Addresses in the same 8 KB share this key, so the next block nearby can go straight to
        // the leaf.
        stripe.lastLeafKey = a >> 13;
        stripe.lastLeaf = leaf;
        const bool peak = SetBitLocked(stripe, leaf, ptr, bytes);
        stripe.lock.Unlock();
        // The peak needs the sum over the stripes, so it is worked out after this stripe's lock is
        // released.
        if (peak)
            UpdatePeak();
        return true;
    }
}

bool AllocationPageTable::Unregister(const void* ptr, size_t bytes)
{
    return UnregisterInline(ptr, bytes);
}

// Walks down without creating anything. A missing node on the path means the block was never
// registered here or is already gone, and the answer is false.
bool AllocationPageTable::UnregisterSearching(const void* ptr, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    Stripe& stripe = StripeFor(a);
    SpinLock::AutoLock lock(stripe.lock);
    const Index ix = Split(a);
    RootNode* root = FindRootLocked(stripe, HighWord(a));
    Level2Node* l2 = root != nullptr ? Load(root->children[ix.l1]) : nullptr;
    Level3Node* l3 = l2 != nullptr ? Load(l2->children[ix.l2]) : nullptr;
    LeafNode* leaf = l3 != nullptr ? Load(l3->children[ix.l3]) : nullptr;
    return leaf != nullptr && ClearBitLocked(stripe, leaf, ptr, bytes);
}

// The counterpart of FillAncestorsOf: the leaf has just lost its last bit but is still attached,
// so the path can be followed without null tests.
void AllocationPageTable::EmptyAncestorsOf(Stripe& stripe, const void* ptr)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    const Index ix = Split(a);
    RootNode* root = FindRootLocked(stripe, HighWord(a));
    Level2Node* l2 = Load(root->children[ix.l1]);
    EmptyAncestors(stripe, root, l2, Load(l2->children[ix.l2]), ix);
}

// Mirrors FillAncestors when a leaf loses its last bit. With two leaves in use under the level-3
// node its count goes from 2 to 1, and just the leaf's 68 bytes become empty. The nodes may be
// gone from the tree on return, so the caller must not use them afterwards.
void AllocationPageTable::EmptyAncestors(Stripe& stripe, RootNode* root, Level2Node* l2, Level3Node* l3,
                                         const Index& ix)
{
    // An emptied node stops counting as overhead now and stays in place for the next block.
    int emptied = 1;
    int64_t bytesEmptied = sizeof(LeafNode);
    NoteEmptied(stripe, kLeafKind, l3, ix.l3);
    if (AddLocked(l3->count, int64_t(-1)) == 0)
    {
        ++emptied;
        bytesEmptied += sizeof(Level3Node);
        NoteEmptied(stripe, kLevel3Kind, l2, ix.l2);
        if (AddLocked(l2->count, int64_t(-1)) == 0)
        {
            ++emptied;
            bytesEmptied += sizeof(Level2Node);
            NoteEmptied(stripe, kLevel2Kind, root, ix.l1);
        }
    }
    AddLocked(stripe.nodeBytes, -bytesEmptied);
    CountEmpty(stripe, emptied, bytesEmptied);
    // The budget is for the whole table, estimated from the shared total and this stripe's
    // unpublished part. What gets released is this stripe's share, as no other lock is held.
    if (m_EmptyNodeBytes.load(std::memory_order_relaxed) + stripe.unpublished > int64_t(kEmptyNodeBudget))
        ReleaseEmptyNodes(stripe);
}

// Used by RoomForPlace to mark and unmark nodes. The place must still hold a node, as its pointer
// is not tested. In a leaf's 32-bit count, -1 becomes 0xFFFFFFFF, which is just as far from
// looking empty.
void AllocationPageTable::SetNodeCount(const EmptiedPlace& place, int64_t count)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    if (place.kind == kLeafKind)
        Load(static_cast<Level3Node*>(place.parent)->children[place.index])
            ->count.store(static_cast<uint32_t>(count), relaxed);
    else if (place.kind == kLevel3Kind)
        Load(static_cast<Level2Node*>(place.parent)->children[place.index])->count.store(count, relaxed);
    else
        Load(static_cast<RootNode*>(place.parent)->children[place.index])->count.store(count, relaxed);
}

// Gives the node at a place if it is still attached and empty, and null if it has left or filled
// again.
void* AllocationPageTable::EmptyNodeAt(const EmptiedPlace& place) const
{
    switch (place.kind)
    {
    case kLeafKind:
    {
        LeafNode* leaf = Load(static_cast<Level3Node*>(place.parent)->children[place.index]);
        return leaf != nullptr && Load(leaf->count) == 0 ? leaf : nullptr;
    }
    case kLevel3Kind:
    {
        Level3Node* l3 = Load(static_cast<Level2Node*>(place.parent)->children[place.index]);
        return l3 != nullptr && Load(l3->count) == 0 ? l3 : nullptr;
    }
    default:
    {
        Level2Node* l2 = Load(static_cast<RootNode*>(place.parent)->children[place.index]);
        return l2 != nullptr && Load(l2->count) == 0 ? l2 : nullptr;
    }
    }
}

// Makes room for one more place and returns false when the stripe should give up its list. On
// success count is below capacity, which NoteEmptied relies on to append.
bool AllocationPageTable::RoomForPlace(EmptiedPlaces& list)
{
    // Forget the places whose nodes filled again, and the repeats (a node listed twice leaves the
    // tree once all the same, but takes room): each empty node kept is marked through its count
    // meanwhile, so that its other places find it taken. Counts below the roots are read under
    // the stripe lock, but for the region count's, to which an empty node is empty either way.
    int kept = 0;
    for (int i = 0; i < list.count; ++i)
        if (EmptyNodeAt(list.places[i]) != nullptr)
        {
            // With places A, B, A, where B has filled again, the first A is kept and marked, B is
            // dropped, and the second A finds a count of -1 and is dropped too.
            SetNodeCount(list.places[i], -1);
            list.places[kept++] = list.places[i];
        }
    // The marks must be gone before anything else reads the counts as zero or not.
    for (int i = 0; i < kept; ++i)
        SetNodeCount(list.places[i], 0);
    list.count = kept;
    // Grown while more than half of it still holds emptied nodes, so that pruning stays rare.
    if (list.capacity == 0 || list.count > list.capacity / 2)
    {
        // A list of the most places kept this full would be pruned again after a few more: the
        // stripe's release walks instead.
        if (list.capacity >= kMostEmptiedPlaces)
            return list.count <= list.capacity / 4 * 3;
        const int capacity = list.capacity == 0 ? kFirstEmptiedPlaces : list.capacity * 2;
        // From the system heap, like the nodes.
        void* places = realloc(list.places, sizeof(EmptiedPlace) * static_cast<size_t>(capacity));
        // The old array is still valid, so listing goes on if the pruning freed a place.
        if (places == nullptr)
            return list.count < list.capacity;
        list.places = static_cast<EmptiedPlace*>(places);
        list.capacity = capacity;
    }
    return true;
}

// Lists where an emptied node hangs, so that a release need not search the stripe. Entries are
// hints: a node that fills again keeps its entry, and the release tests it again.
void AllocationPageTable::NoteEmptied(Stripe& stripe, NodeKind kind, void* parent, uint32_t index)
{
    EmptiedPlaces& list = stripe.emptied;
    // The coming release walks the whole stripe, so there is no point in listing more.
    if (list.overflowed)
        return;
    // A block allocated and freed again and again empties the same node each time.
    for (int i = list.count > 4 ? list.count - 4 : 0; i < list.count; ++i)
        if (list.places[i].parent == parent && list.places[i].index == index)
            return;
    // This also handles the first call, when count and capacity are both 0.
    if (list.count == list.capacity && !RoomForPlace(list))
    {
        // No memory, or nodes emptied in more places than a list holds: walk the stripe instead.
        list.overflowed = true;
        return;
    }
    list.places[list.count++] = EmptiedPlace{parent, index, static_cast<uint32_t>(kind)};
}

// Does nothing if the leaf is gone or in use, so a place listed twice is harmless.
void AllocationPageTable::ReleaseLeafIfEmpty(Level3Node* parent, uint32_t index)
{
    LeafNode* leaf = Load(parent->children[index]);
    if (leaf == nullptr || Load(leaf->count) != 0)
        return;
    // Detached before it goes to the pool, so it cannot be handed out while it still hangs here. A
    // relaxed store will do, as the stripe's sequence tells lookups about the change.
    parent->children[index].store(nullptr, std::memory_order_relaxed);
    PoolNode(kLeafKind, leaf);
}

// Takes the leaves below along, since once this node is in the pool nothing would lead to them.
void AllocationPageTable::ReleaseLevel3IfEmpty(Level2Node* parent, uint32_t index)
{
    Level3Node* l3 = Load(parent->children[index]);
    if (l3 == nullptr || Load(l3->count) != 0)
        return;
    // No leaf below holds a bit: those still attached leave with it, all zero for reuse.
    for (uint32_t i = 0; i < 32; ++i)
        ReleaseLeafIfEmpty(l3, i);
    // Its count is 0 and its children are null by now, the state TakeNode expects.
    parent->children[index].store(nullptr, std::memory_order_relaxed);
    PoolNode(kLevel3Kind, l3);
}

// Clears the subtree from the bottom up and then detaches the node. The root stays even when its
// count reaches 0, because the stripes cache pointers to it.
void AllocationPageTable::ReleaseLevel2IfEmpty(RootNode* parent, uint32_t index)
{
    Level2Node* l2 = Load(parent->children[index]);
    if (l2 == nullptr || Load(l2->count) != 0)
        return;
    for (uint32_t i = 0; i < 128; ++i)
        ReleaseLevel3IfEmpty(l2, i);
    parent->children[index].store(nullptr, std::memory_order_relaxed);
    parent->count.fetch_sub(1, std::memory_order_relaxed);
    PoolNode(kLevel2Kind, l2);
}

// The fallback for a stripe without a complete list: it looks at the stripe's level-2 nodes in
// each region and lets go of what is empty.
void AllocationPageTable::ReleaseEmptyNodesByWalking(size_t stripeIndex)
{
    ForEachRoot(
        [&](uint32_t highWord, RootNode* root)
        {
            for (uint32_t l1 = 0; l1 < 128; ++l1)
            {
                // Skips the level-2 slots of other stripes, which this stripe's lock does not
                // protect. The rule has to match the one that assigns addresses to stripes, and
                // the mask needs kStripeCount to be a power of two.
                if (((l1 + highWord * 37u) & (kStripeCount - 1)) != stripeIndex)
                    continue;
                Level2Node* l2 = Load(root->children[l1]);
                if (l2 == nullptr)
                    continue;
                for (uint32_t l2Index = 0; l2Index < 128; ++l2Index)
                {
                    Level3Node* l3 = Load(l2->children[l2Index]);
                    if (l3 == nullptr)
                        continue;
                    // Leaves are tried first even under a level-3 node in use, since single leaves
                    // there may be empty.
                    for (uint32_t l3Index = 0; l3Index < 32; ++l3Index)
                        ReleaseLeafIfEmpty(l3, l3Index);
                    ReleaseLevel3IfEmpty(l2, l2Index);
                }
                ReleaseLevel2IfEmpty(root, l1);
            }
        });
}

// The caller holds the stripe's lock. Detaches the stripe's empty nodes between two changes of its
// sequence.
void AllocationPageTable::ReleaseEmptyNodes(Stripe& stripe)
{
    // Lookups that walk the stripe meanwhile see the sequence change and look again under the
    // lock, which this thread holds.
    const uint32_t sequence = Load(stripe.sequence);
    // The sequence is odd while nodes are leaving and even again afterwards, for example 6, 7, 8.
    // The fence keeps the odd value ahead of the detaching stores that follow.
    stripe.sequence.store(sequence + 1, std::memory_order_relaxed);
    AtomicReleaseFence();
    // A stripe whose list could not hold every place walks its subtrees.
    EmptiedPlaces* places = &stripe.emptied;
    if (places->overflowed)
        ReleaseEmptyNodesByWalking(static_cast<size_t>(&stripe - m_Stripes));
    else
    {
        // Leaves first, then the nodes above them: a place's parent is still in the tree when
        // its turn comes, and a node leaves once whichever of its places were listed.
        for (uint32_t kind : {uint32_t(kLeafKind), uint32_t(kLevel3Kind), uint32_t(kLevel2Kind)})
            for (int i = 0; i < places->count; ++i)
            {
                const EmptiedPlace& place = places->places[i];
                if (place.kind != kind)
                    continue;
                if (kind == kLeafKind)
                    ReleaseLeafIfEmpty(static_cast<Level3Node*>(place.parent), place.index);
                else if (kind == kLevel3Kind)
                    ReleaseLevel3IfEmpty(static_cast<Level2Node*>(place.parent), place.index);
                else
                    ReleaseLevel2IfEmpty(static_cast<RootNode*>(place.parent), place.index);
            }
    }
    // The listed parents may now be in the pool, so no entry can be kept past this point.
    places->count = 0;
    places->overflowed = false;
    // The cached leaf may be in the pool and serve another address later. The all-ones key matches
    // no address, because a shift by 13 leaves the top bits zero. The cached root stays valid.
    stripe.lastLeafKey = ~uintptr_t(0);
    stripe.lastLeaf = nullptr;
    // Every emptied node of the stripe has left the tree, and the shared total knows it at once.
    CountEmpty(stripe, -stripe.emptyNodes, -stripe.emptyBytes.load(std::memory_order_relaxed));
    // Sent at once whatever its size; a total left too high would make other stripes release too
    // early.
    m_EmptyNodeBytes.fetch_add(stripe.unpublished, std::memory_order_relaxed);
    stripe.unpublished = 0;
    // The release store makes the detached pointers visible to a lookup that sees the new even
    // value.
    stripe.sequence.store(sequence + 2, std::memory_order_release);
}

// Empties the stripes one after another, holding a single stripe lock at a time, so nodes may
// become empty again in a stripe already passed.
void AllocationPageTable::ReleaseEmptyNodes()
{
    for (Stripe& stripe : m_Stripes)
    {
        SpinLock::AutoLock lock(stripe.lock);
        if (stripe.emptyNodes > 0)
            ReleaseEmptyNodes(stripe);
    }
}

// The stripe must be the one the address belongs to, or the lock would not hold its nodes in
// place.
bool AllocationPageTable::ContainsLocked(const Stripe& stripe, uintptr_t a) const
{
    // Nodes were leaving the tree meanwhile: no node moves while the lock is held.
    SpinLock::AutoLock lock(stripe.lock);
    return IsSet(stripe, a);
}

bool AllocationPageTable::Contains(const void* ptr) const
{
    return ContainsInline(ptr);
}

// Counts the regions with at least one block. The root's own count will not do, since it includes
// level-2 nodes that are attached but empty.
int AllocationPageTable::GetRegionCount() const
{
    int count = 0;
    ForEachRoot(
        [&count](uint32_t, RootNode* root)
        {
            for (const std::atomic<Level2Node*>& child : root->children)
            {
                const Level2Node* l2 = child.load(std::memory_order_acquire);
                if (l2 != nullptr && Load(l2->count) > 0)
                {
                    ++count;
                    // This leaves the visitor for the current root, so a region counts once, and
                    // the walk goes on with the next.
                    return;
                }
            }
        });
    return count;
}

// The stripes are read without their locks, so while other threads register blocks the sum is an
// approximation; the same goes for GetLiveBytes.
int64_t AllocationPageTable::GetLiveBlocks() const
{
    int64_t total = 0;
    for (const Stripe& stripe : m_Stripes)
        total += stripe.liveBlocks.load(std::memory_order_relaxed);
    return total;
}

uint64_t AllocationPageTable::GetLiveBytes() const
{
    uint64_t total = 0;
    for (const Stripe& stripe : m_Stripes)
        total += stripe.liveBytes.load(std::memory_order_relaxed);
    return total;
}

// Raises the recorded peak and never lowers it. A failed exchange reloads peak, so with live at
// 100 and a peak of 80 the loop stops once another thread has stored 120.
void AllocationPageTable::UpdatePeak()
{
    const uint64_t live = GetLiveBytes();
    uint64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    while (live > peak && !m_PeakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed))
    {
    }
}

// The live bytes can be ahead of the recorded peak for a moment, so the larger of the two is
// given; nothing is stored.
uint64_t AllocationPageTable::GetPeakBytes() const
{
    const uint64_t live = GetLiveBytes();
    const uint64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    return live > peak ? live : peak;
}

// Adds the overflow chunks, one root per region with live blocks, and the nodes in use. Emptied
// nodes are left out and reported by GetEmptyNodeBytes. The sum is signed, since the unlocked
// reads may mix moments, and is cut off at 0.
size_t AllocationPageTable::GetOverhead() const
{
    int64_t total = static_cast<int64_t>(m_RegionListOverhead.load(std::memory_order_relaxed)) +
                    static_cast<int64_t>(GetRegionCount()) * static_cast<int64_t>(sizeof(RootNode));
    for (const Stripe& stripe : m_Stripes)
        total += stripe.nodeBytes.load(std::memory_order_relaxed);
    return total > 0 ? static_cast<size_t>(total) : 0;
}

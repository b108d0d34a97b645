#pragma once
// The page table's nodes and its lock-free lookup, inline for the allocators whose free path is
// an ownership test (AllocationPageTable.h describes the table).
#include "Runtime/Allocator/AllocationPageTable.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/SpinLock.h"

// Root and level-2 nodes: 128 children and a count; level-3 nodes: 32 children and a count;
// leaves: 16 words of 32 bits and a count. A leaf counts its bits, level-2 and level-3 nodes
// count their children that hold bits (so a node's count is 0 exactly when its subtree holds
// none); the root counts the children it has, so registrations in an existing subtree never touch
// memory shared with other stripes. Below the root, everything is written under the stripe
// lock of its subtree and read by lookups without it; root slots are written under the stripe
// of their subtree too.
struct AllocationPageTable::LeafNode
{
    std::atomic<uint32_t> words[16];
    std::atomic<uint32_t> count;
};
struct AllocationPageTable::Level3Node
{
    std::atomic<LeafNode*> children[32];
    std::atomic<int64_t> count;
};
struct AllocationPageTable::Level2Node
{
    std::atomic<Level3Node*> children[128];
    std::atomic<int64_t> count;
};
struct AllocationPageTable::RootNode
{
    std::atomic<Level2Node*> children[128];
    std::atomic<int64_t> count;
};

struct AllocationPageTable::Index
{
    uint32_t l1, l2, l3, word, bit;
};

struct AllocationPageTable::Found
{
    Stripe* stripe;
    LeafNode* leaf;
    // The stripe's sequence the lookup saw: while it holds, no node has left the stripe's tree.
    uint32_t sequence;
};

inline AllocationPageTable::Index AllocationPageTable::Split(uintptr_t a)
{
    return Index{static_cast<uint32_t>((a >> 25) & 127), static_cast<uint32_t>((a >> 18) & 127),
                 static_cast<uint32_t>((a >> 13) & 31), static_cast<uint32_t>((a >> 9) & 15), 1u << ((a >> 4) & 31)};
}

inline AllocationPageTable::Stripe& AllocationPageTable::StripeFor(uintptr_t address) const
{
    uint32_t l1 = static_cast<uint32_t>((address >> 25) & 127);
    return m_Stripes[(l1 + HighWord(address) * 37u) & (kStripeCount - 1)];
}

// The primary slots are searched in place, the overflow list through FindSlot.
__attribute__((always_inline)) inline AllocationPageTable::RootNode*
AllocationPageTable::FindRoot(uint32_t highWord) const
{
    if (highWord == 0)
    {
        RootNode* root = m_Primary[0].root.load(std::memory_order_acquire);
        return root != nullptr && m_Primary[0].highWord.load(std::memory_order_relaxed) == 0 ? root : nullptr;
    }
    for (int i = 1; i < kPrimaryRegionSlots; ++i)
    {
        RootNode* root = m_Primary[i].root.load(std::memory_order_acquire);
        if (root != nullptr && m_Primary[i].highWord.load(std::memory_order_relaxed) == highWord)
            return root;
    }
    if (m_Overflow.load(std::memory_order_relaxed) == nullptr)
        return nullptr;
    RegionSlot* slot = FindSlot(highWord);
    return slot != nullptr ? slot->root.load(std::memory_order_acquire) : nullptr;
}

__attribute__((always_inline)) inline bool AllocationPageTable::IsSet(const Stripe& stripe, uintptr_t a) const
{
    return FindLeaf(stripe, a) != nullptr;
}

// The leaf whose bit of `a` is set, or null (as IsSet).
__attribute__((always_inline)) inline AllocationPageTable::LeafNode*
AllocationPageTable::FindLeaf(const Stripe& stripe, uintptr_t a) const
{
    const Index ix = Split(a);
    // A region's root stays with its slot: the stripe's hint names it without a search.
    const uint64_t hint = stripe.regionHint.load(std::memory_order_relaxed);
    RootNode* root = (hint >> 32) == HighWord(a) && (hint & 7) != 0
                         ? m_Primary[(hint & 7) - 1].root.load(std::memory_order_acquire)
                         : FindRoot(HighWord(a));
    Level2Node* l2 = root != nullptr ? root->children[ix.l1].load(std::memory_order_acquire) : nullptr;
    Level3Node* l3 = l2 != nullptr ? l2->children[ix.l2].load(std::memory_order_acquire) : nullptr;
    LeafNode* leaf = l3 != nullptr ? l3->children[ix.l3].load(std::memory_order_acquire) : nullptr;
    return leaf != nullptr && (leaf->words[ix.word].load(std::memory_order_relaxed) & ix.bit) != 0 ? leaf : nullptr;
}

__attribute__((always_inline)) inline int AllocationPageTable::LookUpWithoutLock(const void* ptr) const
{
    Found found;
    return LookUpWithoutLock(ptr, found);
}

__attribute__((always_inline)) inline int AllocationPageTable::LookUpWithoutLock(const void* ptr, Found& found) const
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    if (ptr == nullptr || (a & 15) != 0)
        return 0;
    Stripe& stripe = StripeFor(a);
    const uint32_t sequence = stripe.sequence.load(std::memory_order_acquire);
    if ((sequence & 1) != 0)
        return -1;
    LeafNode* leaf = FindLeaf(stripe, a);
    AtomicAcquireFence();
    if (stripe.sequence.load(std::memory_order_relaxed) != sequence)
        return -1;
    found = Found{&stripe, leaf, sequence};
    return leaf != nullptr ? 1 : 0;
}

__attribute__((always_inline)) inline bool AllocationPageTable::UnregisterFound(const void* ptr, const Found& found)
{
    Stripe& stripe = *found.stripe;
    stripe.lock.Lock();
    // Nodes leave the tree only under the lock, and change the sequence when they do: while it
    // holds, the leaf the lookup found is the block's.
    if (__builtin_expect(stripe.sequence.load(std::memory_order_relaxed) != found.sequence, 0))
    {
        stripe.lock.Unlock();
        return Unregister(ptr);
    }
    // False when another thread freed it first.
    const bool cleared = ClearBitLocked(stripe, found.leaf, ptr, 0);
    stripe.lock.Unlock();
    return cleared;
}

__attribute__((always_inline)) inline bool AllocationPageTable::ContainsInline(const void* ptr) const
{
    const int found = LookUpWithoutLock(ptr);
    if (found >= 0)
        return found != 0;
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    return ContainsLocked(StripeFor(a), a);
}

// Values below the roots are written only under the stripe lock that the writer holds: a load
// and a store, no locked instruction.
template <class T>
__attribute__((always_inline)) inline T AllocationPageTable::AddLocked(std::atomic<T>& value, T delta)
{
    const T result = value.load(std::memory_order_relaxed) + delta;
    value.store(result, std::memory_order_relaxed);
    return result;
}

__attribute__((always_inline)) inline bool AllocationPageTable::SetBitLocked(Stripe& stripe, LeafNode* leaf,
                                                                             const void* ptr, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    std::atomic<uint32_t>& slot = leaf->words[(a >> 9) & 15];
    const uint32_t bit = 1u << ((a >> 4) & 31);
    const uint32_t word = slot.load(std::memory_order_relaxed);
    if ((word & bit) != 0)
        return false;
    slot.store(word | bit, std::memory_order_relaxed);
    // Leaves count their bits, the nodes above count their children that hold bits: most
    // registrations touch the leaf alone.
    if (__builtin_expect(AddLocked(leaf->count, 1u) == 1, 0))
        FillAncestorsOf(stripe, ptr);
    AddLocked(stripe.liveBlocks, int64_t(1));
    if (bytes == 0)
        return false;
    const uint64_t live = AddLocked(stripe.liveBytes, static_cast<uint64_t>(bytes));
    if (live <= stripe.peakCheckpoint)
        return false;
    // This stripe holds more than ever: the total may be a new peak.
    stripe.peakCheckpoint = live + kPeakGranularity;
    return true;
}

__attribute__((always_inline)) inline bool AllocationPageTable::ClearBitLocked(Stripe& stripe, LeafNode* leaf,
                                                                               const void* ptr, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    std::atomic<uint32_t>& slot = leaf->words[(a >> 9) & 15];
    const uint32_t bit = 1u << ((a >> 4) & 31);
    const uint32_t word = slot.load(std::memory_order_relaxed);
    if ((word & bit) == 0)
        return false;
    slot.store(word & ~bit, std::memory_order_relaxed);
    AddLocked(stripe.liveBlocks, int64_t(-1));
    if (bytes != 0)
        AddLocked(stripe.liveBytes, 0 - static_cast<uint64_t>(bytes));
    if (__builtin_expect(AddLocked(leaf->count, 0u - 1u) == 0, 0))
        EmptyAncestorsOf(stripe, ptr);
    return true;
}

__attribute__((always_inline)) inline AllocationPageTable::LeafNode*
AllocationPageTable::LeafUnderLastRegion(const Stripe& stripe, uintptr_t a) const
{
    const Index ix = Split(a);
    RootNode* root = stripe.lastHighWord == HighWord(a) ? stripe.lastRoot : nullptr;
    Level2Node* l2 = root != nullptr ? root->children[ix.l1].load(std::memory_order_relaxed) : nullptr;
    Level3Node* l3 = l2 != nullptr ? l2->children[ix.l2].load(std::memory_order_relaxed) : nullptr;
    return l3 != nullptr ? l3->children[ix.l3].load(std::memory_order_relaxed) : nullptr;
}

__attribute__((always_inline)) inline bool AllocationPageTable::RegisterInline(const void* ptr, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    Stripe& stripe = StripeFor(a);
    stripe.lock.Lock();
    // The common case: the leaf of the stripe's last registration, or every node on the way is
    // there already.
    LeafNode* leaf = stripe.lastLeaf;
    if (__builtin_expect(stripe.lastLeafKey != (a >> 13), 0))
    {
        leaf = LeafUnderLastRegion(stripe, a);
        if (__builtin_expect(leaf == nullptr, 0))
        {
            stripe.lock.Unlock();
            return RegisterCreatingNodes(ptr, bytes);
        }
        stripe.lastLeafKey = a >> 13;
        stripe.lastLeaf = leaf;
    }
    const bool peak = SetBitLocked(stripe, leaf, ptr, bytes);
    stripe.lock.Unlock();
    if (__builtin_expect(peak, 0))
        UpdatePeak();
    return true;
}

__attribute__((always_inline)) inline bool AllocationPageTable::UnregisterInline(const void* ptr, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    Stripe& stripe = StripeFor(a);
    stripe.lock.Lock();
    LeafNode* leaf = LeafUnderLastRegion(stripe, a);
    if (__builtin_expect(leaf == nullptr, 0))
    {
        // Another region than the stripe's last, or no such block.
        stripe.lock.Unlock();
        return UnregisterSearching(ptr, bytes);
    }
    const bool cleared = ClearBitLocked(stripe, leaf, ptr, bytes);
    stripe.lock.Unlock();
    return cleared;
}

#include "Runtime/Allocator/AllocationPageTable.h"
#include <cstdlib>
#include <new>
#include "Runtime/Logging/LogAssert.h"

// Root and level-2 nodes: 128 children and a count; level-3 nodes: 32 children and a count;
// leaves: 16 words of 32 bits and a count. Counts below the root are live bits in the
// subtree; the root counts its live children, so registrations in an existing subtree never
// touch memory shared with other stripes. Root slots are written only under the stripe of
// their subtree.
struct AllocationPageTable::LeafNode
{
    uint32_t words[16];
    uint32_t count;
};
struct AllocationPageTable::Level3Node
{
    LeafNode* children[32];
    int64_t count;
};
struct AllocationPageTable::Level2Node
{
    Level3Node* children[128];
    int64_t count;
};
struct AllocationPageTable::RootNode
{
    Level2Node* children[128];
    std::atomic<int64_t> count;
};

namespace
{
struct Index
{
    uint32_t l1, l2, l3, word, bit;
};
inline Index Split(uintptr_t a)
{
    return Index{static_cast<uint32_t>((a >> 25) & 127), static_cast<uint32_t>((a >> 18) & 127),
                 static_cast<uint32_t>((a >> 13) & 31), static_cast<uint32_t>((a >> 9) & 15), 1u << ((a >> 4) & 31)};
}
} // namespace

AllocationPageTable::AllocationPageTable()
{
    static_assert(sizeof(LeafNode) == 68 && sizeof(Level3Node) == 264 && sizeof(Level2Node) == 1032 &&
                      sizeof(RootNode) == 1032,
                  "page table node sizes");
}

AllocationPageTable::~AllocationPageTable()
{
    auto freeRoot = [this](RegionSlot& slot)
    {
        RootNode* root = slot.root.load(std::memory_order_relaxed);
        if (root == nullptr)
            return;
        for (Level2Node* l2 : root->children)
        {
            if (l2 == nullptr)
                continue;
            for (Level3Node* l3 : l2->children)
            {
                if (l3 == nullptr)
                    continue;
                for (LeafNode* leaf : l3->children)
                    free(leaf);
                free(l3);
            }
            free(l2);
        }
        DeleteNode(root, sizeof(RootNode));
        slot.root.store(nullptr, std::memory_order_relaxed);
    };
    for (RegionSlot& slot : m_Primary)
        freeRoot(slot);
    for (Stripe& stripe : m_Stripes)
        for (int kind = 0; kind < kNodeKinds; ++kind)
            while (stripe.spareCount[kind] > 0)
                free(stripe.spares[kind][--stripe.spareCount[kind]]);
    OverflowChunk* chunk = m_Overflow.load(std::memory_order_relaxed);
    while (chunk != nullptr)
    {
        for (RegionSlot& slot : chunk->slots)
            freeRoot(slot);
        OverflowChunk* next = chunk->next.load(std::memory_order_relaxed);
        chunk->~OverflowChunk();
        DeleteNode(chunk, sizeof(OverflowChunk));
        chunk = next;
    }
}

void* AllocationPageTable::NewNode(size_t size)
{
    // Nodes come zeroed from the system heap, not through labels: the table serves the
    // allocators that the labels lead to.
    void* node = calloc(1, size);
    if (node != nullptr)
        m_Overhead.fetch_add(size, std::memory_order_relaxed);
    return node;
}

void AllocationPageTable::DeleteNode(void* node, size_t size)
{
    free(node);
    m_Overhead.fetch_sub(size, std::memory_order_relaxed);
}

AllocationPageTable::Stripe& AllocationPageTable::StripeFor(uintptr_t address) const
{
    uint32_t l1 = static_cast<uint32_t>((address >> 25) & 127);
    return m_Stripes[(l1 + HighWord(address) * 37u) & (kStripeCount - 1)];
}

void* AllocationPageTable::TakeNode(Stripe& stripe, NodeKind kind, size_t size)
{
    void* node = stripe.spareCount[kind] > 0 ? stripe.spares[kind][--stripe.spareCount[kind]] : calloc(1, size);
    if (node != nullptr)
        stripe.nodeBytes.store(stripe.nodeBytes.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
    return node;
}

void AllocationPageTable::GiveNode(Stripe& stripe, NodeKind kind, void* node, size_t size)
{
    stripe.nodeBytes.store(stripe.nodeBytes.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
    // Only emptied nodes come here, and an empty node is all zero: it can be reused as is.
    if (stripe.spareCount[kind] < kSparesPerKind)
        stripe.spares[kind][stripe.spareCount[kind]++] = node;
    else
        free(node);
}

AllocationPageTable::RegionSlot* AllocationPageTable::FindSlot(uint32_t highWord) const
{
    auto matches = [highWord](const RegionSlot& slot)
    {
        return slot.root.load(std::memory_order_acquire) != nullptr &&
               slot.highWord.load(std::memory_order_relaxed) == highWord;
    };
    // Slot 0 belongs to the addresses below 4 GB alone.
    if (highWord == 0)
        return matches(m_Primary[0]) ? const_cast<RegionSlot*>(&m_Primary[0]) : nullptr;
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

AllocationPageTable::RootNode* AllocationPageTable::FindRoot(uint32_t highWord) const
{
    RegionSlot* slot = FindSlot(highWord);
    return slot != nullptr ? slot->root.load(std::memory_order_acquire) : nullptr;
}

bool AllocationPageTable::CreateRoot(uint32_t highWord, bool& regionUntracked)
{
    SpinLock::AutoLock lock(m_StructureLock);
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
    if (root == nullptr)
        return false;
    slot->highWord.store(highWord, std::memory_order_relaxed);
    slot->root.store(root, std::memory_order_release);
    return true;
}

void AllocationPageTable::ReportRegionOverflow()
{
    TEVRA_LOG_ERROR("Using memoryadresses from more than 16GB of memory");
}

bool AllocationPageTable::Register(const void* ptr, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    const uint32_t highWord = HighWord(a);
    const Index ix = Split(a);
    Stripe& stripe = StripeFor(a);
    for (;;)
    {
        stripe.lock.Lock();
        RootNode* root = FindRoot(highWord);
        if (root == nullptr)
        {
            stripe.lock.Unlock();
            bool regionUntracked = false;
            bool created = CreateRoot(highWord, regionUntracked);
            if (regionUntracked)
                ReportRegionOverflow();
            if (!created)
                return false;
            continue;
        }

        // Take every missing node first so that a failure leaves the table as it was.
        Level2Node* l2 = root->children[ix.l1];
        Level3Node* l3 = l2 != nullptr ? l2->children[ix.l2] : nullptr;
        LeafNode* leaf = l3 != nullptr ? l3->children[ix.l3] : nullptr;
        Level2Node* newL2 = nullptr;
        Level3Node* newL3 = nullptr;
        LeafNode* newLeaf = nullptr;
        bool ok = true;
        if (l2 == nullptr)
            ok = (newL2 = static_cast<Level2Node*>(TakeNode(stripe, kLevel2Kind, sizeof(Level2Node)))) != nullptr;
        if (ok && l3 == nullptr)
            ok = (newL3 = static_cast<Level3Node*>(TakeNode(stripe, kLevel3Kind, sizeof(Level3Node)))) != nullptr;
        if (ok && leaf == nullptr)
            ok = (newLeaf = static_cast<LeafNode*>(TakeNode(stripe, kLeafKind, sizeof(LeafNode)))) != nullptr;
        if (!ok)
        {
            if (newL2)
                GiveNode(stripe, kLevel2Kind, newL2, sizeof(Level2Node));
            if (newL3)
                GiveNode(stripe, kLevel3Kind, newL3, sizeof(Level3Node));
            stripe.lock.Unlock();
            return false;
        }
        if (newL2)
        {
            root->children[ix.l1] = l2 = newL2;
            root->count.fetch_add(1, std::memory_order_relaxed);
        }
        if (newL3)
            l2->children[ix.l2] = l3 = newL3;
        if (newLeaf)
            l3->children[ix.l3] = leaf = newLeaf;

        if ((leaf->words[ix.word] & ix.bit) == 0)
        {
            leaf->words[ix.word] |= ix.bit;
            leaf->count++;
            l3->count++;
            l2->count++;
            stripe.liveBlocks.store(stripe.liveBlocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            const uint64_t live = stripe.liveBytes.load(std::memory_order_relaxed) + bytes;
            stripe.liveBytes.store(live, std::memory_order_relaxed);
            if (live > stripe.peakCheckpoint)
            {
                // This stripe holds more than ever: the total may be a new peak.
                stripe.peakCheckpoint = live + kPeakGranularity;
                stripe.lock.Unlock();
                UpdatePeak();
                return true;
            }
        }
        stripe.lock.Unlock();
        return true;
    }
}

bool AllocationPageTable::Unregister(const void* ptr, size_t bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    const Index ix = Split(a);
    Stripe& stripe = StripeFor(a);
    stripe.lock.Lock();
    RootNode* root = FindRoot(HighWord(a));
    Level2Node* l2 = root != nullptr ? root->children[ix.l1] : nullptr;
    Level3Node* l3 = l2 != nullptr ? l2->children[ix.l2] : nullptr;
    LeafNode* leaf = l3 != nullptr ? l3->children[ix.l3] : nullptr;
    if (leaf == nullptr || (leaf->words[ix.word] & ix.bit) == 0)
    {
        stripe.lock.Unlock();
        return false;
    }
    leaf->words[ix.word] &= ~ix.bit;
    stripe.liveBlocks.store(stripe.liveBlocks.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    stripe.liveBytes.store(stripe.liveBytes.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
    if (--leaf->count == 0)
    {
        l3->children[ix.l3] = nullptr;
        GiveNode(stripe, kLeafKind, leaf, sizeof(LeafNode));
    }
    if (--l3->count == 0)
    {
        l2->children[ix.l2] = nullptr;
        GiveNode(stripe, kLevel3Kind, l3, sizeof(Level3Node));
    }
    bool rootEmptied = false;
    if (--l2->count == 0)
    {
        root->children[ix.l1] = nullptr;
        rootEmptied = root->count.fetch_sub(1, std::memory_order_relaxed) == 1;
        GiveNode(stripe, kLevel2Kind, l2, sizeof(Level2Node));
    }
    stripe.lock.Unlock();
    if (rootEmptied)
        ReleaseRootIfEmpty(HighWord(a));
    return true;
}

void AllocationPageTable::ReleaseRootIfEmpty(uint32_t highWord)
{
    // Every walk of a root happens under one stripe lock, so holding them all means nobody is
    // walking it. A block registered in between refills the root: it is kept then.
    SpinLock::AutoLock structureLock(m_StructureLock);
    for (Stripe& stripe : m_Stripes)
        stripe.lock.Lock();
    RegionSlot* slot = FindSlot(highWord);
    RootNode* root = slot != nullptr ? slot->root.load(std::memory_order_relaxed) : nullptr;
    if (root != nullptr && root->count.load(std::memory_order_relaxed) == 0)
    {
        slot->root.store(nullptr, std::memory_order_release);
        DeleteNode(root, sizeof(RootNode));
    }
    for (Stripe& stripe : m_Stripes)
        stripe.lock.Unlock();
}

bool AllocationPageTable::Contains(const void* ptr) const
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    if (ptr == nullptr || (a & 15) != 0)
        return false;
    const Index ix = Split(a);
    Stripe& stripe = StripeFor(a);
    SpinLock::AutoLock lock(stripe.lock);
    RootNode* root = FindRoot(HighWord(a));
    Level2Node* l2 = root != nullptr ? root->children[ix.l1] : nullptr;
    Level3Node* l3 = l2 != nullptr ? l2->children[ix.l2] : nullptr;
    LeafNode* leaf = l3 != nullptr ? l3->children[ix.l3] : nullptr;
    return leaf != nullptr && (leaf->words[ix.word] & ix.bit) != 0;
}

int AllocationPageTable::GetRegionCount() const
{
    int count = 0;
    for (const RegionSlot& slot : m_Primary)
        count += slot.root.load(std::memory_order_acquire) != nullptr;
    for (OverflowChunk* chunk = m_Overflow.load(std::memory_order_acquire); chunk != nullptr;
         chunk = chunk->next.load(std::memory_order_acquire))
        for (const RegionSlot& slot : chunk->slots)
            count += slot.root.load(std::memory_order_acquire) != nullptr;
    return count;
}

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

void AllocationPageTable::UpdatePeak()
{
    const uint64_t live = GetLiveBytes();
    uint64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    while (live > peak && !m_PeakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed))
    {
    }
}

uint64_t AllocationPageTable::GetPeakBytes() const
{
    const uint64_t live = GetLiveBytes();
    const uint64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    return live > peak ? live : peak;
}

size_t AllocationPageTable::GetOverhead() const
{
    int64_t total = static_cast<int64_t>(m_Overhead.load(std::memory_order_relaxed));
    for (const Stripe& stripe : m_Stripes)
        total += stripe.nodeBytes.load(std::memory_order_relaxed);
    return total > 0 ? static_cast<size_t>(total) : 0;
}

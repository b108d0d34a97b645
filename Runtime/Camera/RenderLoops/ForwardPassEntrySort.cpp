// The two orders of forward pass entries: opaque work by sorting key, queue, first passes first,
// coarse distance and then the state it draws with; transparent work back to front within its
// sorting key and queue. The entries are sorted by the leading keys of their order with a radix
// sort; entries equal in those keys are ordered by the full comparator.
#include <algorithm>
#include <cstring>
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Utilities/KeyWordRadixSort.h"

namespace
{
uint32_t ForwardEntryDistanceTopByte(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

// The shared tail of both orders: statically batched nodes first and among them by their
// combined mesh; the others by lightmaps, shader, material and mesh, and pass.
struct EntryOrderContext
{
    const ForwardShaderRenderLoop& loop;

    const RenderLoopItem& Item(const ForwardPassEntry& e) const { return loop.items[e.itemIndex]; }
    const ForwardItemSortData& Data(const ForwardPassEntry& e) const { return loop.sortData[e.itemIndex]; }

    // The leading keys of both orders: -1 a first, 1 b first, 0 equal.
    static int CompareSortingKeyAndQueue(const RenderLoopItem& ia, const RenderLoopItem& ib)
    {
        if (ia.sortingKey != ib.sortingKey)
            return ia.sortingKey < ib.sortingKey ? -1 : 1;
        if (ia.renderQueue != ib.renderQueue)
            return ia.renderQueue < ib.renderQueue ? -1 : 1;
        return 0;
    }

    static bool FirstOfItem(const ForwardPassEntry& e) { return (e.passWord & kForwardPassFirstOfItem) != 0; }

    // -1 a first, 1 b first, 0 not decided (both unbatched and equal so far).
    int CompareBatching(const ForwardPassEntry& a, const ForwardPassEntry& b, bool& decided) const
    {
        const ForwardItemSortData& na = Data(a);
        const ForwardItemSortData& nb = Data(b);
        const bool ba = na.staticallyBatched, bb = nb.staticallyBatched;
        decided = true;
        if (ba != bb)
            return ba ? -1 : 1;
        const RenderLoopItem& ia = Item(a);
        const RenderLoopItem& ib = Item(b);
        if (ba)
        {
            if (ia.materialMeshKey != ib.materialMeshKey)
                return ia.materialMeshKey < ib.materialMeshKey ? -1 : 1;
            if (na.meshWord != nb.meshWord)
                return na.meshWord < nb.meshWord ? -1 : 1;
            if (na.firstSubMesh != nb.firstSubMesh)
                return na.firstSubMesh < nb.firstSubMesh ? -1 : 1;
            return 0;
        }
        decided = false;
        if (na.lightmapWord != nb.lightmapWord)
            return na.lightmapWord < nb.lightmapWord ? -1 : 1;
        if (na.shaderID != nb.shaderID)
            return na.shaderID < nb.shaderID ? -1 : 1;
        if (ia.materialMeshKey != ib.materialMeshKey)
            return ia.materialMeshKey < ib.materialMeshKey ? -1 : 1;
        if (a.GetPassIndex() != b.GetPassIndex())
            return a.GetPassIndex() < b.GetPassIndex() ? -1 : 1;
        return 0;
    }
};

struct OpaqueEntryLess
{
    EntryOrderContext order;
    bool frontToBack;

    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
    {
        const RenderLoopItem& ia = order.Item(a);
        const RenderLoopItem& ib = order.Item(b);
        if (const int layer = EntryOrderContext::CompareSortingKeyAndQueue(ia, ib))
            return layer < 0;
        const bool fa = EntryOrderContext::FirstOfItem(a), fb = EntryOrderContext::FirstOfItem(b);
        if (fa != fb)
            return fa;
        if (frontToBack)
        {
            const uint32_t da = ForwardEntryDistanceTopByte(ia.sortDistance),
                           db = ForwardEntryDistanceTopByte(ib.sortDistance);
            if (da != db)
                return da < db;
        }
        bool decided = false;
        const int batching = order.CompareBatching(a, b, decided);
        if (batching != 0 || decided)
            return batching < 0;
        if (ia.instancingKey != ib.instancingKey)
            return ia.instancingKey > ib.instancingKey;
        if (ia.sortDistance != ib.sortDistance)
            return ia.sortDistance > ib.sortDistance;
        const int16_t pa = order.Data(a).priority;
        const int16_t pb = order.Data(b).priority;
        if (pa != pb)
            return pa > pb;
        return a.itemIndex < b.itemIndex;
    }
};

struct TransparentEntryLess
{
    EntryOrderContext order;

    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
    {
        const RenderLoopItem& ia = order.Item(a);
        const RenderLoopItem& ib = order.Item(b);
        if (const int layer = EntryOrderContext::CompareSortingKeyAndQueue(ia, ib))
            return layer < 0;
        if (ia.sortDistance != ib.sortDistance)
            return ia.sortDistance < ib.sortDistance;
        const uint32_t kNoGroup = 0xFFFFF000u;
        if ((ia.sortingGroup < kNoGroup || ib.sortingGroup < kNoGroup) && ia.sortingGroup != ib.sortingGroup)
            return ia.sortingGroup < ib.sortingGroup;
        const int16_t pa = order.Data(a).priority;
        const int16_t pb = order.Data(b).priority;
        if (pa != pb)
            return pa < pb;
        if (ia.nodeIndex == ib.nodeIndex && ia.materialMeshKey != ib.materialMeshKey &&
            ia.materialSlot != ib.materialSlot)
            return ia.materialSlot < ib.materialSlot;
        const bool fa = EntryOrderContext::FirstOfItem(a), fb = EntryOrderContext::FirstOfItem(b);
        if (fa != fb)
            return fa;
        bool decided = false;
        const int batching = order.CompareBatching(a, b, decided);
        if (batching != 0 || decided)
            return batching < 0;
        return a.itemIndex < b.itemIndex;
    }
};

// A float's bits as an unsigned key of the same order.
uint32_t ForwardEntryOrderedFloatBits(float value)
{
    // -0 and +0 compare equal as floats: one key for both.
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
}

// Sorting key and queue in the top 48 bits of the first key word of both orders.
uint64_t ForwardEntryLayerKey(const RenderLoopItem& item)
{
    return (uint64_t(item.sortingKey) << 32) | (uint64_t(uint16_t(item.renderQueue ^ 0x8000)) << 16);
}

// The leading keys of an entry's order packed into four words compared in turn (word 0 first);
// entries equal in all of them are ordered by the full comparator, so the order is the
// comparator's exactly. Sorting these keys keeps the nodes and shaders out of the sort.
constexpr uint32_t kForwardEntryKeyWords = 4;

void FillOpaqueEntryKeys(const EntryOrderContext& order, const ForwardPassEntry& e, bool frontToBack, uint64_t* keys)
{
    const RenderLoopItem& item = order.Item(e);
    const ForwardItemSortData& data = order.Data(e);
    const bool batched = data.staticallyBatched;
    const uint64_t notFirst = EntryOrderContext::FirstOfItem(e) ? 0u : 1u;
    const uint64_t distance = frontToBack ? ForwardEntryDistanceTopByte(item.sortDistance) : 0u;
    keys[0] = ForwardEntryLayerKey(item) | (notFirst << 15) | (distance << 7) | (batched ? 0u : (1u << 6));
    if (batched)
    {
        keys[1] = (uint64_t(item.materialMeshKey) << 32) | (uint32_t(data.meshWord) ^ 0x80000000u);
        keys[2] = data.firstSubMesh;
        keys[3] = 0;
        return;
    }
    keys[1] = (uint64_t(data.lightmapWord) << 32) | (uint32_t(data.shaderID) ^ 0x80000000u);
    keys[2] = (uint64_t(item.materialMeshKey) << 32) | (uint64_t(e.GetPassIndex()) << 24);
    keys[3] = (uint64_t(~item.instancingKey) << 32) | ~ForwardEntryOrderedFloatBits(item.sortDistance);
}

void FillTransparentEntryKeys(const EntryOrderContext& order, const ForwardPassEntry& e, uint64_t* keys)
{
    const RenderLoopItem& item = order.Item(e);
    // Items outside sorting groups all count as the same group word here; the comparator tells
    // them apart only when one of two items is in a group, and any group word is below this one.
    const uint32_t group = item.sortingGroup < 0xFFFFF000u ? item.sortingGroup : 0xFFFFFFFFu;
    keys[0] = ForwardEntryLayerKey(item);
    keys[1] = (uint64_t(ForwardEntryOrderedFloatBits(item.sortDistance)) << 32) | group;
    keys[2] = uint16_t(order.Data(e).priority ^ int16_t(0x8000));
    keys[3] = 0;
}

template <class Less>
void SortForwardEntriesByKeys(ForwardShaderRenderLoop& loop, const uint64_t* keys, const Less& less)
{
    const size_t count = loop.entries.size();
    dynamic_array<uint32_t> order(kMemTempJobAlloc);
    order.resize_uninitialized(count);
    dynamic_array<uint8_t> sameKeys(kMemTempJobAlloc);
    sameKeys.resize_uninitialized(count);
    SortRowsByKeyWords(keys, kForwardEntryKeyWords, uint32_t(count), order.data(), kMemTempJobAlloc, sameKeys.data());
    // Runs of equal keys are ordered by what follows the keys in the comparator.
    const ForwardPassEntry* entries = loop.entries.data();
    for (size_t first = 0; first < count;)
    {
        size_t end = first + 1;
        while (end < count && sameKeys[end] != 0)
            ++end;
        if (end - first > 1)
            std::sort(order.begin() + first, order.begin() + end,
                      [&](uint32_t a, uint32_t b) { return less(entries[a], entries[b]); });
        first = end;
    }
    dynamic_array<ForwardPassEntry> sorted(loop.entries.get_memory_label());
    sorted.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        sorted[i] = entries[order[i]];
    loop.entries.swap(sorted);
}
} // namespace

void SortForwardPassEntries(ForwardShaderRenderLoop& loop, bool opaque, bool frontToBack)
{
    const EntryOrderContext order{loop};
    const size_t count = loop.entries.size();
    if (count < 2)
        return;
    dynamic_array<uint64_t> keys(kMemTempJobAlloc);
    keys.resize_uninitialized(count * kForwardEntryKeyWords);
    for (size_t i = 0; i < count; ++i)
    {
        uint64_t* row = keys.data() + i * kForwardEntryKeyWords;
        if (opaque)
            FillOpaqueEntryKeys(order, loop.entries[i], frontToBack, row);
        else
            FillTransparentEntryKeys(order, loop.entries[i], row);
    }
    if (opaque)
        SortForwardEntriesByKeys(loop, keys.data(), OpaqueEntryLess{order, frontToBack});
    else
        SortForwardEntriesByKeys(loop, keys.data(), TransparentEntryLess{order});
}

bool ForwardOpaqueEntryLess(const ForwardShaderRenderLoop& loop, const ForwardPassEntry& a, const ForwardPassEntry& b,
                            bool frontToBack)
{
    return OpaqueEntryLess{EntryOrderContext{loop}, frontToBack}(a, b);
}

bool ForwardTransparentEntryLess(const ForwardShaderRenderLoop& loop, const ForwardPassEntry& a,
                                 const ForwardPassEntry& b)
{
    return TransparentEntryLess{EntryOrderContext{loop}}(a, b);
}

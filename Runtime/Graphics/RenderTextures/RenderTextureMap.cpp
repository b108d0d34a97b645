/*
 * Keeps one hash table from surface pointers to render textures. Update and Query look a surface
 * up through Find, and Update falls back to Place for a new one, calling Rebuild first when the
 * table is too full. Initialize must run before entries can be stored; without a table updates are
 * ignored and queries give null. The pointers are only compared and returned, never followed.
 */
#include "Runtime/Graphics/RenderTextures/RenderTextureMap.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"

namespace
{
constexpr int32_t kEmpty = -1;
// Differs from empty so that a search passes over a removed entry and still reaches those placed
// beyond it.
constexpr int32_t kDeleted = -2;

struct Entry
{
    int32_t hash;
    RenderSurfaceBase* surface;
    RenderTexture* texture;
};

struct Table
{
    Table() : buckets(kMemRenderer) {}
    dynamic_array<Entry> buckets;
    int live = 0;
    // Buckets holding a live entry or a deleted mark.
    int used = 0;
};

Table* s_Map = nullptr;

int32_t HashOf(const RenderSurfaceBase* surface)
{
    // Clearing the low two bits keeps real hashes apart from -1 and -2, whose low bits are 11 and
    // 10. Only the low half of a 64-bit pointer counts, so two surfaces may share a hash and Find
    // compares the pointer as well.
    const uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(surface));
    return static_cast<int32_t>((low * 1419247029u) & ~3u);
}

// The bucket holding the surface, or -1.
int Find(const Table& table, const RenderSurfaceBase* surface)
{
    const int count = static_cast<int>(table.buckets.size());
    if (count == 0)
        return -1;
    // Works as a modulo because the bucket count is a power of two: it starts at 64 and only
    // doubles.
    const uint32_t mask = static_cast<uint32_t>(count - 1);
    const int32_t hash = HashOf(surface);
    uint32_t index = static_cast<uint32_t>(hash) & mask;
    // The step grows by one each time: from bucket 8 the search visits 8, 9, 11, 14. With a
    // power-of-two size this reaches each bucket once within count steps.
    for (uint32_t step = 1; step <= static_cast<uint32_t>(count); ++step)
    {
        const Entry& entry = table.buckets[index];
        if (entry.hash == kEmpty)
            return -1;
        if (entry.hash == hash && entry.surface == surface)
            return static_cast<int>(index);
        index = (index + step) & mask;
    }
    return -1;
}

// Places a new entry; the caller made room.
void Place(Table& table, RenderSurfaceBase* surface, RenderTexture* texture)
{
    const uint32_t mask = static_cast<uint32_t>(table.buckets.size() - 1);
    const int32_t hash = HashOf(surface);
    uint32_t index = static_cast<uint32_t>(hash) & mask;
    // Has no end condition, so a free bucket must exist; the load limit in Update guarantees it.
    for (uint32_t step = 1;; ++step)
    {
        Entry& entry = table.buckets[index];
        if (entry.hash == kEmpty || entry.hash == kDeleted)
        {
            // A reused deleted mark was already counted in used.
            if (entry.hash == kEmpty)
                ++table.used;
            entry = {hash, surface, texture};
            ++table.live;
            return;
        }
        index = (index + step) & mask;
    }
}

// Inserts the live entries afresh, which drops the deleted marks. Entries must be placed again
// even at the same size, as their probe paths may change.
void Rebuild(Table& table, int bucketCount)
{
    dynamic_array<Entry> old(kMemRenderer);
    old.swap(table.buckets);
    table.buckets.resize_uninitialized(static_cast<size_t>(bucketCount));
    for (Entry& entry : table.buckets)
        entry = {kEmpty, nullptr, nullptr};
    table.live = 0;
    table.used = 0;
    for (const Entry& entry : old)
        if (entry.hash != kEmpty && entry.hash != kDeleted)
            Place(table, entry.surface, entry.texture);
}
} // namespace

void RenderTextureMap::Initialize()
{
    if (s_Map == nullptr)
        s_Map = TEVRA_NEW(Table, kMemRenderer)();
}

void RenderTextureMap::Cleanup()
{
    TEVRA_DELETE(s_Map, kMemRenderer);
    s_Map = nullptr;
}

void RenderTextureMap::Update(RenderSurfaceBase* surface, RenderTexture* texture)
{
    if (surface == nullptr || s_Map == nullptr)
        return;
    Table& table = *s_Map;
    const int found = Find(table, surface);
    if (found >= 0)
    {
        table.buckets[found].texture = texture;
        return;
    }
    const int count = static_cast<int>(table.buckets.size());
    // With 64 buckets the limit is 42, so an insertion that finds 42 used rebuilds first. If fewer
    // than 21 of them are live the size stays 64, otherwise it becomes 128. An empty table has a
    // limit of 0 and gets its first 64 here.
    if (table.used + 1 > count * 2 / 3)
    {
        // Grow, unless dropping the deleted marks alone gives enough room.
        int newCount = count == 0 ? 64 : count * 2;
        if (count != 0 && table.live < count / 3)
            newCount = count;
        Rebuild(table, newCount);
    }
    Place(table, surface, texture);
}

void RenderTextureMap::Remove(RenderSurfaceBase* surface)
{
    if (surface == nullptr || s_Map == nullptr)
        return;
    const int found = Find(*s_Map, surface);
    if (found < 0)
        return;
    // The bucket still counts as used until it is refilled or the table is rebuilt.
    s_Map->buckets[found] = {kDeleted, nullptr, nullptr};
    --s_Map->live;
}

RenderTexture* RenderTextureMap::Query(const RenderSurfaceBase* surface)
{
    if (surface == nullptr || s_Map == nullptr)
        return nullptr;
    const int found = Find(*s_Map, surface);
    return found >= 0 ? s_Map->buckets[found].texture : nullptr;
}

int RenderTextureMap::GetBucketCount()
{
    return s_Map != nullptr ? static_cast<int>(s_Map->buckets.size()) : 0;
}

int RenderTextureMap::GetSize()
{
    return s_Map != nullptr ? s_Map->live : 0;
}

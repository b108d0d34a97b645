#include "Modules/AI/Crowd/NeighbourHashGrid.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

void NeighbourHashGrid::Init(int itemCapacity)
{
    itemCapacity = std::max(itemCapacity, 0);
    m_Items.assign(size_t(itemCapacity), Item{0, -1, 0, 0});
    int power = 1;
    while (power < itemCapacity)
        power <<= 1;
    m_Buckets.resize(size_t(std::max(4, power / 2)));
    Clear();
    m_InvCellX = 1.0f;
    m_InvCellZ = 1.0f;
}

void NeighbourHashGrid::Clear()
{
    std::fill(m_Buckets.begin(), m_Buckets.end(), -1);
    m_ItemCount = 0;
    m_MinX = 65535;
    m_MinY = 65535;
    m_MaxX = -65535;
    m_MaxY = -65535;
}

void NeighbourHashGrid::SetCellSize(float cellSizeX, float cellSizeZ)
{
    m_InvCellX = 1.0f / cellSizeX;
    m_InvCellZ = 1.0f / cellSizeZ;
}

namespace
{
// The cell of a coordinate already scaled by the inverse cell size. Cells are stored in 16 bits,
// so far and infinite coordinates share the border cells and what is not a number goes to cell
// 0; the conversion to int is always defined.
int CellOf(float scaled)
{
    const float cell = std::floor(scaled);
    if (!(cell >= -32768.0f))
        return cell != cell ? 0 : -32768;
    if (!(cell <= 32767.0f))
        return 32767;
    return int(cell);
}
} // namespace

int NeighbourHashGrid::BucketOf(int x, int y) const
{
    const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
    return int(hash & uint32_t(m_Buckets.size() - 1));
}

void NeighbourHashGrid::AddItem(uint64_t id, float minX, float minZ, float maxX, float maxZ)
{
    const int x0 = CellOf(minX * m_InvCellX);
    const int y0 = CellOf(minZ * m_InvCellZ);
    const int x1 = CellOf(maxX * m_InvCellX);
    const int y1 = CellOf(maxZ * m_InvCellZ);
    m_MinX = std::min(m_MinX, x0);
    m_MinY = std::min(m_MinY, y0);
    m_MaxX = std::max(m_MaxX, x1);
    m_MaxY = std::max(m_MaxY, y1);
    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
        {
            if (m_ItemCount >= int(m_Items.size()))
                return;
            const int bucket = BucketOf(x, y);
            m_Items[size_t(m_ItemCount)] = Item{id, m_Buckets[size_t(bucket)], int16_t(x), int16_t(y)};
            m_Buckets[size_t(bucket)] = m_ItemCount++;
        }
    }
}

bool NeighbourHashGrid::SeenIds::Insert(uint64_t id)
{
    // Handles are never 0, so 0 marks an empty slot.
    uint32_t slot = uint32_t((id * 0x9E3779B97F4A7C15ull) >> 57) & (kSlots - 1);
    while (slots[slot] != 0)
    {
        if (slots[slot] == id)
            return false;
        slot = (slot + 1) & (kSlots - 1);
    }
    slots[slot] = id;
    return true;
}

int NeighbourHashGrid::CollectCell(int x, int y, uint64_t* outIds, int count, int maximum, SeenIds* seen) const
{
    for (int i = m_Buckets[size_t(BucketOf(x, y))]; i != -1 && count < maximum; i = m_Items[size_t(i)].next)
    {
        const Item& item = m_Items[size_t(i)];
        if (item.x != x || item.y != y)
            continue;
        if (seen != nullptr)
        {
            // An id already in the output is skipped; the set answers in place of a scan of the
            // output when the output fits it (a 0 id is never a handle, so it is scanned for).
            if (seen->usable && item.id != 0)
            {
                if (!seen->Insert(item.id))
                    continue;
            }
            else if (std::find(outIds, outIds + count, item.id) != outIds + count)
                continue;
        }
        outIds[count++] = item.id;
    }
    return count;
}

int NeighbourHashGrid::Query(float minX, float minZ, float maxX, float maxZ, uint64_t* outIds, int maximum) const
{
    if (m_Buckets.empty() || maximum <= 0)
        return 0;
    const int x0 = std::max(CellOf(minX * m_InvCellX), m_MinX);
    const int y0 = std::max(CellOf(minZ * m_InvCellZ), m_MinY);
    const int x1 = std::min(CellOf(maxX * m_InvCellX), m_MaxX);
    const int y1 = std::min(CellOf(maxZ * m_InvCellZ), m_MaxY);
    if (x0 > x1 || y0 > y1)
        return 0;
    if (x0 == x1 && y0 == y1)
        return CollectCell(x0, y0, outIds, 0, maximum, nullptr);
    // A square spiral around the centre cell, so that nearer cells come first.
    const int w = (x1 - x0 + 1) | 1;
    const int h = (y1 - y0 + 1) | 1;
    // The range spans at most 65536 cells a side, whose square needs 64 bits; the spiral ends
    // once every cell of the range was visited.
    const int64_t side = std::max(w, h);
    const int64_t positions = side * side;
    const int64_t cells = int64_t(x1 - x0 + 1) * int64_t(y1 - y0 + 1);
    int64_t cellsVisited = 0;
    int x = (x0 + x1) / 2;
    int y = (y0 + y1) / 2;
    // A range of far more cells than items (a far-flung agent, a huge look-ahead) is answered
    // from the items themselves, in the order the spiral would give them.
    if (cells > 4 * int64_t(std::max(m_ItemCount, 1)))
        return CollectInSpiralOrder(x0, y0, x1, y1, x, y, outIds, maximum);
    SeenIds seen;
    seen.usable = maximum <= SeenIds::kSlots / 2;
    if (seen.usable)
        std::fill(seen.slots, seen.slots + SeenIds::kSlots, uint64_t(0));
    static const int kStepX[4] = {1, 0, -1, 0};
    static const int kStepY[4] = {0, 1, 0, -1};
    int direction = 0;
    int run = 1;
    int stepsLeft = run;
    int turns = 0;
    int count = 0;
    for (int64_t visited = 0; visited < positions && count < maximum && cellsVisited < cells; ++visited)
    {
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
        {
            count = CollectCell(x, y, outIds, count, maximum, &seen);
            ++cellsVisited;
        }
        x += kStepX[direction];
        y += kStepY[direction];
        if (--stepsLeft == 0)
        {
            direction = (direction + 1) & 3;
            if (++turns % 2 == 0)
                ++run;
            stepsLeft = run;
        }
    }
    return count;
}

int64_t NeighbourHashGrid::SpiralIndex(int dx, int dy)
{
    const int64_t k = std::max(std::abs(int64_t(dx)), std::abs(int64_t(dy)));
    if (k == 0)
        return 0;
    // Ring k starts at (k, 1 - k) after the (2k - 1)^2 cells inside it and runs +z, -x, -z, +x.
    const int64_t start = (2 * k - 1) * (2 * k - 1);
    int64_t offset;
    if (dx == k && dy > -k)
        offset = dy + (k - 1);
    else if (dy == k)
        offset = (2 * k - 1) + (k - dx);
    else if (dx == -k)
        offset = (4 * k - 1) + (k - dy);
    else
        offset = (6 * k - 1) + (dx + k);
    return start + offset;
}

int NeighbourHashGrid::CollectInSpiralOrder(int x0, int y0, int x1, int y1, int cx, int cy, uint64_t* outIds,
                                            int maximum) const
{
    struct Candidate
    {
        int64_t spiral;
        int item;
    };
    dynamic_array<Candidate> candidates(kMemTempAlloc);
    for (int i = 0; i < m_ItemCount; ++i)
    {
        const Item& item = m_Items[size_t(i)];
        if (item.x >= x0 && item.x <= x1 && item.y >= y0 && item.y <= y1)
            candidates.push_back(Candidate{SpiralIndex(item.x - cx, item.y - cy), i});
    }
    // Within a cell the bucket chain gives the latest item first.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.spiral != b.spiral ? a.spiral < b.spiral : a.item > b.item;
    });
    int count = 0;
    for (const Candidate& candidate : candidates)
    {
        if (count >= maximum)
            break;
        const uint64_t id = m_Items[size_t(candidate.item)].id;
        if (std::find(outIds, outIds + count, id) == outIds + count)
            outIds[count++] = id;
    }
    return count;
}

#pragma once
// The crowd's spatial hash over x and z: agents and obstacles are inserted with the boxes they
// sweep over the prediction time, and queries return the ids of the nearest cells first.
// Rebuilt from scratch every update; storage is kept between updates.
#include <cstdint>
#include <vector>

class NeighbourHashGrid
{
public:
    void Init(int itemCapacity);
    void Clear();
    void SetCellSize(float cellSizeX, float cellSizeZ);
    void AddItem(uint64_t id, float minX, float minZ, float maxX, float maxZ);
    int Query(float minX, float minZ, float maxX, float maxZ, uint64_t* outIds, int maximum) const;

    int GetItemCount() const { return m_ItemCount; }
    int GetItemCapacity() const { return int(m_Items.size()); }
    float GetInverseCellSizeX() const { return m_InvCellX; }
    float GetInverseCellSizeZ() const { return m_InvCellZ; }

private:
    struct Item
    {
        uint64_t id;
        int next;
        int16_t x;
        int16_t y;
    };
    // The ids a query has returned so far, when at most half of the slots are needed.
    struct SeenIds
    {
        static constexpr int kSlots = 128;
        bool usable = false;
        uint64_t slots[kSlots];
        // False when the id was there already.
        bool Insert(uint64_t id);
    };
    int BucketOf(int x, int y) const;
    // Appends the ids stored in one cell, skipping ones already returned when seen is given.
    int CollectCell(int x, int y, uint64_t* outIds, int count, int maximum, SeenIds* seen) const;
    // Position of the cell at (dx, dy) from the centre in the query's spiral walk.
    static int64_t SpiralIndex(int dx, int dy);
    // The ids in the range in the spiral's order, found by walking the items.
    int CollectInSpiralOrder(int x0, int y0, int x1, int y1, int cx, int cy, uint64_t* outIds, int maximum) const;

    int m_ItemCount = 0;
    std::vector<Item> m_Items;
    std::vector<int> m_Buckets;
    float m_InvCellX = 1.0f;
    float m_InvCellZ = 1.0f;
    int m_MinX = 65535, m_MinY = 65535, m_MaxX = -65535, m_MaxY = -65535;
};

#pragma once
// The cache of terrain patch index buffers: sixteen slots, one per combination of the four
// edges that stitch to a coarser neighbour, each holding its index data once made. The slots
// exist from start-up to shutdown; no terrain asks for indices in this build, so they stay
// empty.
#include <cstdint>

struct TerrainIndexCacheSlot
{
    int32_t value = 0;
    uint16_t* indices = nullptr; // label "VertexData"
};

inline constexpr int kTerrainIndexCacheSlotCount = 16;

// Null outside start-up and shutdown.
TerrainIndexCacheSlot* const* GetTerrainIndexCache();

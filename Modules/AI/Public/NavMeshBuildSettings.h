#pragma once
// The agent build settings a navigation data instance was baked with. The mesh keeps a copy per
// surface: the cell and tile sizes place tiles in the surface's grid, the agent sizes attach
// off-mesh links.
#include <cstdint>

struct NavMeshBuildSettings
{
    int32_t agentTypeID = 0;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentSlope = 45.0f;
    float agentClimb = 0.75f;
    float ledgeDropHeight = 0.0f;
    float maxJumpAcrossDistance = 0.0f;
    float minRegionArea = 2.0f;
    int32_t manualCellSize = 0;
    float cellSize = 1.0f / 6.0f;
    int32_t manualTileSize = 0;
    int32_t tileSize = 256;
    int32_t accuratePlacement = 0;
    uint8_t debug = 0;
};

#pragma once
// The terrain module's remaining start-up records: its profiler markers, the table of the nine
// neighbour directions a terrain tile looks in (x and z in -1, 0, 1; y 0) and the message
// "OnTerrainChanged" (MessageIdentifiers.h), which nothing sends in this build.
#include "Runtime/Math/Vector3.h"

class ProfilerMarker;

inline constexpr int kTerrainNeighbourDirectionCount = 9;
extern const Vector3f kTerrainNeighbourDirections[kTerrainNeighbourDirectionCount];

inline constexpr int kTerrainMarkerCount = 5;
// "Terrain.UpdateTreeBillboardTexture", "QuadTreeNode.Render", "Terrain.UpdateMaterials",
// "QuadTreeBatchNode.Render", "Terrain.GenerateBasemap".
const ProfilerMarker* GetTerrainMarker(int index);

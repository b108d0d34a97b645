/*
 * Defines the table of neighbour directions and the terrain profiler markers, which
 * GetTerrainMarker hands out by index.
 */
#include "Modules/Terrain/Public/TerrainStartupRecords.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerMarker.h"

// Rows run from z = 1 down to z = -1, with x rising in each, so the index is (1 - z) * 3 + (x +
// 1). Direction (1, 0, 0) is at 3 + 2 = 5, and the centre at 4.
const Vector3f kTerrainNeighbourDirections[kTerrainNeighbourDirectionCount] = {
    {-1.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 1.0f},  {1.0f, 0.0f, 1.0f},  {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f},   {-1.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f},
};

namespace
{
ProfilerMarker s_UpdateTreeBillboardTexture(kProfilerCategoryRender, "Terrain.UpdateTreeBillboardTexture");
ProfilerMarker s_QuadTreeNodeRender(kProfilerCategoryRender, "QuadTreeNode.Render");
ProfilerMarker s_UpdateMaterials(kProfilerCategoryRender, "Terrain.UpdateMaterials");
ProfilerMarker s_QuadTreeBatchNodeRender(kProfilerCategoryRender, "QuadTreeBatchNode.Render");
ProfilerMarker s_GenerateBasemap(kProfilerCategoryRender, "Terrain.GenerateBasemap");

// The order here is what gives a marker its index.
const ProfilerMarker* const kMarkers[kTerrainMarkerCount] = {
    &s_UpdateTreeBillboardTexture, &s_QuadTreeNodeRender, &s_UpdateMaterials, &s_QuadTreeBatchNodeRender,
    &s_GenerateBasemap,
};
} // namespace

const ProfilerMarker* GetTerrainMarker(int index)
{
    // Index -1 or 5 yields null rather than a read outside the array.
    return index >= 0 && index < kTerrainMarkerCount ? kMarkers[index] : nullptr;
}

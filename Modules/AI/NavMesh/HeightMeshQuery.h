#pragma once
// Exact ground heights under points of the navigation mesh, whose polygons only approximate the
// ground: per loaded surface, the height meshes (triangles with a bounding-volume tree) and
// terrain heightmaps of its data asset. GetHeight gives a point the height of the highest
// surface under it that is not more than the surface's climb above it.
//
//   query.AddHeightData(surfaceID, data.GetHeightMeshes(), data.GetHeightmaps(), cellSize, climb);
//   Vector3f p = ...;
//   query.GetHeight(p);        // p.y replaced when a height was found
//
// The query keeps references to the asset's collections: the asset must outlive its
// registration. Probes only read and allocate nothing, so several may run at once; adding and
// removing surfaces must not overlap them.
#include <cstdint>
#include <map>
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector3.h"

class HeightMeshQuery
{
public:
    struct SurfaceHeightData
    {
        const dynamic_array<HeightMeshData>* heightMeshes;
        const dynamic_array<HeightmapData>* heightmaps;
        float voxelSize; // half-width of the probe square
        float climb;     // how far above the point a surface may lie
    };

    HeightMeshQuery() = default;
    virtual ~HeightMeshQuery() = default;

    // Registers the surface's collections; nothing when both are empty (an earlier registration
    // of the id stays). The probe half-width is the cell size, at least 0.001.
    void AddHeightData(int32_t surfaceID, const dynamic_array<HeightMeshData>& heightMeshes,
                       const dynamic_array<HeightmapData>& heightmaps, float cellSize, float agentClimb);
    void RemoveHeightData(int32_t surfaceID);
    bool HasHeightData() const { return !m_Surfaces.empty(); }
    // True with position.y replaced by the height found; false leaves the position alone. Of a
    // height-mesh and a terrain height, the one nearer the input height wins (a tie: terrain).
    bool GetHeight(Vector3f& position) const;

    bool GetMeshHeight(const Vector3f& position, float& outHeight) const;
    // No terrain service exists in this build: terrain heightmaps give no height.
    bool GetTerrainHeight(const Vector3f& position, float& outHeight) const;

private:
    std::map<int32_t, SurfaceHeightData, std::less<int32_t>,
             stl_allocator<std::pair<const int32_t, SurfaceHeightData>, kMemAIId>>
        m_Surfaces;
};

// Clips a convex polygon of at most 7 vertices by the plane normal . v + distance >= 0 (keeping
// the side where that is zero or more): the output count, at most one more than the input; 0 for
// an empty or larger input.
int ClipPolygonByPlane(const Vector3f* in, int count, Vector3f* out, const Vector3f& normal, float distance);

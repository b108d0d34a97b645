#pragma once
// What an obstacle's carve hull really cuts of a tile, judged on the ground (the detail
// triangles) rather than on the coarse polygons, and the ground under the polygons that carving
// made. Both work on the tile's working copy in tile-local coordinates with the carve tolerance.
//
//   BuildDetailHulls(footprints, planes, count, hullMin, hullMax, detail, tile, tileCentre, epsilon);
//   ... mesh.Carve(footprints); mesh.Cleanup();
//   ClipDetailMeshes(clipped, mesh, detail, tileCentre, epsilon);
#include <cstdint>
#include "Modules/AI/Carving/DynamicMesh.h"
#include "Modules/AI/NavMesh/CarveDetailMesh.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"

// The ground under one carved polygon: triangles clipped to its outline, in surface coordinates.
struct ClippedDetailMesh
{
    int32_t polygon = -1;
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc}; // three per triangle
};

// Appends this hull's footprints: one per connected patch of touched polygons, the 2D hull of
// the ground the carve hull covers as vertical planes, and the polygons it may cut (empty when
// it covers none).
void BuildDetailHulls(dynamic_array<DynamicMesh::DetailHull>& outHulls, const CarvePlane* planes, int planeCount,
                      const Vector3f& hullMin, const Vector3f& hullMax, const CarveDetailMesh& detail,
                      const NavMeshTile& tile, const Vector3f& tileCentre, float epsilon);

// One entry per polygon of the cut mesh: a clipped detail mesh for a polygon made by carving whose
// vertex count differs from its source polygon's polygon-plus-detail vertex count and whose
// clipped ground keeps at least one triangle; null otherwise.
void ClipDetailMeshes(dynamic_array<ClippedDetailMesh*>& outMeshes, const DynamicMesh& mesh,
                      const CarveDetailMesh& detail, const Vector3f& tileCentre, float epsilon);
void FreeClippedDetailMeshes(dynamic_array<ClippedDetailMesh*>& meshes);

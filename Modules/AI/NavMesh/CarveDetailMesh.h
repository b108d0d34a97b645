#pragma once
// A working copy of a tile's polygons and detail meshes in tile-local coordinates, made when a
// tile is carved: the carving asks it which ground triangles lie under a box and how high the
// ground is at a point. Polygons with more than 6 detail triangles get a bounding-volume tree
// over their triangles; smaller ones are scanned whole.
//
//   CarveDetailMesh detail;
//   BuildCarveDetailMesh(detail, tile, tileCentre);
//   float y = PickDetailPolyHeight(detail, detail.polys[i], point);
//
// (The tile's own per-polygon detail record is DetailMesh, in NavMeshTypes.h.)
#include <cstdint>
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

struct DetailPoly
{
    int32_t vertBase;  // first vertex in the copy's vertices
    int32_t vertCount; // polygon vertices plus detail vertices
    int32_t triBase;
    int32_t triCount;
    int32_t nodeBase; // both 0 when the polygon has 6 triangles or fewer
    int32_t nodeCount;
};

struct DetailBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t i; // a leaf: triangle number from the polygon's triBase; inner: negative escape
};

struct CarveDetailMesh
{
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> triangles{kMemTempAlloc}; // 4 per triangle: three indices and edge flags
    dynamic_array<DetailPoly> polys{kMemTempAlloc};
    dynamic_array<DetailBVNode> nodes{kMemTempAlloc};
};

// An item of a tree under construction: a triangle's box and number.
struct DetailBVItem
{
    Vector3f min;
    Vector3f max;
    int32_t i;
};

class QueryDetailBVTreeCallback
{
public:
    virtual ~QueryDetailBVTreeCallback() = default;
    // triangles holds absolute triangle indices into the copy's triangles (count of them).
    virtual void Process(const CarveDetailMesh& mesh, const DetailPoly& poly, const int32_t* triangles, int count) = 0;
};

// Copies the tile's polygons and detail meshes, minus the tile centre, and builds the trees.
void BuildCarveDetailMesh(CarveDetailMesh& mesh, const NavMeshTile& tile, const Vector3f& tileCentre);
// Appends the tree of items [first, end) to nodes (the items are reordered).
void BuildDetailBVTree(dynamic_array<DetailBVNode>& nodes, DetailBVItem* items, int first, int end);
// Hands the polygon's triangles whose boxes overlap [boxMin, boxMax] in x and z to the callback,
// in batches of at most 32.
void QueryDetailBVTree(const CarveDetailMesh& mesh, const DetailPoly& poly, const Vector3f& boxMin,
                       const Vector3f& boxMax, QueryDetailBVTreeCallback& callback);
// The ground height at the point: of the last triangle containing it (in x and z), else of the
// nearest triangle edge within 0.1, else the point's own y.
float PickDetailPolyHeight(const CarveDetailMesh& mesh, const DetailPoly& poly, const Vector3f& point);

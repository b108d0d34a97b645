#pragma once
// An editable polygon mesh in which carving cuts holes: one tile's polygons are loaded into it,
// footprints (DetailHull: convex sets of vertical planes and the tile polygons they may cut) are
// subtracted from the polygons they touch, the remaining pieces are merged back into convex
// polygons of at most 6 vertices, the result is cleaned and read back to write a new tile.
// Vertices are welded through a spatial hash so that pieces share their corners.
//
//   DynamicMesh mesh(epsilon, epsilon);
//   for each tile polygon i: mesh.AddPolygonFromIndices(polygon.verts, i, polygon.vertCount);
//   if (mesh.Carve(hulls)) mesh.Cleanup();
//
// Polygons are convex and wound so that Perp2D (x/z) of consecutive edges is positive. Vertex
// indices are 16 bits wide: once 65535 vertices exist no more are added and Overflowed() is true.
#include <cstdint>
#include "Modules/AI/Carving/CarvePlane.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class DynamicMesh
{
public:
    static constexpr int kMaxVertsPerPoly = 6;
    static constexpr int kWeldBuckets = 2048;

    struct Poly
    {
        uint16_t neis[kMaxVertsPerPoly]; // polygon index + 1 across each edge, 0 = none
        uint16_t verts[kMaxVertsPerPoly];
        uint8_t vertCount;
        uint8_t piece; // 1 when made by carving, 0 when loaded
    };

    // A footprint: vertical planes (inside where every value is 0 or less) and the tags of the
    // polygons it may cut.
    struct DetailHull
    {
        dynamic_array<CarvePlane> planes{kMemTempAlloc};
        dynamic_array<int32_t> polys{kMemTempAlloc};
    };

    DynamicMesh(float weldRadius, float epsilon);

    // Gives v the coordinates of p in x and z where p lies farther out from 0 on the same side:
    // welded corners never move inwards (on a tile side that would open a gap to the neighbour).
    static void SnapOutwards(Vector3f& v, const Vector3f& p)
    {
        if ((p.x < v.x && v.x < 0.0f) || (0.0f < v.x && v.x < p.x))
            v.x = p.x;
        if ((p.z < v.z && v.z < 0.0f) || (0.0f < v.z && v.z < p.z))
            v.z = p.z;
    }

    void Reserve(int vertexCount, int polygonCount);
    // Index of the new vertex, or -1 when the index space is full.
    int AddVertex(const Vector3f& p);
    // The nearest vertex closer than the weld radius, or a new one. With snap, the found vertex
    // takes p's x (and z) when p lies farther from 0 on that axis on the same side.
    int FindOrAddVertex(const Vector3f& p, bool snap);
    // Welds the points into a polygon of up to 6 vertices; false when it could not be stored.
    bool AddPolygon(const Vector3f* vertices, int count, int32_t tag, uint8_t piece);
    // A polygon of existing vertices (piece 0); false when the indices or count are out of range.
    bool AddPolygonFromIndices(const uint16_t* indices, int32_t tag, int count);

    // Subtracts every hull from the polygons whose tags it lists; true when any polygon was cut.
    bool Carve(const dynamic_array<DetailHull>& hulls);
    // Drops degenerate polygons and repeated or unused vertices and rebuilds the neighbours.
    void Cleanup();

    int PolyCount() const { return int(m_Polys.size()); }
    int VertCount() const { return int(m_Verts.size()); }
    const Poly& GetPoly(int i) const { return m_Polys[size_t(i)]; }
    int32_t GetTag(int i) const { return m_Tags[size_t(i)]; }
    const Vector3f& GetVertex(int i) const { return m_Verts[size_t(i)]; }
    // Moves a vertex without rewelding (heights of new vertices).
    void SetVertex(int i, const Vector3f& p) { m_Verts[size_t(i)] = p; }
    bool Overflowed() const { return m_Overflow; }

private:
    int Bucket(int x, int y, int z) const;
    int CellOf(float v) const;
    void LinkVertex(int index);
    typedef dynamic_array<uint16_t> IndexList;

    // Appends the convex pieces of the polygon minus the hull's inside; false when the polygon
    // does not meet the hull (or could not be cut).
    bool CutPolygon(int polyIndex, const DetailHull& hull);
    // Triangles covering the outline minus the convex inner polygon: the outline gets the inner
    // corners that lie on it, so pieces on both sides of an edge share its vertices; a hole that
    // does not open onto the outline is split in two first (splits times at most).
    bool SubtractInside(const Vector3f* outline, int count, const Vector3f* inside, int insideCount,
                        dynamic_array<IndexList>& pieces, int splits);
    void Triangulate(IndexList& polygon, dynamic_array<IndexList>& pieces) const;
    void MergePieces(dynamic_array<IndexList>& pieces) const;
    void RemovePolygon(int index, bool collapseShortEdges);
    void BuildNeighbours();

    dynamic_array<Poly> m_Polys{kMemAI};
    dynamic_array<Vector3f> m_Verts{kMemAI};
    dynamic_array<int32_t> m_Tags{kMemAI};
    float m_WeldRadius;
    dynamic_array<int32_t> m_Next{kMemAI};
    int32_t m_Buckets[kWeldBuckets];
    float m_Epsilon;
    bool m_Overflow = false;
};

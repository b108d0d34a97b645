/*
 * Cuts obstacles out of a baked navigation tile and writes the result as a new tile block.
 * CarveTile checks the block, turns each shape into planes and then footprints, cuts the polygons
 * in a DynamicMesh, sets heights on cut pieces, clips the ground detail, and finally measures and
 * fills the output. Work is done relative to the tile centre until the vertices are written. A
 * polygon's tag is the index of the baked polygon it came from and a piece value other than 0
 * marks a cut one, which decides where height and ground triangles come from.
 */
#include "Modules/AI/Carving/CarveTile.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/AI/Carving/DetailHulls.h"
#include "Modules/AI/Carving/DynamicMesh.h"
#include "Modules/AI/NavMesh/CarveDetailMesh.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// A squared distance: points within 0.01 of an edge count as on it.
constexpr float kOnEdgeSqr = 1e-4f;
constexpr float kBorderTolerance = 0.01f;
constexpr int kMaxPolygons = 0x7FFF; // neighbour values above are border codes

// A read-only view of a checked native tile block.
NavMeshTile ViewTile(const uint8_t* data, const NavMeshTileLayout& layout)
{
    // The pointers lead into the caller's bytes, so the view lasts only as long as they do, and
    // nothing may be written through polys.
    NavMeshTile tile{};
    tile.header = reinterpret_cast<const NavMeshTileHeader*>(data);
    tile.verts = reinterpret_cast<const Vector3f*>(data + layout.verts);
    tile.polys = reinterpret_cast<NavMeshPolygon*>(const_cast<uint8_t*>(data + layout.polys));
    tile.detailMeshes = reinterpret_cast<const DetailMesh*>(data + layout.detailMeshes);
    tile.detailVerts = reinterpret_cast<const Vector3f*>(data + layout.detailVerts);
    tile.detailTris = reinterpret_cast<const uint16_t*>(data + layout.detailTris);
    return tile;
}

bool Within(float a, float b, float limit)
{
    return std::max(std::fabs(a - limit), std::fabs(b - limit)) < kBorderTolerance;
}

// The border code of a new outline edge a -> b on one of the tile's sides, or 0.
uint16_t BorderCode(const Vector3f& a, const Vector3f& b, const NavMeshTileHeader& header)
{
    // Outlines run clockwise seen with x right and z up, so z falls along the high x side and x
    // rises along the high z side. An edge running the other way gets no code there.
    if (b.z < a.z && Within(a.x, b.x, header.bmax[0]))
        return 0x8000;
    if (b.x > a.x && Within(a.z, b.z, header.bmax[2]))
        return 0x8002;
    if (b.z > a.z && Within(a.x, b.x, header.bmin[0]))
        return 0x8004;
    if (b.x < a.x && Within(a.z, b.z, header.bmin[2]))
        return 0x8006;
    return 0;
}

template <typename T>
T* Section(uint8_t* base, size_t offset)
{
    return reinterpret_cast<T*>(base + offset);
}
} // namespace

int32_t CarveTile(uint8_t*& outData, int32_t& outSize, const uint8_t* tileData, int32_t tileDataSize,
                  const CarveShape* shapes, int shapeCount, const Vector3f& surfacePosition,
                  const Quaternionf& surfaceRotation, float agentHeight, float agentRadius, float epsilon)
{
    // Set before any return, so every result without a block leaves null and 0.
    outData = nullptr;
    outSize = 0;
    if (shapeCount <= 0)
        return kCarveTileRestore;
    if (tileData == nullptr || tileDataSize < int32_t(sizeof(NavMeshTileHeader)))
        return kCarveTileFailed;
    NavMeshTileHeader header;
    std::memcpy(&header, tileData, sizeof(header));
    if (header.magic != kNavMeshTileMagic || header.version != kNavMeshTileVersion)
        return kCarveTileFailed;
    NavMeshTileLayout layout{};
    if (NavMeshStatusFailed(CheckNavMeshTileData(tileData, tileDataSize)) ||
        !ComputeNavMeshTileLayout(header, layout))
        return kCarveTileFailed;
    const NavMeshTile tile = ViewTile(tileData, layout);

    const Vector3f tileCentre((header.bmin[0] + header.bmax[0]) * 0.5f, (header.bmin[1] + header.bmax[1]) * 0.5f,
                              (header.bmin[2] + header.bmax[2]) * 0.5f);
    CarveDetailMesh detail;
    BuildCarveDetailMesh(detail, tile, tileCentre);

    // Every obstacle's footprints, in shape order.
    dynamic_array<DynamicMesh::DetailHull> footprints(kMemTempAlloc);
    dynamic_array<CarvePlane> planes(kMemTempAlloc);
    Vector3f points[kMaxCarveShapePoints];
    const Vector3f widen(epsilon, epsilon, epsilon);
    for (int s = 0; s < shapeCount; ++s)
    {
        const CarveShape local = TransformCarveShapeToSurface(shapes[s], surfacePosition, surfaceRotation);
        const int count = CarveShapePoints(local, tileCentre, points);
        Vector3f hullMin, hullMax;
        if (count == 0 || !BuildCarveHull(planes, hullMin, hullMax, local, tileCentre, points, count, agentHeight,
                                          agentRadius))
            continue;
        BuildDetailHulls(footprints, planes.data(), int(planes.size()), hullMin - widen, hullMax + widen, detail, tile,
                         tileCentre, epsilon);
    }

    DynamicMesh mesh(epsilon, epsilon);
    mesh.Reserve(header.vertCount, header.polyCount);
    for (int32_t v = 0; v < header.vertCount; ++v)
        mesh.AddVertex(tile.verts[v] - tileCentre);
    // The baked index p goes in as the tag, which later leads back to the area and the ground.
    for (int32_t p = 0; p < header.polyCount; ++p)
        mesh.AddPolygonFromIndices(tile.polys[p].verts, p, tile.polys[p].vertCount);
    if (!mesh.Carve(footprints))
        return kCarveTileRestore;
    FAIL_IF_V(mesh.Overflowed(), kCarveTileFailed,
              "Carving a navigation tile needs more than 65535 vertices; the tile is left out");
    // Everything was carved away: new data with a null block, unlike a restore.
    if (mesh.PolyCount() == 0)
        return kCarveTileNewData;

    // New vertices take the ground height of the polygon they came from.
    dynamic_array<int32_t> source(size_t(mesh.VertCount()), -1, kMemTempAlloc);
    // Every corner of a cut piece is marked, and where pieces share a vertex the last one wins.
    // Vertices used by uncut polygons alone stay at -1 and keep their baked height.
    for (int p = 0; p < mesh.PolyCount(); ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(p);
        if (poly.piece != 0)
            for (int k = 0; k < poly.vertCount; ++k)
                source[poly.verts[k]] = mesh.GetTag(p);
    }
    for (int v = 0; v < mesh.VertCount(); ++v)
        if (source[size_t(v)] >= 0)
        {
            Vector3f p = mesh.GetVertex(v);
            p.y = PickDetailPolyHeight(detail, detail.polys[size_t(source[size_t(v)])], p);
            mesh.SetVertex(v, p);
        }

    // Runs after the heights are set and before any index is written out; the polygon count is
    // tested again because it may have dropped to 0.
    mesh.Cleanup();
    if (mesh.PolyCount() == 0)
        return kCarveTileNewData;
    FAIL_IF_V(mesh.PolyCount() > kMaxPolygons, kCarveTileFailed,
              "Carving a navigation tile made more than 32767 polygons; the tile is left out");
    dynamic_array<ClippedDetailMesh*> clipped(kMemTempAlloc);
    ClipDetailMeshes(clipped, mesh, detail, tileCentre, epsilon);

    const int32_t vertCount = mesh.VertCount();
    const int32_t polyCount = mesh.PolyCount();
    // 64-bit sums keep the size test against INT32_MAX from overflowing first.
    int64_t detailVertCount = 0, detailTriCount = 0;
    // Each polygon has one of three grounds: a clipped mesh, a plain fan of vertCount - 2
    // triangles for a cut piece without one, or the baked mesh. The filling loop below must choose
    // in the same way, or it would write past the block.
    for (int32_t p = 0; p < polyCount; ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(p);
        if (clipped[size_t(p)] != nullptr)
        {
            detailVertCount += int64_t(clipped[size_t(p)]->vertices.size());
            detailTriCount += int64_t(clipped[size_t(p)]->indices.size() / 3);
        }
        else if (poly.piece != 0)
            detailTriCount += poly.vertCount - 2;
        else
        {
            const DetailMesh& baked = tile.detailMeshes[mesh.GetTag(p)];
            detailVertCount += baked.vertCount;
            detailTriCount += baked.triCount;
        }
    }
    // After the header come 12 bytes per vertex, 32 per polygon, 12 per detail record, 12 per
    // detail vertex and 8 per triangle. One quad with a fan takes 48 + 32 + 12 + 0 + 16 = 108.
    const int64_t size = int64_t(sizeof(NavMeshTileHeader)) + 12 * int64_t(vertCount) + 32 * int64_t(polyCount) +
                         12 * int64_t(polyCount) + 12 * detailVertCount + 8 * detailTriCount;
    uint8_t* data = size <= INT32_MAX ? static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, size_t(size), 16)) : nullptr;
    if (data == nullptr)
    {
        FreeClippedDetailMeshes(clipped);
        return kCarveTileNewData;
    }
    std::memset(data, 0, size_t(size));

    size_t offset = sizeof(NavMeshTileHeader);
    Vector3f* verts = Section<Vector3f>(data, offset);
    offset += 12 * size_t(vertCount);
    NavMeshPolygon* polys = Section<NavMeshPolygon>(data, offset);
    offset += 32 * size_t(polyCount);
    DetailMesh* detailMeshes = Section<DetailMesh>(data, offset);
    offset += 12 * size_t(polyCount);
    Vector3f* detailVerts = Section<Vector3f>(data, offset);
    offset += 12 * size_t(detailVertCount);
    uint16_t* detailTris = Section<uint16_t>(data, offset);

    // Back to surface coordinates first: the border test below compares these vertices with the
    // header's bounds.
    for (int32_t v = 0; v < vertCount; ++v)
        verts[v] = mesh.GetVertex(v) + tileCentre;
    for (int32_t p = 0; p < polyCount; ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(p);
        NavMeshPolygon& out = polys[p];
        const uint8_t area = tile.polys[mesh.GetTag(p)].area;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            out.verts[k] = poly.verts[k];
            out.neis[k] = poly.neis[k];
            // Only an edge without a neighbour can be a border; one that lies inside the tile fits
            // no side and stays 0.
            if (out.neis[k] == 0)
                out.neis[k] = BorderCode(verts[poly.verts[k]], verts[poly.verts[(k + 1) % poly.vertCount]], header);
        }
        out.area = area;
        out.flags = 1u << (area & 31);
        out.vertCount = poly.vertCount;
    }

    uint32_t nextVert = 0, nextTri = 0;
    for (int32_t p = 0; p < polyCount; ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(p);
        DetailMesh& record = detailMeshes[p];
        record.vertBase = nextVert;
        record.triBase = nextTri;
        if (const ClippedDetailMesh* ground = clipped[size_t(p)])
        {
            // Edge flags mark triangle edges on the polygon's outline.
            const size_t count = ground->vertices.size();
            for (size_t v = 0; v < count; ++v)
                detailVerts[nextVert + v] = ground->vertices[v];
            dynamic_array<uint8_t> onEdges(count, uint8_t(0), kMemTempAlloc);
            for (size_t v = 0; v < count; ++v)
                for (int k = 0; k < poly.vertCount; ++k)
                {
                    float t = 0.0f;
                    // Bit k says the vertex lies on outline edge k. Two vertices sharing a bit
                    // bound a triangle edge that runs along the outline; a vertex at a corner
                    // carries two bits.
                    if (SqrDistancePointSegment2D(ground->vertices[v], verts[poly.verts[k]],
                                                  verts[poly.verts[(k + 1) % poly.vertCount]], t) < kOnEdgeSqr)
                        onEdges[v] |= uint8_t(1u << k);
                }
            const size_t triangles = ground->indices.size() / 3;
            for (size_t t = 0; t < triangles; ++t)
            {
                uint16_t* tri = detailTris + size_t(nextTri + t) * 4;
                const uint16_t* in = &ground->indices[t * 3];
                // Numbers below vertCount mean the polygon's own corners, so detail vertex 0 of a
                // quad becomes 4.
                for (int c = 0; c < 3; ++c)
                    tri[c] = uint16_t(in[c] + poly.vertCount);
                // Each triangle edge has two bits: 0-1 sets 1, 1-2 sets 4 and 2-0 sets 16.
                tri[3] = uint16_t(((onEdges[in[0]] & onEdges[in[1]]) ? 1 : 0) |
                                  ((onEdges[in[1]] & onEdges[in[2]]) ? 4 : 0) |
                                  ((onEdges[in[2]] & onEdges[in[0]]) ? 16 : 0));
            }
            record.vertCount = uint16_t(count);
            record.triCount = uint16_t(triangles);
        }
        else if (poly.piece != 0)
        {
            record.vertBase = 0;
            const int triangles = poly.vertCount - 2;
            for (int t = 0; t < triangles; ++t)
            {
                uint16_t* tri = detailTris + size_t(nextTri + uint32_t(t)) * 4;
                tri[0] = 0;
                tri[1] = uint16_t(t + 1);
                tri[2] = uint16_t(t + 2);
                // In a fan the edge opposite corner 0 is always on the outline; the first and last
                // triangles add one more. A quad gives 5 and 20, a single triangle 21.
                tri[3] = uint16_t(4 | (t == 0 ? 1 : 0) | (t == triangles - 1 ? 16 : 0));
            }
            record.vertCount = 0;
            record.triCount = uint16_t(triangles);
        }
        else
        {
            const DetailMesh& baked = tile.detailMeshes[mesh.GetTag(p)];
            // Indices count from the polygon's own base, so the copied triangles stay right under
            // the new vertBase.
            std::memcpy(detailVerts + nextVert, tile.detailVerts + baked.vertBase, 12 * size_t(baked.vertCount));
            std::memcpy(detailTris + size_t(nextTri) * 4, tile.detailTris + size_t(baked.triBase) * 4,
                        8 * size_t(baked.triCount));
            record.vertCount = baked.vertCount;
            record.triCount = baked.triCount;
        }
        nextVert += record.vertCount;
        nextTri += record.triCount;
    }

    NavMeshTileHeader& outHeader = *Section<NavMeshTileHeader>(data, 0);
    // Bounds and everything else carry over from the baked header; only the counts change.
    outHeader = header;
    outHeader.polyCount = polyCount;
    outHeader.vertCount = vertCount;
    outHeader.detailMeshCount = polyCount;
    outHeader.detailVertCount = int32_t(detailVertCount);
    outHeader.detailTriCount = int32_t(detailTriCount);
    // No node section was laid out above, so the count must be 0.
    outHeader.bvNodeCount = 0;
    FreeClippedDetailMeshes(clipped);
    // Ownership of the block passes to the caller here.
    outData = data;
    outSize = int32_t(size);
    return kCarveTileNewData;
}

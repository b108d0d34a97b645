/*
 * Builds the binary data block of square-grid navigation tiles and wraps such blocks as the tile
 * entries of a navigation data asset. WriteNavMeshGridTile lays out a lattice of shared vertices,
 * numbers the cells that are not holes, makes one quad and one detail mesh per numbered cell, and
 * then derives the bounds, the BV tree and the header counts from them. The polygon number ties
 * the parts together: it indexes the polygon and detail mesh lists alike, is stored plus one in
 * neighbour links, and is what the leaves of the BV tree hold.
 */
#include "DataBuilder/NavMeshTileWriter.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"

namespace
{
// One polygon's box in quantised steps from the tile's lower bound, as input for the tree.
struct BVItem
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t polygon;
};

// Writes the tree over items[begin, end) in depth-first order, each parent directly before its
// left and then its right subtree. The range must not be empty: only a single item ends the
// recursion, which is why the caller checks for polygons first. N items give 2N - 1 nodes, so 16
// polygons make 31.
void Subdivide(std::vector<BVItem>& items, size_t begin, size_t end, std::vector<NavMeshBVNode>& nodes)
{
    const size_t nodeIndex = nodes.size();
    // Reserves the parent's place before the children are appended. The node is filled in a local
    // and stored by index, because the recursion can reallocate the vector and would invalidate a
    // reference.
    nodes.push_back(NavMeshBVNode{});
    NavMeshBVNode node{};
    node.bmin[0] = node.bmin[1] = node.bmin[2] = 0xFFFF;
    for (size_t i = begin; i < end; ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            node.bmin[axis] = std::min(node.bmin[axis], items[i].bmin[axis]);
            node.bmax[axis] = std::max(node.bmax[axis], items[i].bmax[axis]);
        }
    if (end - begin == 1)
    {
        // A leaf holds the polygon number, which is zero or more; inner nodes hold a negative
        // number, so the sign tells them apart.
        node.i = items[begin].polygon;
        nodes[nodeIndex] = node;
        return;
    }
    // Splits along the longest side of the box; on a tie the lower axis stays.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (node.bmax[a] - node.bmin[a] > node.bmax[axis] - node.bmin[axis])
            axis = a;
    std::sort(items.begin() + std::ptrdiff_t(begin), items.begin() + std::ptrdiff_t(end),
              [axis](const BVItem& a, const BVItem& b) {
                  // Twice the box centre, which orders like the centre without a division. The
                  // sums are ints, so two 16-bit values cannot overflow.
                  const int ca = a.bmin[axis] + a.bmax[axis], cb = b.bmin[axis] + b.bmax[axis];
                  // The polygon number breaks ties, so equal centres still give the same tree on
                  // every run.
                  return ca != cb ? ca < cb : a.polygon < b.polygon;
              });
    const size_t middle = begin + (end - begin) / 2;
    Subdivide(items, begin, middle, nodes);
    Subdivide(items, middle, end, nodes);
    // The negated size of this subtree, itself included: the distance to the next node when the
    // box is missed. Two leaves under one root give the root -3.
    node.i = -int32_t(nodes.size() - nodeIndex);
    nodes[nodeIndex] = node;
}

// A BV box coordinate; what is not a number (bounds beyond the float range) becomes 0.
uint16_t Quantise(float value)
{
    // The limit is applied before the cast, since converting a float outside the range of uint16_t
    // is undefined. Negative values become 0 as well.
    return value >= 0.0f ? uint16_t(std::min(value, 65535.0f)) : uint16_t(0);
}

// Appends the raw bytes of the values in native order, so T must be a plain type that can be
// copied with memcpy. An empty list adds nothing, and its possibly null data pointer is not passed
// on.
template <typename T>
void Append(std::vector<uint8_t>& out, const T* values, size_t count)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T) * count);
    if (count > 0)
        std::memcpy(out.data() + at, values, sizeof(T) * count);
}
} // namespace

// The product of the two settings is the tile width the writer uses: polygons of 0.5 with 8 per
// side give tiles 4 units wide.
NavMeshBuildSettings NavMeshGridSettings(float polygonSize, int32_t polygonsPerSide)
{
    NavMeshBuildSettings settings;
    settings.cellSize = polygonSize;
    settings.tileSize = polygonsPerSide;
    return settings;
}

NavMeshTileData NavMeshGridTileEntry(const NavMeshGridTileDescription& description)
{
    const std::vector<uint8_t> blob = WriteNavMeshGridTile(description);
    NavMeshTileData tile;
    tile.m_MeshData.assign(blob.data(), blob.data() + blob.size());
    return tile;
}

NavMeshData* CreateNavMeshGridData(const std::vector<NavMeshGridTileDescription>& tiles)
{
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    // A copy, so that an empty list can fall back to a default description. Only the first tile
    // decides the settings; the others are added without being compared with it.
    const NavMeshGridTileDescription first = tiles.empty() ? NavMeshGridTileDescription() : tiles.front();
    data->SetNavMeshBuildSettings(NavMeshGridSettings(first.polygonSize, first.polygonsPerSide));
    for (const NavMeshGridTileDescription& description : tiles)
        data->GetNavMeshTiles().push_back(NavMeshGridTileEntry(description));
    return data;
}

std::vector<uint8_t> WriteNavMeshGridTile(const NavMeshGridTileDescription& d, bool otherByteOrder)
{
    // At least one cell per side, so the tile has at least four vertices and verts[0] can be read
    // below even when every cell is a hole.
    const int32_t n = std::max(1, d.polygonsPerSide);
    const float size = d.polygonSize;
    const float originX = float(d.tileX) * float(n) * size;
    const float originZ = float(d.tileY) * float(n) * size;
    // Takes positions on the whole surface, not within the tile, so neighbouring tiles compute the
    // same height along their common border. The offset is added afterwards and does not change
    // the slope.
    auto heightAt = [&](float x, float z) { return d.baseHeight + d.slopeX * x + d.slopeZ * z; };

    std::vector<Vector3f> verts;
    for (int32_t r = 0; r <= n; ++r)
        for (int32_t c = 0; c <= n; ++c)
        {
            const float x = originX + float(c) * size, z = originZ + float(r) * size;
            verts.push_back(Vector3f(x, heightAt(x, z), z) + d.offset);
        }
    // Row by row with n + 1 vertices each: for n = 4, column 1 of row 2 is 2 * 5 + 1 = 11. The
    // indices fit 16 bits up to n = 255.
    auto vertexIndex = [n](int32_t c, int32_t r) { return uint16_t(r * (n + 1) + c); };

    // Cells are numbered in a pass of their own, because a polygon also links to the neighbours at
    // +x and +z, which are made after it. Holes keep -1 and use up no number.
    std::vector<int32_t> polygonOfCell(size_t(n * n), -1);
    auto isHole = [&](int32_t c, int32_t r) {
        return std::any_of(d.holes.begin(), d.holes.end(),
                           [c, r](const NavMeshGridCell& h) { return h.column == c && h.row == r; });
    };
    int32_t polyCount = 0;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c)
            if (!isHole(c, r))
                polygonOfCell[size_t(r * n + c)] = polyCount++;

    std::vector<NavMeshPolygon> polys;
    std::vector<DetailMesh> detailMeshes;
    std::vector<Vector3f> detailVerts;
    std::vector<uint16_t> detailTris;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c)
        {
            // Same row and column order as the numbering pass, so the polygon pushed here lands at
            // the index it was given.
            if (polygonOfCell[size_t(r * n + c)] < 0)
                continue;
            NavMeshPolygon poly{};
            // Corners (c, r), (c, r + 1), (c + 1, r + 1), (c + 1, r); edges face -x, +z, +x, -z.
            poly.verts[0] = vertexIndex(c, r);
            poly.verts[1] = vertexIndex(c, r + 1);
            poly.verts[2] = vertexIndex(c + 1, r + 1);
            poly.verts[3] = vertexIndex(c + 1, r);
            poly.vertCount = 4;
            // In the order of the edges above; borderSide below follows it too, so the three must
            // change together.
            const int32_t neighbour[4][2] = {{c - 1, r}, {c, r + 1}, {c + 1, r}, {c, r - 1}};
            const uint16_t borderSide[4] = {4, 2, 0, 6};
            for (int e = 0; e < 4; ++e)
            {
                const int32_t nc = neighbour[e][0], nr = neighbour[e][1];
                if (nc < 0 || nr < 0 || nc >= n || nr >= n)
                    poly.neis[e] = d.borderEdges ? uint16_t(kNavMeshBorderEdge | borderSide[e]) : 0;
                else
                {
                    const int32_t other = polygonOfCell[size_t(nr * n + nc)];
                    // Stored plus one, as 0 means no neighbour: polygon 0 is written as 1, and an
                    // edge beside a hole as 0.
                    poly.neis[e] = other < 0 ? 0 : uint16_t(other + 1);
                }
            }
            poly.flags = d.flags;
            poly.area = d.area;
            // The last matching entry wins when a cell is listed twice.
            for (const NavMeshGridCellArea& cellArea : d.areas)
                if (cellArea.cell.column == c && cellArea.cell.row == r)
                    poly.area = cellArea.area;
            polys.push_back(poly);

            DetailMesh detail{};
            detail.vertBase = uint32_t(detailVerts.size());
            // Counted in triangles, not in numbers: each triangle takes four entries in
            // detailTris.
            detail.triBase = uint32_t(detailTris.size() / 4);
            if (d.detailLift != 0.0f)
            {
                const float x = originX + (float(c) + 0.5f) * size, z = originZ + (float(r) + 0.5f) * size;
                detailVerts.push_back(Vector3f(x, heightAt(x, z) + d.detailLift, z) + d.offset);
                detail.vertCount = 1;
                // Indices 0 to 3 are the polygon's own corners and 4 is the first detail vertex,
                // the raised centre; the triangles fan around it.
                const uint16_t tris[4][4] = {{0, 1, 4, 0}, {1, 2, 4, 0}, {2, 3, 4, 0}, {3, 0, 4, 0}};
                for (const auto& tri : tris)
                    detailTris.insert(detailTris.end(), tri, tri + 4);
                detail.triCount = 4;
            }
            else
            {
                const uint16_t tris[2][4] = {{0, 1, 2, 0}, {0, 2, 3, 0}};
                for (const auto& tri : tris)
                    detailTris.insert(detailTris.end(), tri, tri + 4);
                detail.triCount = 2;
            }
            detailMeshes.push_back(detail);
        }

    NavMeshTileHeader header{};
    header.magic = kNavMeshTileMagic;
    header.version = kNavMeshTileVersion;
    header.x = d.tileX;
    header.y = d.tileY;
    header.agentTypeId = d.agentTypeId;
    header.polyCount = polyCount;
    header.vertCount = int32_t(verts.size());
    header.detailMeshCount = polyCount;
    header.detailVertCount = int32_t(detailVerts.size());
    header.detailTriCount = int32_t(detailTris.size() / 4);
    for (int axis = 0; axis < 3; ++axis)
    {
        header.bmin[axis] = verts[0][axis];
        header.bmax[axis] = verts[0][axis];
    }
    auto grow = [&](const Vector3f& v) {
        for (int axis = 0; axis < 3; ++axis)
        {
            header.bmin[axis] = std::min(header.bmin[axis], v[axis]);
            header.bmax[axis] = std::max(header.bmax[axis], v[axis]);
        }
    };
    std::for_each(verts.begin(), verts.end(), grow);
    // Raised centres can lie above every corner, so they must widen the bounds as well.
    std::for_each(detailVerts.begin(), detailVerts.end(), grow);
    // The lower limit keeps the division below finite for a tile without any size.
    float extent = 1e-3f;
    for (int axis = 0; axis < 3; ++axis)
        extent = std::max(extent, header.bmax[axis] - header.bmin[axis]);
    // One scale for all axes, taken from the longest. A flat tile 4 units wide gets 15000 steps
    // per unit, so a polygon from x = 1 to 2 within it spans 15000 to 30000. Ending at 60000
    // leaves room for rounding up within 16 bits.
    header.bvQuantFactor = 60000.0f / extent;

    std::vector<NavMeshBVNode> nodes;
    if (d.bvTree && polyCount > 0)
    {
        std::vector<BVItem> items;
        int32_t p = 0;
        for (const NavMeshPolygon& poly : polys)
        {
            BVItem item{};
            for (int axis = 0; axis < 3; ++axis)
            {
                float lo = verts[poly.verts[0]][axis], hi = lo;
                for (int k = 1; k < poly.vertCount; ++k)
                {
                    lo = std::min(lo, verts[poly.verts[k]][axis]);
                    hi = std::max(hi, verts[poly.verts[k]][axis]);
                }
                // The detail vertices belong in the box too, or a raised centre would stick out of
                // it.
                const DetailMesh& detail = detailMeshes[size_t(p)];
                for (uint32_t k = 0; k < detail.vertCount; ++k)
                {
                    lo = std::min(lo, detailVerts[detail.vertBase + k][axis]);
                    hi = std::max(hi, detailVerts[detail.vertBase + k][axis]);
                }
                // The lower side rounds down and the upper side up, so quantising does not shrink
                // the box below the polygon.
                item.bmin[axis] = Quantise(std::floor((lo - header.bmin[axis]) * header.bvQuantFactor));
                item.bmax[axis] = Quantise(std::ceil((hi - header.bmin[axis]) * header.bvQuantFactor));
            }
            item.polygon = p++;
            items.push_back(item);
        }
        Subdivide(items, 0, items.size(), nodes);
    }
    header.bvNodeCount = int32_t(nodes.size());

    std::vector<uint8_t> out;
    // The header gets a count for each section but no offsets, so the order of these calls is part
    // of the format.
    Append(out, &header, 1);
    Append(out, verts.data(), verts.size());
    Append(out, polys.data(), polys.size());
    Append(out, detailMeshes.data(), detailMeshes.size());
    Append(out, detailVerts.data(), detailVerts.size());
    Append(out, detailTris.data(), detailTris.size());
    Append(out, nodes.data(), nodes.size());
    if (otherByteOrder)
    {
        // The body is converted while the header still reads natively.
        NavMeshDataSwapEndian(out.data(), int32_t(out.size()));
        NavMeshHeaderSwapEndian(out.data(), int32_t(out.size()));
    }
    return out;
}

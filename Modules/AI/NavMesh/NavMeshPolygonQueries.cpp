// Polygon queries of the navigation mesh: the polygons whose boxes overlap a query box, visited
// in batches per tile, and the nearest-polygon and segment-overlap queries built on them.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshDetail.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
constexpr int kBatchSize = 32;

int FloorToTile(float value)
{
    return value < 0.0f ? ClampToInt(value - 0.99999994f) : ClampToInt(value);
}

// Collects polygons of one tile and hands them to the callback in groups. A full batch is sent by
// the next Add, and nothing is flushed on destruction, so whoever fills it must end with Flush or
// lose the remainder: 33 polygons arrive as 32 from Add and 1 from the final Flush.
class PolygonBatch
{
public:
    PolygonBatch(const NavMeshTile& tile, NavMeshProcessCallback& callback) : m_Tile(tile), m_Callback(callback) {}
    void Add(PolygonRef ref, const NavMeshPolygon* poly)
    {
        if (m_Count == kBatchSize)
            Flush();
        m_Refs[m_Count] = ref;
        m_Polys[m_Count] = poly;
        ++m_Count;
    }
    void Flush()
    {
        if (m_Count > 0)
            m_Callback.ProcessPolygons(m_Tile, m_Refs, m_Polys, m_Count);
        m_Count = 0;
    }

private:
    const NavMeshTile& m_Tile;
    NavMeshProcessCallback& m_Callback;
    PolygonRef m_Refs[kBatchSize];
    const NavMeshPolygon* m_Polys[kBatchSize];
    int m_Count = 0;
};

// Needs a tile with a header and a query box in the tile's own space. base must have the polygon
// index bits clear, as the index is joined to it with a bitwise or.
void QueryTile(const NavMeshTile& tile, PolygonRef base, const Vector3f& qmin, const Vector3f& qmax,
               NavMeshProcessCallback& callback)
{
    const NavMeshTileHeader& header = *tile.header;
    for (int axis = 0; axis < 3; ++axis)
        if (qmin[axis] > header.bmax[axis] || qmax[axis] < header.bmin[axis])
            return;
    PolygonBatch batch(tile, callback);
    if (tile.bvTree != nullptr)
    {
        uint16_t bmin[3], bmax[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            const float lo = std::clamp(qmin[axis], header.bmin[axis], header.bmax[axis]) - header.bmin[axis];
            const float hi = std::clamp(qmax[axis], header.bmin[axis], header.bmax[axis]) - header.bmin[axis];
            // Quantising widens the box, so that rounding does not shrink it: the minimum goes
            // down to an even number and the maximum up to an odd one. A scaled value of 7.6 gives
            // 7 and then 6 as a minimum, but 8.6, then 8, then 9 as a maximum.
            bmin[axis] = uint16_t(uint32_t(lo * header.bvQuantFactor) & 0xFFFE);
            bmax[axis] = uint16_t(uint32_t(hi * header.bvQuantFactor + 1.0f) | 1);
        }
        // Every node is visited, the last one included: a tree whose last node is a leaf keeps
        // that polygon reachable.
        const int32_t count = header.bvNodeCount;
        int32_t i = 0;
        while (i < count)
        {
            const NavMeshBVNode& node = tile.bvTree[i];
            const bool overlap = bmin[0] <= node.bmax[0] && bmax[0] >= node.bmin[0] && bmin[1] <= node.bmax[1] &&
                                 bmax[1] >= node.bmin[1] && bmin[2] <= node.bmax[2] && bmax[2] >= node.bmin[2];
            const bool leaf = node.i >= 0;
            if (leaf && overlap)
                batch.Add(base | uint32_t(node.i), &tile.polys[node.i]);
            // A node's subtree follows it in the array, so ++i enters the children of an
            // overlapping node or passes a leaf. An inner node holds its skip distance negated,
            // and a miss jumps over the whole subtree: -5 at index 3 leads to index 8. Only
            // negative values reach the jump, so i grows at every turn.
            if (overlap || leaf)
                ++i;
            else
                i += -node.i;
        }
    }
    else
    {
        for (int32_t p = 0; p < header.polyCount; ++p)
        {
            const NavMeshPolygon& poly = tile.polys[p];
            Vector3f pmin = tile.verts[poly.verts[0]], pmax = pmin;
            for (int k = 1; k < poly.vertCount; ++k)
            {
                const Vector3f& v = tile.verts[poly.verts[k]];
                for (int axis = 0; axis < 3; ++axis)
                {
                    pmin[axis] = std::min(pmin[axis], v[axis]);
                    pmax[axis] = std::max(pmax[axis], v[axis]);
                }
            }
            bool overlap = true;
            for (int axis = 0; axis < 3; ++axis)
                if (qmin[axis] > pmax[axis] || qmax[axis] < pmin[axis])
                    overlap = false;
            if (overlap)
                batch.Add(base | uint32_t(p), &poly);
        }
    }
    batch.Flush();
}
} // namespace

// The box is axis-aligned in world space, with extents as half sizes, and an agentTypeId of -1
// takes in surfaces of every agent type. The callback may run many times, for different tiles and
// surfaces. It gets polygons whose boxes overlap, which does not mean that the polygons themselves
// do.
void NavMesh::VisitPolygonsInBox(int32_t agentTypeId, const Vector3f& centre, const Vector3f& extents,
                                 NavMeshProcessCallback& callback) const
{
    const Vector3f boxMin = centre - extents;
    const Vector3f boxMax = centre + extents;
    for (const auto& entry : m_Surfaces)
    {
        const SurfaceRecord& surface = entry.second;
        if (agentTypeId != -1 && surface.settings.agentTypeID != agentTypeId)
            continue;
        Vector3f lo, hi;
        bool empty = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::max(boxMin[axis], surface.worldMin[axis]);
            hi[axis] = std::min(boxMax[axis], surface.worldMax[axis]);
            // Written as a negated test so that a NaN in the query box also counts as empty.
            if (!(lo[axis] <= hi[axis]))
                empty = true;
        }
        if (empty)
            continue;
        Vector3f localCentre, localExtents;
        // The tile grid and tile bounds are axis-aligned in the surface's space, so the box is
        // taken there. Clipping it first keeps the tile range small even for a huge query box.
        InverseTransformBox((lo + hi) * 0.5f, (hi - lo) * 0.5f, surface.position, surface.rotation, localCentre,
                            localExtents);
        const Vector3f localMin = localCentre - localExtents;
        const Vector3f localMax = localCentre + localExtents;
        const float tileWorldSize = surface.settings.cellSize * float(surface.settings.tileSize);
        if (!(tileWorldSize > 0.0f))
            continue;
        // The grid's y index runs along the surface's local z axis. Height plays no part in
        // choosing tiles and is tested later, in QueryTile.
        const int x0 = FloorToTile(localMin.x / tileWorldSize), x1 = FloorToTile(localMax.x / tileWorldSize);
        const int y0 = FloorToTile(localMin.z / tileWorldSize), y1 = FloorToTile(localMax.z / tileWorldSize);
        // The grid map is sorted by x, then y: the same order as walking the range. Each column of
        // the range is entered by a binary search, so a small box over a large surface touches
        // only its own tiles, and a wide box no more entries than there are.
        const auto before = [](const NavMeshSurfaceTile& a, const NavMeshSurfaceTile& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        };
        auto it = std::lower_bound(surface.tiles.begin(), surface.tiles.end(), NavMeshSurfaceTile{x0, y0, 0}, before);
        while (it != surface.tiles.end() && it->x <= x1)
        {
            if (it->y < y0)
            {
                it = std::lower_bound(it, surface.tiles.end(), NavMeshSurfaceTile{it->x, y0, 0}, before);
                continue;
            }
            // This column has no more wanted rows. INT32_MAX is the highest possible row, so the
            // search lands on the first entry of a later column: with rows 5 to 6 wanted, meeting
            // (2, 9) moves on past column 2.
            if (it->y > y1)
            {
                it = std::upper_bound(it, surface.tiles.end(), NavMeshSurfaceTile{it->x, INT32_MAX, 0}, before);
                continue;
            }
            const NavMeshTile& tile = m_Tiles[it->slot];
            // Advances before the header test, whose continue would otherwise meet the same entry
            // for ever.
            ++it;
            if (tile.header == nullptr)
                continue;
            QueryTile(tile, GetTileBase(tile), localMin, localMax, callback);
        }
    }
}

// pos and the result are in the tile's space. Each triangle of the polygon's surface is tried, and
// on equal distances the first one found stays.
Vector3f NavMesh::ClosestPointOnDetail(const NavMeshTile& tile, int polyIndex, const Vector3f& pos) const
{
    const NavMeshPolygon& poly = tile.polys[polyIndex];
    const DetailMesh& detail = tile.detailMeshes[polyIndex];
    float best = FLT_MAX;
    Vector3f closest = tile.verts[poly.verts[0]];
    auto vertex = [&](uint16_t index) -> const Vector3f& { return DetailVertex(tile, polyIndex, index); };
    auto consider = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        const Vector3f p = ClosestPointOnTriangle(pos, a, b, c);
        const float d = SqrMagnitude(p - pos);
        if (d < best)
        {
            best = d;
            closest = p;
        }
    };
    if (detail.triCount == 0)
    {
        // A polygon with no detail triangles is split into a fan around its first vertex: five
        // vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
        for (int k = 2; k < poly.vertCount; ++k)
            consider(tile.verts[poly.verts[0]], tile.verts[poly.verts[k - 1]], tile.verts[poly.verts[k]]);
        return closest;
    }
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const uint16_t* tri = tile.detailTris + (size_t(detail.triBase) + t) * 4;
        consider(vertex(tri[0]), vertex(tri[1]), vertex(tri[2]));
    }
    return closest;
}

// Returns 0 and leaves outNearest alone when no polygon is found. The box only selects candidates
// by their bounds, so the nearest point may lie outside it.
PolygonRef NavMesh::FindNearestPoly(int32_t agentTypeId, const Vector3f& centre, const Vector3f& extents,
                                    Vector3f* outNearest) const
{
    class NearestQuery : public NavMeshProcessCallback
    {
    public:
        NearestQuery(const NavMesh& mesh, const Vector3f& centre) : m_Mesh(mesh), m_Centre(centre) {}
        void ProcessPolygons(const NavMeshTile& tile, const PolygonRef* refs, const NavMeshPolygon* const*,
                             int count) override
        {
            const Vector3f local = WorldToTile(tile, m_Centre);
            for (int i = 0; i < count; ++i)
            {
                const Vector3f p = m_Mesh.ClosestPointOnDetail(tile, int(PolygonRefs::Index(refs[i])), local);
                const float d = SqrMagnitude(p - local);
                if (d < m_BestDistance)
                {
                    m_BestDistance = d;
                    // Kept in the space of m_BestTile, so the two must change together. The
                    // conversion to world space is done once, for the winner.
                    m_Nearest = p;
                    m_BestRef = refs[i];
                    m_BestTile = &tile;
                }
            }
        }
        const NavMesh& m_Mesh;
        Vector3f m_Centre;
        float m_BestDistance = FLT_MAX;
        Vector3f m_Nearest{0, 0, 0};
        PolygonRef m_BestRef = 0;
        const NavMeshTile* m_BestTile = nullptr;
    };
    NearestQuery query(*this, centre);
    VisitPolygonsInBox(agentTypeId, centre, extents, query);
    if (query.m_BestRef != 0 && IsPolyRefAlive(query.m_BestRef) && outNearest != nullptr)
        *outNearest = TileToWorld(*query.m_BestTile, query.m_Nearest);
    return query.m_BestRef;
}

// Writes each polygon ref with a pair of segment fractions, so outIntervals needs room for twice
// maxCount floats. Entries come in the order of the visit, not sorted along the segment, and
// polygons beyond maxCount are dropped.
void NavMesh::FindPolygonsOverlappingSegment(int32_t agentTypeId, const Vector3f& start, const Vector3f& end,
                                             float height, PolygonRef* outRefs, float* outIntervals, int* outCount,
                                             int maxCount) const
{
    class OverlapQuery : public NavMeshProcessCallback
    {
    public:
        OverlapQuery(const Vector3f& start, const Vector3f& end, PolygonRef* refs, float* intervals, int maxCount)
            : m_Start(start), m_End(end), m_Refs(refs), m_Intervals(intervals), m_Max(maxCount)
        {
        }
        void ProcessPolygons(const NavMeshTile& tile, const PolygonRef* refs, const NavMeshPolygon* const* polys,
                             int count) override
        {
            const Vector3f a = WorldToTile(tile, m_Start);
            const Vector3f b = WorldToTile(tile, m_End);
            for (int i = 0; i < count && m_Count < m_Max; ++i)
            {
                Vector3f verts[kNavMeshMaxVertsPerPoly];
                for (int k = 0; k < polys[i]->vertCount; ++k)
                    verts[k] = tile.verts[polys[i]->verts[k]];
                float tmin, tmax;
                int enter, leave;
                if (!IntersectSegmentPoly2D(a, b, verts, polys[i]->vertCount, tmin, tmax, enter, leave))
                    continue;
                tmin = std::clamp(tmin, 0.0f, 1.0f);
                tmax = std::clamp(tmax, 0.0f, 1.0f);
                // A polygon touched at a single point has tmin equal to tmax and is left out, as
                // is one whose overlap lies wholly beyond an end of the segment.
                if (!(tmax > tmin))
                    continue;
                m_Refs[m_Count] = refs[i];
                m_Intervals[m_Count * 2] = tmin;
                m_Intervals[m_Count * 2 + 1] = tmax;
                ++m_Count;
            }
        }
        Vector3f m_Start, m_End;
        PolygonRef* m_Refs;
        float* m_Intervals;
        int m_Max;
        int m_Count = 0;
    };
    OverlapQuery query(start, end, outRefs, outIntervals, maxCount);
    Vector3f lo, hi;
    for (int axis = 0; axis < 3; ++axis)
    {
        lo[axis] = std::min(start[axis], end[axis]);
        hi[axis] = std::max(start[axis], end[axis]);
    }
    // The overlap test is two-dimensional, so height acts only here, by widening the box: a
    // segment from y 1 to y 3 with height 2 looks for polygons between -1 and 5.
    lo.y -= height;
    hi.y += height;
    VisitPolygonsInBox(agentTypeId, (lo + hi) * 0.5f, (hi - lo) * 0.5f, query);
    if (outCount != nullptr)
        *outCount = query.m_Count;
}

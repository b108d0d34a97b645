/*
 * Holds a polygon mesh with shared, welded vertices and cuts convex hulls out of it. Polygons go
 * in first; Carve then replaces the polygons a hull really cuts by convex pieces of what lies
 * outside, and the pieces inherit the tag, so later hulls in the list can cut them again. New
 * corners pass through a spatial hash that welds near points, so that pieces can meet at the same
 * vertex numbers. Cleanup comes last: it removes degenerate polygons, renumbers vertices and
 * builds the neighbour links. Polygons and tags are parallel arrays and have to change together.
 */
#include "Modules/AI/Carving/DynamicMesh.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
// A turn is a cross product, so it scales with the edge lengths: a right angle between edges of
// 0.05 units gives 0.0025 and is refused, although the corner is convex.
constexpr float kMergeCornerLimit = 0.01f;
constexpr uint16_t kNoVertex = 0xFFFF;

// Turn at b on the way a -> b -> c: positive for a convex corner of a mesh polygon.
float Corner(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Perp2D(b - a, c - b);
}
} // namespace

DynamicMesh::DynamicMesh(float weldRadius, float epsilon) : m_WeldRadius(weldRadius), m_Epsilon(epsilon)
{
    std::fill(m_Buckets, m_Buckets + kWeldBuckets, -1);
}

void DynamicMesh::Reserve(int vertexCount, int polygonCount)
{
    m_Verts.reserve(size_t(std::max(vertexCount, 0)));
    m_Next.reserve(size_t(std::max(vertexCount, 0)));
    m_Polys.reserve(size_t(std::max(polygonCount, 0)));
    m_Tags.reserve(size_t(std::max(polygonCount, 0)));
}

int DynamicMesh::CellOf(float v) const
{
    // A cell is ten weld radii wide, so the search box of two radii touches few cells. The shift
    // below makes truncation round negative values down.
    float q = v / (m_WeldRadius * 10.0f);
    if (q < 0.0f)
        q -= 0.99999994f;
    return ClampToInt(q);
}

int DynamicMesh::Bucket(int x, int y, int z) const
{
    // The mask yields 0 to 2047, so kWeldBuckets may not be smaller than 2048. Cell (2, 1, 1)
    // hashes to 1670 + 65 + 799 = 2534, which wraps to bucket 486.
    return int((uint32_t(x) * 835u + uint32_t(y) * 65u + uint32_t(z) * 799u) & 0x7FFu);
}

void DynamicMesh::LinkVertex(int index)
{
    const Vector3f& p = m_Verts[size_t(index)];
    const int bucket = Bucket(CellOf(p.x), CellOf(p.y), CellOf(p.z));
    m_Next[size_t(index)] = m_Buckets[bucket];
    m_Buckets[bucket] = index;
}

int DynamicMesh::AddVertex(const Vector3f& p)
{
    // Adds without looking for a near vertex. At 65535 vertices it records the overflow and
    // returns -1, which callers pass on as failure.
    if (m_Verts.size() >= kNoVertex)
    {
        m_Overflow = true;
        return -1;
    }
    m_Verts.push_back(p);
    m_Next.push_back(-1);
    const int index = int(m_Verts.size()) - 1;
    LinkVertex(index);
    return index;
}

// Takes the nearest vertex strictly closer than the weld radius, or adds p when there is none. A
// bucket can hold vertices of unrelated cells, so the distance decides, not the bucket. Returns -1
// only when a new vertex is needed and the mesh is full.
int DynamicMesh::FindOrAddVertex(const Vector3f& p, bool snap)
{
    const float r = m_WeldRadius;
    float best = r * r;
    int found = -1;
    const int x0 = CellOf(p.x - r), x1 = CellOf(p.x + r);
    const int y0 = CellOf(p.y - r), y1 = CellOf(p.y + r);
    const int z0 = CellOf(p.z - r), z1 = CellOf(p.z + r);
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int32_t i = m_Buckets[Bucket(x, y, z)]; i != -1; i = m_Next[size_t(i)])
                {
                    const float distance = SqrMagnitude(m_Verts[size_t(i)] - p);
                    if (distance < best)
                    {
                        best = distance;
                        found = i;
                    }
                }
    if (found < 0)
        return AddVertex(p);
    if (snap)
        SnapOutwards(m_Verts[size_t(found)], p);
    return found;
}

// Welds the corners and appends one polygon. Two near corners can end up with the same index,
// which Cleanup removes later. On failure no polygon is added, though vertices already stored for
// it stay until Cleanup drops the unused ones.
bool DynamicMesh::AddPolygon(const Vector3f* vertices, int count, int32_t tag, uint8_t piece)
{
    if (count < 0 || count > kMaxVertsPerPoly)
        return false;
    Poly poly{};
    for (int k = 0; k < count; ++k)
    {
        const int index = FindOrAddVertex(vertices[k], true);
        if (index < 0)
            return false;
        poly.verts[k] = uint16_t(index);
    }
    poly.vertCount = uint8_t(count);
    poly.piece = piece;
    m_Polys.push_back(poly);
    m_Tags.push_back(tag);
    return true;
}

bool DynamicMesh::AddPolygonFromIndices(const uint16_t* indices, int32_t tag, int count)
{
    if (count < 0 || count > kMaxVertsPerPoly)
        return false;
    Poly poly{};
    for (int k = 0; k < count; ++k)
    {
        if (indices[k] >= m_Verts.size())
            return false;
        poly.verts[k] = indices[k];
    }
    poly.vertCount = uint8_t(count);
    m_Polys.push_back(poly);
    m_Tags.push_back(tag);
    return true;
}

// Returns true when the polygon is to be replaced: its pieces, possibly none, are appended to the
// end of the list and the caller removes the source. On false the source stays in the mesh.
bool DynamicMesh::CutPolygon(int polyIndex, const DetailHull& hull)
{
    const Poly source = m_Polys[size_t(polyIndex)];
    Vector3f outline[kClipBufferSize], inside[kClipBufferSize], scratch[kClipBufferSize];
    const int count = source.vertCount;
    for (int k = 0; k < count; ++k)
        outline[k] = m_Verts[source.verts[k]];

    // The part inside the hull: a polygon that does not meet it (or only along an edge) stays.
    int insideCount = count;
    std::copy(outline, outline + count, inside);
    ClipPolygonByHull(inside, insideCount, hull.planes.data(), int(hull.planes.size()), scratch, m_Epsilon);
    if (insideCount < 3)
        return false;
    // When every corner is inside all planes, give or take epsilon, the convex polygon is covered
    // as a whole. Nothing is subtracted then, the piece list stays empty, and returning true makes
    // the polygon disappear.
    bool covered = true;
    for (int k = 0; k < count && covered; ++k)
        for (const CarvePlane& plane : hull.planes)
            covered = covered && plane.Value(outline[k]) < m_Epsilon;

    dynamic_array<IndexList> pieces(kMemTempAlloc);
    // A failed subtraction leaves the whole polygon uncut; pieces collected up to that point
    // vanish with the local list.
    if (!covered && !SubtractInside(outline, count, inside, insideCount, pieces, 1))
        return false;
    MergePieces(pieces);
    const int32_t tag = m_Tags[size_t(polyIndex)];
    for (const IndexList& piece : pieces)
    {
        Poly poly{};
        for (size_t k = 0; k < piece.size(); ++k)
            poly.verts[k] = piece[k];
        poly.vertCount = uint8_t(piece.size());
        poly.piece = 1;
        m_Polys.push_back(poly);
        m_Tags.push_back(tag);
    }
    return true;
}

// Appends triangles that cover outline minus inside. Inside has to be the clipped part of the same
// outline, with the same winding, because the pockets are closed by walking one forward and the
// other backward. splits limits how often a hole may be halved.
bool DynamicMesh::SubtractInside(const Vector3f* outline, int count, const Vector3f* inside, int insideCount,
                                 dynamic_array<IndexList>& pieces, int splits)
{
    // Which corners of the inner polygon lie on the outline, and on which edge.
    int onEdge[kClipBufferSize];
    float along[kClipBufferSize];
    int touching = 0;
    for (int j = 0; j < insideCount; ++j)
    {
        onEdge[j] = -1;
        float best = m_Epsilon * m_Epsilon;
        for (int e = 0; e < count; ++e)
        {
            float t = 0.0f;
            const float distance = SqrDistancePointSegment2D(inside[j], outline[e], outline[(e + 1) % count], t);
            // On a tie the later edge wins. An inner corner on outline corner 2 is both the end of
            // edge 1 and the start of edge 2, and is filed under edge 2 with t = 0.
            if (distance <= best)
            {
                best = distance;
                onEdge[j] = e;
                along[j] = t;
            }
        }
        touching += onEdge[j] >= 0 ? 1 : 0;
    }
    if (touching < 2)
    {
        // A hole inside the polygon (or touching it at one point): cut both through the middle of
        // the hole along x, so that each half's hole opens onto its outline.
        if (splits <= 0)
            return false;
        Vector3f centre(0, 0, 0);
        for (int j = 0; j < insideCount; ++j)
            centre = centre + inside[j];
        centre = centre / float(insideCount);
        // A square from 0 to 10 with a hole from 4 to 6 is halved at x = 5; the left half's hole
        // then runs from 4 to 5 and has two corners on the new side, enough to take the normal
        // path.
        const CarvePlane halves[2] = {CarvePlane{Vector3f(1, 0, 0), -centre.x}, CarvePlane{Vector3f(-1, 0, 0), centre.x}};
        for (const CarvePlane& half : halves)
        {
            Vector3f part[kClipBufferSize], hole[kClipBufferSize];
            int partCount = 0, holeCount = 0;
            const int partResult = ClipPolygonInside(outline, count, half, m_Epsilon, part, partCount);
            const int holeResult = ClipPolygonInside(inside, insideCount, half, m_Epsilon, hole, holeCount);
            if (partResult != 0 || holeResult != 0)
                return false;
            if (!SubtractInside(part, partCount, hole, holeCount, pieces, splits - 1))
                return false;
        }
        return true;
    }

    // The outline with the inner corners that lie on it inserted, as welded vertex indices.
    IndexList ring(kMemTempAlloc);
    int innerIndex[kClipBufferSize];
    for (int j = 0; j < insideCount; ++j)
    {
        // Inner corners are welded before the outline corners, and both through the same lookup,
        // so a corner shared by the two gets one number.
        const int index = FindOrAddVertex(inside[j], true);
        if (index < 0)
            return false;
        innerIndex[j] = index;
    }
    int order[kClipBufferSize];
    for (int e = 0; e < count; ++e)
    {
        const int corner = FindOrAddVertex(outline[e], true);
        if (corner < 0)
            return false;
        if (ring.empty() || ring.back() != uint16_t(corner))
            ring.push_back(uint16_t(corner));
        int onThis = 0;
        for (int j = 0; j < insideCount; ++j)
            if (onEdge[j] == e)
                order[onThis++] = j;
        // Inner corners are inserted in the direction of travel: with t of 0.7 and 0.3 the one at
        // 0.3 goes first. Any other order would fold the ring back on itself.
        std::sort(order, order + onThis, [&](int x, int y) { return along[x] < along[y]; });
        for (int k = 0; k < onThis; ++k)
            if (ring.back() != uint16_t(innerIndex[order[k]]))
                ring.push_back(uint16_t(innerIndex[order[k]]));
    }
    // The last edge may end in the same vertex the ring began with. Left in, it would break the
    // neighbour test in alongOutline, which wraps from the last position to the first.
    while (ring.size() > 1 && ring.back() == ring.front())
        ring.pop_back();
    int ringPosition[kClipBufferSize];
    for (int j = 0; j < insideCount; ++j)
    {
        ringPosition[j] = -1;
        if (onEdge[j] >= 0)
            for (size_t r = 0; r < ring.size(); ++r)
                if (ring[r] == uint16_t(innerIndex[j]))
                    ringPosition[j] = int(r);
    }
    const int ringSize = int(ring.size());
    // An inner edge runs along the outline when both ends lie on it next to each other.
    auto alongOutline = [&](int j) {
        const int k = (j + 1) % insideCount;
        if (ringPosition[j] < 0 || ringPosition[k] < 0)
            return false;
        return (ringPosition[j] + 1) % ringSize == ringPosition[k] || innerIndex[j] == innerIndex[k];
    };

    // Each run of inner edges off the outline, from one corner on the outline to the next, closes
    // a pocket with the stretch of outline between them.
    IndexList pocket(kMemTempAlloc);
    for (int start = 0; start < insideCount; ++start)
    {
        if (ringPosition[start] < 0 || alongOutline(start))
            continue;
        int end = (start + 1) % insideCount;
        while (ringPosition[end] < 0 && end != start)
            end = (end + 1) % insideCount;
        // The run came back to its own start, so there is no second corner on the ring to close a
        // pocket with.
        if (end == start)
            return false;
        pocket.clear();
        // Outline forward from start to end, then the inner corners back again. With start at ring
        // position 4, end at 1 and six ring entries, the walk takes 4, 5, 0, 1 and then the inner
        // corners between end and start in reverse.
        for (int r = ringPosition[start];; r = (r + 1) % ringSize)
        {
            pocket.push_back(ring[size_t(r)]);
            if (r == ringPosition[end])
                break;
        }
        for (int j = (end + insideCount - 1) % insideCount; j != start; j = (j + insideCount - 1) % insideCount)
            pocket.push_back(uint16_t(innerIndex[j]));
        Triangulate(pocket, pieces);
    }
    return true;
}

// Cuts the polygon into triangles by removing ears, using up the list passed in. emit discards
// triangles without positive area, so n corners can yield fewer than n - 2 triangles.
void DynamicMesh::Triangulate(IndexList& polygon, dynamic_array<IndexList>& pieces) const
{
    auto point = [this](uint16_t index) -> const Vector3f& { return m_Verts[index]; };
    auto emit = [&](uint16_t a, uint16_t b, uint16_t c) {
        if (a == b || b == c || a == c || !(Corner(point(a), point(b), point(c)) > 0.0f))
            return;
        IndexList triangle(kMemTempAlloc);
        triangle.push_back(a);
        triangle.push_back(b);
        triangle.push_back(c);
        pieces.push_back(std::move(triangle));
    };
    // Ear clipping: a convex corner whose triangle holds no other corner of the polygon.
    while (polygon.size() > 3)
    {
        // Each pass removes one corner, an ear or else the flattest, so a polygon of n corners is
        // down to three after n - 3 passes even if it is degenerate.
        const size_t n = polygon.size();
        size_t ear = n, flattest = 0;
        float flattestTurn = FLT_MAX;
        for (size_t i = 0; i < n && ear == n; ++i)
        {
            const uint16_t a = polygon[(i + n - 1) % n], b = polygon[i], c = polygon[(i + 1) % n];
            const float turn = Corner(point(a), point(b), point(c));
            if (std::fabs(turn) < flattestTurn)
            {
                flattestTurn = std::fabs(turn);
                flattest = i;
            }
            if (!(turn > 0.0f))
                continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k)
            {
                const uint16_t q = polygon[k];
                // Compared by number rather than position, so a second occurrence of a triangle
                // corner does not block the ear.
                if (q == a || q == b || q == c)
                    continue;
                const Vector3f& p = point(q);
                // Points on the triangle's border count as inside, which keeps an ear's new edge
                // from passing through another corner.
                empty = !(Perp2D(point(b) - point(a), p - point(a)) >= 0.0f &&
                          Perp2D(point(c) - point(b), p - point(b)) >= 0.0f &&
                          Perp2D(point(a) - point(c), p - point(c)) >= 0.0f);
            }
            if (empty)
                ear = i;
        }
        if (ear == n)
        {
            // No ear: only flat corners are left to drop.
            polygon.erase(polygon.begin() + flattest);
            continue;
        }
        emit(polygon[(ear + n - 1) % n], polygon[ear], polygon[(ear + 1) % n]);
        polygon.erase(polygon.begin() + ear);
    }
    if (polygon.size() == 3)
        emit(polygon[0], polygon[1], polygon[2]);
}

// Greedily joins pieces so that the cut leaves fewer polygons. A piece that has grown is tried
// again against all that follow, since one that was not adjacent before may fit now.
void DynamicMesh::MergePieces(dynamic_array<IndexList>& pieces) const
{
    auto convexAt = [this](const IndexList& poly, size_t k, float limit) {
        const size_t n = poly.size();
        const Vector3f& a = m_Verts[poly[(k + n - 1) % n]];
        const Vector3f& b = m_Verts[poly[k]];
        const Vector3f& c = m_Verts[poly[(k + 1) % n]];
        return Corner(a, b, c) > limit;
    };
    // Merges b into a across a shared edge when the result stays convex with at most 6 corners.
    auto tryMerge = [&](const IndexList& a, const IndexList& b, IndexList& merged) {
        const size_t na = a.size(), nb = b.size();
        if (na + nb - 2 > size_t(kMaxVertsPerPoly))
            return false;
        for (size_t i = 0; i < na; ++i)
            for (size_t j = 0; j < nb; ++j)
            {
                // Pieces have the same winding, so a shared edge runs in opposite directions in
                // them. For a = 1 2 3 and b = 3 2 4 it is 2-3, with i = 1 and j = 0, and merged
                // becomes 3 1 2 4.
                if (a[i] != b[(j + 1) % nb] || a[(i + 1) % na] != b[j])
                    continue;
                // a[i] -> a[i+1] is shared: walk a from a[i+1] round to a[i], then b's other corners.
                merged.clear();
                for (size_t k = 0; k < na; ++k)
                    merged.push_back(a[(i + 1 + k) % na]);
                for (size_t k = 2; k < nb; ++k)
                    merged.push_back(b[(j + k) % nb]);
                for (size_t k = 0; k < merged.size(); ++k)
                    if (!convexAt(merged, k, kMergeCornerLimit))
                        return false;
                return true;
            }
        return false;
    };
    IndexList merged(kMemTempAlloc);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        bool again = true;
        while (again)
        {
            again = false;
            for (size_t j = pieces.size(); j-- > i + 1;)
                if (tryMerge(pieces[i], pieces[j], merged))
                {
                    pieces[i] = merged;
                    pieces.erase(pieces.begin() + j);
                    again = true;
                    break;
                }
        }
    }
}

// Hulls apply one after another to the result of the previous ones. A hull lists source polygons,
// so the lookup goes by tag and also finds pieces made by earlier hulls. Neighbour links are not
// maintained here.
bool DynamicMesh::Carve(const dynamic_array<DetailHull>& hulls)
{
    bool cut = false;
    dynamic_array<uint8_t> removed(kMemTempAlloc);
    dynamic_array<uint8_t> listed(kMemTempAlloc); // by tag: the hull may cut it
    for (const DetailHull& hull : hulls)
    {
        // A hull without planes must not reach CutPolygon: with no plane to fail, a polygon would
        // count as covered and be removed.
        if (hull.planes.empty() || hull.polys.empty())
            continue;
        listed.clear();
        for (int32_t tag : hull.polys)
            if (tag >= 0)
            {
                if (size_t(tag) >= listed.size())
                    listed.resize_initialized(size_t(tag) + 1, uint8_t(0));
                listed[size_t(tag)] = 1;
            }
        // CutPolygon appends pieces behind this count; they lie outside the hull and are not
        // visited again for it.
        const size_t polyCount = m_Polys.size();
        removed.clear();
        removed.resize_initialized(polyCount, uint8_t(0));
        bool cutByHull = false;
        for (size_t p = 0; p < polyCount; ++p)
        {
            const int32_t tag = m_Tags[p];
            if (tag < 0 || size_t(tag) >= listed.size() || listed[size_t(tag)] == 0)
                continue;
            if (CutPolygon(int(p), hull))
            {
                removed[p] = 1;
                cutByHull = true;
            }
        }
        if (!cutByHull)
            continue;
        cut = true;
        size_t kept = 0;
        // Removal waits until the pass is over, so the indices used above hold. Survivors keep
        // their order, followed by the new pieces, which have no entry in removed and hence need
        // the check against polyCount.
        for (size_t p = 0; p < m_Polys.size(); ++p)
        {
            if (p < polyCount && removed[p])
                continue;
            m_Polys[kept] = m_Polys[p];
            m_Tags[kept] = m_Tags[p];
            ++kept;
        }
        m_Polys.resize_uninitialized(kept);
        m_Tags.resize_uninitialized(kept);
    }
    return cut;
}

// The last polygon moves into the freed slot, so a caller walking the list has to look at the same
// index again.
void DynamicMesh::RemovePolygon(int index, bool collapseShortEdges)
{
    if (collapseShortEdges)
    {
        const Poly poly = m_Polys[size_t(index)];
        struct ShortEdge
        {
            float length;
            uint16_t a, b;
        };
        ShortEdge edges[kMaxVertsPerPoly];
        int count = 0;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const uint16_t a = poly.verts[k], b = poly.verts[(k + 1) % poly.vertCount];
            const float length = Magnitude(m_Verts[a] - m_Verts[b]);
            if (a != b && length <= m_Epsilon)
                edges[count++] = ShortEdge{length, a, b};
        }
        std::sort(edges, edges + count, [](const ShortEdge& x, const ShortEdge& y) { return x.length < y.length; });
        for (int e = 0; e < count; ++e)
        {
            // Earlier collapses may have renamed either end.
            uint16_t keep = edges[e].a, drop = edges[e].b;
            // Edges 1-2 and 2-3 collapse in turn: the first renames 2 to 1, the second becomes 1-3
            // and renames 3 to 1, so all three meet in vertex 1.
            for (int f = 0; f < e; ++f)
            {
                if (keep == edges[f].b)
                    keep = edges[f].a;
                if (drop == edges[f].b)
                    drop = edges[f].a;
            }
            if (keep == drop)
                continue;
            // Renaming in the whole mesh closes the gap in the neighbours too. It may leave the
            // same number twice in a polygon, which the second step of Cleanup removes.
            for (Poly& other : m_Polys)
                for (int k = 0; k < other.vertCount; ++k)
                    if (other.verts[k] == drop)
                        other.verts[k] = keep;
        }
    }
    m_Polys[size_t(index)] = m_Polys.back();
    m_Tags[size_t(index)] = m_Tags.back();
    m_Polys.pop_back();
    m_Tags.pop_back();
}

// The order matters: collapsing edges creates repeated vertices, removing polygons leaves unused
// ones, and the neighbour links need the final polygon and vertex numbers.
void DynamicMesh::Cleanup()
{
    // 1. Degenerate polygons: no area (or wound the wrong way), or an area that is tiny against
    // their extent; their short edges are collapsed first so their neighbours close the gap.
    const float limit = 0.01f * m_Epsilon;
    for (size_t p = 0; p < m_Polys.size();)
    {
        const Poly& poly = m_Polys[p];
        bool degenerate = poly.vertCount <= 2;
        if (!degenerate)
        {
            const Vector3f& origin = m_Verts[poly.verts[0]];
            float area = 0.0f, extent = 0.0f;
            for (int k = 1; k < poly.vertCount; ++k)
            {
                const Vector3f d = m_Verts[poly.verts[k]] - origin;
                extent = std::max(extent, SqrMagnitude(d));
                if (k >= 2)
                    area += Perp2D(m_Verts[poly.verts[k - 1]] - origin, d);
            }
            // area is twice the polygon's area and extent the squared distance to the farthest
            // corner, so this compares a width with limit. With epsilon 0.1 limit is 0.001: an
            // area of 0.005 over a length of 10 is below 0.01 and goes.
            degenerate = area <= 0.0f || area * area <= limit * limit * extent;
        }
        if (degenerate)
            RemovePolygon(int(p), true);
        else
            ++p;
    }
    // 2. Repeated vertices (cyclically); what is left with 2 corners or fewer goes.
    for (size_t p = 0; p < m_Polys.size();)
    {
        Poly& poly = m_Polys[p];
        int count = 0;
        // Compacts in place; the write position never passes the read position. 4 4 7 9 4 becomes
        // 4 7 9 4 here and 4 7 9 after the wrap-around check.
        for (int k = 0; k < poly.vertCount; ++k)
            if (count == 0 || poly.verts[count - 1] != poly.verts[k])
                poly.verts[count++] = poly.verts[k];
        while (count > 1 && poly.verts[count - 1] == poly.verts[0])
            --count;
        poly.vertCount = uint8_t(count);
        if (count <= 2)
            RemovePolygon(int(p), false);
        else
            ++p;
    }
    // 3. Unused vertices go; the rest are numbered in order of first use.
    dynamic_array<int32_t> remap(m_Verts.size(), -1, kMemTempAlloc);
    dynamic_array<Vector3f> verts(kMemAI);
    verts.reserve(m_Verts.size());
    for (Poly& poly : m_Polys)
        for (int k = 0; k < poly.vertCount; ++k)
        {
            int32_t& to = remap[poly.verts[k]];
            if (to < 0)
            {
                to = int32_t(verts.size());
                verts.push_back(m_Verts[poly.verts[k]]);
            }
            poly.verts[k] = uint16_t(to);
        }
    m_Verts = std::move(verts);
    m_Next.resize_uninitialized(m_Verts.size());
    // The old buckets refer to old numbers, so the hash is rebuilt from scratch for the new
    // vertices.
    std::fill(m_Buckets, m_Buckets + kWeldBuckets, -1);
    for (size_t i = 0; i < m_Verts.size(); ++i)
        LinkVertex(int(i));
    BuildNeighbours();
}

void DynamicMesh::BuildNeighbours()
{
    struct Edge
    {
        uint16_t lo, hi;
        // Stored plus one in neis, so the mesh may have at most 65535 polygons.
        uint16_t poly;
        uint8_t edge;
        uint8_t forward; // lo -> hi
    };
    dynamic_array<Edge> edges(kMemTempAlloc);
    for (size_t p = 0; p < m_Polys.size(); ++p)
    {
        Poly& poly = m_Polys[p];
        std::fill(poly.neis, poly.neis + kMaxVertsPerPoly, uint16_t(0));
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const uint16_t a = poly.verts[k], b = poly.verts[(k + 1) % poly.vertCount];
            edges.push_back(Edge{std::min(a, b), std::max(a, b), uint16_t(p), uint8_t(k), uint8_t(a < b)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.forward > y.forward;
    });
    // Each forward edge (a < b) pairs with the first backward edge of the same two vertices.
    for (size_t i = 0; i < edges.size();)
    {
        size_t j = i;
        while (j < edges.size() && edges[j].lo == edges[i].lo && edges[j].hi == edges[i].hi)
            ++j;
        size_t forward = i, backward = i;
        while (backward < j && edges[backward].forward)
            ++backward;
        // Edge 3-8 of polygon 2 and edge 8-3 of polygon 5 are linked: polygon 2 gets 6 and polygon
        // 5 gets 3. An edge with no partner left keeps 0, an open side.
        for (; forward < j && edges[forward].forward && backward < j; ++forward, ++backward)
        {
            m_Polys[edges[forward].poly].neis[edges[forward].edge] = uint16_t(edges[backward].poly + 1);
            m_Polys[edges[backward].poly].neis[edges[backward].edge] = uint16_t(edges[forward].poly + 1);
        }
        i = j;
    }
}

// The walks of the navigation query that are not path searches: nearest polygon, ray cast,
// movement along the surface, local neighbourhoods, walls and the corner path of a polygon path.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshDetail.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshNodePool.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
// Both local walks queue polygons here and end when the queue empties. With 48 waiting, a further
// polygon is not queued, so it is not expanded from that visit, and neither walk reports this in
// its status.
constexpr int kLocalStackSize = 48;
// Sets the layout of the neighbour array in MoveAlongMesh: neighbour k of edge j sits at j * 4 +
// k, and a zero reference ends an edge's list early.
constexpr int kMaxNeighboursPerEdge = 4;
constexpr int kMaxWallIntervals = 16;
// A ray crosses each polygon once; the bound only stops a walk over malformed links.
constexpr int kMaxRaycastSteps = 65536;
// The tiny node pool's size: no parent chain in it is longer.
constexpr int kTinyChainLimit = 64;

// Tests in x/z that the point lies on the inner side of each edge. The vertices must wind like
// (0,0), (0,1), (1,1), (1,0) in (x,z); the reverse order would refuse inner points. Equality
// passes, so a point on the outline counts as inside. With a count of 0 the loop does not run and
// the answer is true, so callers have to rule out empty outlines first.
bool InsideConvex2D(const Vector3f& p, const Vector3f* verts, int count)
{
    // Here j trails i by one and starts at the last vertex, so the closing edge is tested first
    // and the edge is named by its starting vertex j.
    for (int i = 0, j = count - 1; i < count; j = i++)
        if (!((p.x - verts[j].x) * (verts[i].z - verts[j].z) >= (p.z - verts[j].z) * (verts[i].x - verts[j].x)))
            return false;
    return true;
}

// A first-in, first-out stack of nodes with a fixed capacity.
class LocalStack
{
public:
    bool Full() const { return m_Count >= kLocalStackSize; }
    bool Empty() const { return m_Count == 0; }
    // Drops the node without a signal when the stack is full. MoveAlongMesh asks Full() first,
    // while CollectLocalPolys relies on the drop: such a polygon stays in its results but its own
    // neighbours are not explored from it.
    void Push(NavMeshNode* node)
    {
        if (!Full())
            m_Nodes[m_Count++] = node;
    }
    // Must not be called on an empty stack: the count would become -1 and turn into a huge size
    // for memmove. Taking from the front makes the walks breadth first, so polygons fewer links
    // from the start are expanded earlier.
    NavMeshNode* TakeFirst()
    {
        NavMeshNode* first = m_Nodes[0];
        --m_Count;
        std::memmove(m_Nodes, m_Nodes + 1, sizeof(NavMeshNode*) * size_t(m_Count));
        return first;
    }

private:
    NavMeshNode* m_Nodes[kLocalStackSize];
    int m_Count = 0;
};
} // namespace

// Gathers candidates from every tile the box visit reports, then picks one. Finding nothing is
// still a success: outRef gets 0 and outPoint is left untouched, so callers have to test the
// reference and not the status.
NavMeshStatus NavMeshQuery::FindNearestPoly(const Vector3f& centre, const Vector3f& extents, const QueryFilter& filter,
                                            PolygonRef* outRef, Vector3f* outPoint) const
{
    class NearestQuery : public NavMeshProcessCallback
    {
    public:
        NearestQuery(const NavMeshQuery& query, const QueryFilter& filter, const Vector3f& centre)
            : m_Query(query), m_Filter(filter), m_Centre(centre)
        {
        }
        void ProcessPolygons(const NavMeshTile& tile, const PolygonRef* refs, const NavMeshPolygon* const* polys,
                             int count) override
        {
            // The centre is converted once per batch because the vertices of each batch are in the
            // space of its own tile.
            const Vector3f local = WorldToTile(tile, m_Centre);
            for (int i = 0; i < count; ++i)
            {
                if (!m_Filter.Passes(polys[i]->flags))
                    continue;
                Vector3f verts[kNavMeshMaxVertsPerPoly];
                for (int k = 0; k < polys[i]->vertCount; ++k)
                    verts[k] = tile.verts[polys[i]->verts[k]];
                Vector3f closest = local;
                const bool inside = PointInPolygon2D(local, verts, polys[i]->vertCount);
                // Outside the outline, the candidate point is the nearest point on the edges
                // measured in x/z. Inside, x and z of the centre are kept as they are.
                if (!inside)
                {
                    float best = FLT_MAX;
                    for (int k = 0, j = polys[i]->vertCount - 1; k < polys[i]->vertCount; j = k++)
                    {
                        float t;
                        const float d = SqrDistancePointSegment2D(local, verts[j], verts[k], t);
                        if (d < best)
                        {
                            best = d;
                            closest = Lerp(verts[j], verts[k], t);
                        }
                    }
                }
                // The height is read only after x and z are settled, because it has to belong to
                // the point on the polygon and not to the centre.
                closest.y = DetailHeightAt(tile, int(PolygonRefs::Index(refs[i])), closest);
                const float dy = local.y - closest.y;
                // Two contests run side by side. Slot 1 holds polygons directly above or below the
                // centre, ranked by height difference alone; slot 0 holds the others, ranked by
                // full squared distance. For a centre at height 2, a floor beneath it at height 0
                // measures 4, and an outside polygon whose nearest point is 1 away at the same
                // height measures 1, yet they do not compete.
                const int slot = inside ? 1 : 0;
                const float measure = inside ? dy * dy : SqrMagnitude(closest - local);
                if (measure < m_Best[slot])
                {
                    m_Best[slot] = measure;
                    m_Ref[slot] = refs[i];
                    m_Point[slot] = TileToWorld(tile, closest);
                }
            }
        }
        const NavMeshQuery& m_Query;
        const QueryFilter& m_Filter;
        Vector3f m_Centre;
        // Both start at FLT_MAX so that the first candidate wins its slot; the strict comparison
        // then keeps the earlier of two equal ones.
        float m_Best[2] = {FLT_MAX, FLT_MAX};
        PolygonRef m_Ref[2] = {0, 0};
        Vector3f m_Point[2] = {{0, 0, 0}, {0, 0, 0}};
    };
    if (outRef != nullptr)
        *outRef = 0;
    NearestQuery query(*this, filter, centre);
    m_Mesh->VisitPolygonsInBox(filter.agentTypeId, centre, extents, query);
    PolygonRef chosen = 0;
    Vector3f point(0, 0, 0);
    // Slot 1 comes last so that a polygon under or over the centre replaces an outside one, even a
    // nearer one. The point is checked against the box again, because a polygon the visit reports
    // can have its nearest point outside the extents.
    for (int slot = 0; slot < 2; ++slot)
    {
        if (!m_Mesh->IsPolyRefAlive(query.m_Ref[slot]))
            continue;
        const Vector3f& p = query.m_Point[slot];
        if (std::fabs(p.x - centre.x) <= extents.x && std::fabs(p.y - centre.y) <= extents.y &&
            std::fabs(p.z - centre.z) <= extents.z)
        {
            chosen = query.m_Ref[slot];
            point = p;
        }
    }
    if (outRef != nullptr)
        *outRef = chosen;
    if (chosen != 0 && outPoint != nullptr)
        *outPoint = point;
    return kNavMeshSuccess;
}

// Follows the segment from polygon to polygon through the edge it leaves by, adding up cost on the
// way. The test is made in x/z, in the space of the start polygon's tile. A wall is an ordinary
// result with success status: t below 1 tells how far the ray came, and hitPolygon is 0 when
// nothing lies behind the wall or the reference of the neighbour that was not entered.
NavMeshStatus NavMeshQuery::Raycast(PolygonRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                    const QueryFilter& filter, RaycastResult* outHit, PolygonRef* outPath,
                                    int* outPathCount, int maxPath) const
{
    // The defaults are written out before any check, so a failing call leaves an empty hit and a
    // zero count and not the caller's old values.
    RaycastResult result;
    if (outHit != nullptr)
        *outHit = result;
    if (outPathCount != nullptr)
        *outPathCount = 0;
    const NavMeshTile* startTile = m_Mesh->TileOfRef(startRef);
    if (startRef == 0 || startTile == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const Vector3f start = WorldToTile(*startTile, startPos);
    const Vector3f end = WorldToTile(*startTile, endPos);

    NavMeshStatus status = kNavMeshSuccess;
    float t = 0.0f, cost = 0.0f;
    PolygonRef current = startRef, previous = 0, last = startRef;
    int pathCount = 0;
    // Each polygon resolves once: the one a step moves to is the next step's polygon.
    const NavMeshTile* tile = nullptr;
    const NavMeshPolygon* poly = nullptr;
    if (NavMeshStatusFailed(m_Mesh->ResolvePolyRef(current, &tile, &poly)))
        poly = nullptr;
    for (int step = 0; step < kMaxRaycastSteps; ++step)
    {
        if (poly == nullptr)
            break;
        Vector3f verts[kNavMeshMaxVertsPerPoly];
        for (int k = 0; k < poly->vertCount; ++k)
            verts[k] = tile->verts[poly->verts[k]];
        float tmin, tmax;
        int enter, leave;
        if (!IntersectSegmentPoly2D(start, end, verts, poly->vertCount, tmin, tmax, enter, leave))
        {
            // The ray does not cross this polygon: it stops in the one before.
            if (current != startRef)
            {
                last = previous;
                result.hitPolygon = current;
            }
            break;
        }
        // The fraction only grows, so a polygon that merely touches the ray at a corner adds no
        // negative cost. The sum is in fractions of the segment: tmax 0.4 at area cost 1, then
        // tmax 1 at area cost 2, gives 0.4 + 1.2 = 1.6, which becomes 16 at the end for a segment
        // of length 10.
        if (tmax > t)
        {
            cost += (tmax - t) * filter.areaCosts[poly->area % kNavMeshAreaCount];
            t = tmax;
        }
        // A full path buffer does not stop the ray; t, cost and the last polygon are still worked
        // out to the end. A null outPath counts as full and so sets the flag as well.
        if (pathCount < maxPath && outPath != nullptr)
            outPath[pathCount++] = current;
        else
            status |= kNavMeshBufferTooSmall;
        // No leaving edge means that the segment ends inside this polygon, so the end was reached.
        if (leave == -1)
        {
            t = 1.0f;
            last = current;
            break;
        }
        PolygonRef next = 0;
        // One edge can carry several links when different polygons border parts of it, so the
        // right one has to be found by where the ray crosses.
        for (const PolygonLink* link = m_Mesh->GetFirstLink(current); link != nullptr; link = m_Mesh->GetLink(link->next))
        {
            if (link->edge != leave || link->ref == 0 || PolygonRefs::IsOffMeshLink(link->ref))
                continue;
            // An internal link, or one that spans the whole edge, needs no crossing test.
            if (link->side == kNavMeshInternalLinkSide || (link->bmin == 0 && link->bmax == 255))
            {
                next = link->ref;
                break;
            }
            const Vector3f& a = verts[leave];
            const Vector3f& b = verts[(leave + 1) % poly->vertCount];
            float crossing, lo, hi;
            // The crossing is compared along the axis in which the tile border runs: z for sides 0
            // and 4, x for 2 and 6. The link limits are 255ths of the edge. On an edge from z = 0
            // to z = 10, limits 51 and 102 cover z from 2 to 4, so a ray leaving at z = 3 takes
            // this link.
            if (link->side == 0 || link->side == 4)
            {
                crossing = start.z + (end.z - start.z) * tmax;
                lo = a.z + (b.z - a.z) * (link->bmin / 255.0f);
                hi = a.z + (b.z - a.z) * (link->bmax / 255.0f);
            }
            else if (link->side == 2 || link->side == 6)
            {
                crossing = start.x + (end.x - start.x) * tmax;
                lo = a.x + (b.x - a.x) * (link->bmin / 255.0f);
                hi = a.x + (b.x - a.x) * (link->bmax / 255.0f);
            }
            else
                continue;
            // The edge may run towards smaller coordinates, which turns the interval round.
            if (lo > hi)
                std::swap(lo, hi);
            if (crossing >= lo && crossing <= hi)
            {
                next = link->ref;
                break;
            }
        }
        const NavMeshTile* nextTile = nullptr;
        const NavMeshPolygon* nextPoly = nullptr;
        // The next polygon is resolved and filtered before it is entered, so a dead reference and
        // a refused neighbour both end the ray at this edge.
        if (next != 0 && !NavMeshStatusFailed(m_Mesh->ResolvePolyRef(next, &nextTile, &nextPoly)) &&
            nextPoly != nullptr && filter.Passes(nextPoly->flags))
        {
            last = current;
            // Remembered so that if the ray turns out to miss the polygon entered next, the one
            // before it can be reported as the last.
            previous = current;
            current = next;
            tile = nextTile;
            poly = nextPoly;
            continue;
        }
        // A wall, or a neighbour the filter refuses.
        const Vector3f& a = verts[leave];
        const Vector3f& b = verts[(leave + 1) % poly->vertCount];
        const float dx = b.x - a.x, dz = b.z - a.z;
        // The edge direction turned by 90 degrees, which for the winding used here points back
        // into the polygon: the edge from (0,0) to (0,1) in (x,z) gives (1,0,0). An edge of zero
        // length gives a zero normal, avoiding a division by zero.
        Vector3f normal(dz, 0.0f, -dx);
        const float length = Magnitude(normal);
        normal = length > 0.0f ? normal / length : Vector3f(0, 0, 0);
        result.normal = TileDirectionToWorld(*startTile, normal);
        last = current;
        result.hitPolygon = next;
        break;
    }
    result.t = t;
    // Turns the sum over fractions into a cost over distance, using the world length of the whole
    // segment and not just the part travelled.
    result.pathCost = cost * Magnitude(endPos - startPos);
    result.lastPolygon = last;
    if (outHit != nullptr)
        *outHit = result;
    if (outPathCount != nullptr)
        *outPathCount = pathCount;
    return status;
}

// Searches outwards from the start polygon for one that contains the end. If none is found, the
// result is the point nearest to the end, in x/z, on the edges where the search stopped. Its
// height is the target's own or that of the edge, not one fitted to the surface detail. The tiny
// node pool is cleared and reused, so nodes from an earlier local walk do not survive this call.
NavMeshStatus NavMeshQuery::MoveAlongMesh(PolygonRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                          const QueryFilter& filter, Vector3f* outResultPos, PolygonRef* outVisited,
                                          int* outVisitedCount, int maxVisited)
{
    if (outVisitedCount != nullptr)
        *outVisitedCount = 0;
    const NavMeshTile* startTile = m_Mesh->TileOfRef(startRef);
    if (startRef == 0 || startTile == nullptr || !m_Mesh->IsPolyRefAlive(startRef) || m_TinyNodePool == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (!filter.Passes(m_Mesh->PolyFlags(startRef)))
        return kNavMeshFailure;
    const Vector3f start = WorldToTile(*startTile, startPos);
    const Vector3f end = WorldToTile(*startTile, endPos);

    m_TinyNodePool->Clear();
    NavMeshNode* startNode = m_TinyNodePool->GetNode(startRef);
    // Closed means already queued. Marking a polygon when it is queued and not when it is taken
    // keeps it from entering the stack twice.
    startNode->state = NavMeshNode::kClosed;
    startNode->cost = 0.0f;
    LocalStack stack;
    stack.Push(startNode);

    // If no polygon yields geometry, these values stand: the result is the start position and no
    // polygon is listed.
    Vector3f bestPos = start;
    float bestDistance = FLT_MAX;
    NavMeshNode* bestNode = nullptr;
    // The search keeps to a circle around the middle of the move that just holds both ends. A move
    // of length 4 gives a radius of 2.001; the small extra keeps edges in reach when start and end
    // coincide. Edges farther away are not crossed, which bounds the walk.
    const Vector3f searchCentre = (start + end) * 0.5f;
    const float radius = Magnitude(end - start) * 0.5f + 0.001f;
    const float radiusSq = radius * radius;

    while (!stack.Empty())
    {
        NavMeshNode* node = stack.TakeFirst();
        Vector3f verts[kNavMeshMaxVertsPerPoly];
        PolygonRef neighbours[kNavMeshMaxVertsPerPoly * kMaxNeighboursPerEdge];
        const int count = m_Mesh->GetPolyGeometry(node->id, verts, neighbours, kMaxNeighboursPerEdge);
        if (count == 0)
            continue;
        // The empty outline was skipped above, as this test would accept it.
        if (InsideConvex2D(end, verts, count))
        {
            bestPos = end;
            bestNode = node;
            break;
        }
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            // Stays false when the edge offers no polygon to go on to: there is none, the filter
            // refuses it, it was already visited, no node is left or the edge lies outside the
            // circle. The edge is then a place where the move may have to stop.
            bool counted = false;
            for (int k = 0; k < kMaxNeighboursPerEdge; ++k)
            {
                const PolygonRef neighbourRef = neighbours[j * kMaxNeighboursPerEdge + k];
                if (neighbourRef == 0)
                    break;
                NavMeshNode* neighbour = m_TinyNodePool->GetNode(neighbourRef);
                if (neighbour == nullptr || neighbour->IsClosed() || !filter.Passes(m_Mesh->PolyFlags(neighbourRef)))
                    continue;
                float t;
                if (SqrDistancePointSegment2D(searchCentre, verts[j], verts[i], t) > radiusSq)
                    continue;
                // Set before the room check, so an edge to a usable polygon is not taken for a
                // stopping place just because the stack is full. The polygon then stays open and
                // can still be reached from another one.
                counted = true;
                if (!stack.Full())
                {
                    neighbour->state = NavMeshNode::kClosed;
                    neighbour->SetParent(m_TinyNodePool->IndexPlusOne(node));
                    stack.Push(neighbour);
                }
            }
            if (!counted)
            {
                float t;
                const float d = SqrDistancePointSegment2D(end, verts[j], verts[i], t);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    bestPos = Lerp(verts[j], verts[i], t);
                    bestNode = node;
                }
            }
        }
    }

    NavMeshStatus status = kNavMeshSuccess;
    int n = 0;
    if (bestNode != nullptr)
    {
        // The parents lead from the best polygon back to the start, so they are gathered first and
        // written in reverse. For a chain C, B, A with maxVisited 2, the output is A, B and the
        // status says that the buffer was too small: the far end is what gets lost.
        NavMeshNode* chain[kTinyChainLimit];
        int chainCount = 0;
        for (NavMeshNode* node = bestNode; node != nullptr && chainCount < kTinyChainLimit;
             node = m_TinyNodePool->NodeAt(node->ParentIndexPlusOne()))
            chain[chainCount++] = node;
        for (int i = chainCount - 1; i >= 0; --i)
        {
            if (n >= maxVisited)
            {
                status |= kNavMeshBufferTooSmall;
                break;
            }
            if (outVisited != nullptr)
                outVisited[n] = chain[i]->id;
            // Counts even when outVisited is null, so a caller can ask for the length alone.
            ++n;
        }
    }
    if (outVisitedCount != nullptr)
        *outVisitedCount = n;
    if (outResultPos != nullptr)
        *outResultPos = TileToWorld(*startTile, bestPos);
    return status;
}

namespace
{
// The outlines of the first polygons a local walk collected.
struct LocalOutlines
{
    static constexpr int kPolygons = 16;
    int counts[kPolygons];
    Vector3f verts[kPolygons][kNavMeshMaxVertsPerPoly];
};

// Projections of a polygon's vertices on an axis in x/z.
void ProjectPolygon(const Vector3f& axis, const Vector3f* verts, int count, float& outMin, float& outMax)
{
    outMin = outMax = axis.x * verts[0].x + axis.z * verts[0].z;
    for (int i = 1; i < count; ++i)
    {
        const float d = axis.x * verts[i].x + axis.z * verts[i].z;
        outMin = std::min(outMin, d);
        outMax = std::max(outMax, d);
    }
}

// Separating axis test in x/z: two convex polygons are apart if their projections on the normal of
// some edge of either do not meet. Both outlines have to supply axes, hence the two passes.
bool PolygonsOverlap2D(const Vector3f* a, int countA, const Vector3f* b, int countB)
{
    const float kEps = 0.0001f;
    for (int pass = 0; pass < 2; ++pass)
    {
        const Vector3f* verts = pass == 0 ? a : b;
        const int count = pass == 0 ? countA : countB;
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            const Vector3f normal(verts[i].z - verts[j].z, 0.0f, -(verts[i].x - verts[j].x));
            float minA, maxA, minB, maxB;
            ProjectPolygon(normal, a, countA, minA, maxA);
            ProjectPolygon(normal, b, countB, minB, maxB);
            // The margin lets polygons that only touch count as apart. For unit squares side by
            // side, the projections 0 to 1 and 1 to 2 give 0.9999 < 1, so there is no overlap. The
            // normals are not of unit length, so the margin in distance shrinks as the edge gets
            // longer.
            if (maxA - kEps < minB || minA + kEps > maxB)
                return false;
        }
    }
    return true;
}
} // namespace

// Spreads breadth first from the start over links whose shared edge lies within the radius in x/z,
// and leaves out polygons that overlap ones already collected, such as a floor above another. The
// start itself is taken without a filter or distance test. outRefs is also the working list for
// the overlap test, so it must be a real buffer whenever maxResult is at least 1.
NavMeshStatus NavMeshQuery::CollectLocalPolys(PolygonRef startRef, const Vector3f& centre, const QueryFilter& filter,
                                              PolygonRef* outRefs, PolygonRef* outParents, int* outCount, int maxResult,
                                              float radius)
{
    if (outCount != nullptr)
        *outCount = 0;
    if (!m_Mesh->IsPolyRefAlive(startRef) || PolygonRefs::IsOffMeshLink(startRef) || m_TinyNodePool == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    m_TinyNodePool->Clear();
    NavMeshNode* startNode = m_TinyNodePool->GetNode(startRef);
    startNode->state = NavMeshNode::kClosed;
    LocalStack stack;
    stack.Push(startNode);
    const float radiusSq = radius * radius;

    NavMeshStatus status = kNavMeshSuccess;
    int n = 0;
    // Outlines of the first results (count -1: not read yet).
    LocalOutlines geometry;
    std::fill(geometry.counts, geometry.counts + LocalOutlines::kPolygons, -1);
    if (maxResult >= 1)
    {
        // The start is the first result, with parent 0 to mark the root.
        outRefs[n] = startRef;
        if (outParents != nullptr)
            outParents[n] = 0;
        ++n;
    }
    else
        status |= kNavMeshBufferTooSmall;

    while (!stack.Empty())
    {
        NavMeshNode* node = stack.TakeFirst();
        const PolygonRef currentRef = node->id;
        for (const PolygonLink* link = m_Mesh->GetFirstLink(currentRef); link != nullptr; link = m_Mesh->GetLink(link->next))
        {
            const PolygonRef neighbourRef = link->ref;
            if (neighbourRef == 0 || PolygonRefs::IsOffMeshLink(neighbourRef))
                continue;
            NavMeshNode* neighbour = m_TinyNodePool->GetNode(neighbourRef);
            if (neighbour == nullptr || neighbour->IsClosed() || !filter.Passes(m_Mesh->PolyFlags(neighbourRef)))
                continue;
            Vector3f left, right;
            if (NavMeshStatusFailed(SharedEdgePoints(currentRef, neighbourRef, &left, &right)))
                continue;
            float t;
            if (SqrDistancePointSegment2D(centre, left, right, t) > radiusSq)
                continue;
            // Closed before the overlap test, so a polygon refused for overlapping is not tried
            // again from another neighbour. One skipped for distance stays open, since a different
            // shared edge may be near enough.
            neighbour->state = NavMeshNode::kClosed;
            neighbour->SetParent(m_TinyNodePool->IndexPlusOne(node));

            Vector3f verts[kNavMeshMaxVertsPerPoly];
            const int count = m_Mesh->GetPolyGeometry(neighbourRef, verts, nullptr, 0);
            bool overlaps = false;
            for (int k = 0; k < n && !overlaps; ++k)
            {
                // The polygon being expanded and the results linked to it are exempt: they adjoin
                // it, and contact around a shared corner should not shut out the new neighbour.
                if (outRefs[k] == currentRef)
                    continue;
                bool connected = false;
                for (const PolygonLink* l = m_Mesh->GetFirstLink(outRefs[k]); l != nullptr; l = m_Mesh->GetLink(l->next))
                    if (l->ref == currentRef)
                    {
                        connected = true;
                        break;
                    }
                if (connected)
                    continue;
                Vector3f uncached[kNavMeshMaxVertsPerPoly];
                // Points at the local buffer or at the cache. Results past the first 16 have no
                // cache slot and are read anew for each test.
                const Vector3f* other = uncached;
                int otherCount;
                if (k < LocalOutlines::kPolygons)
                {
                    // Each result's outline is read once per walk.
                    if (geometry.counts[k] < 0)
                        geometry.counts[k] = m_Mesh->GetPolyGeometry(outRefs[k], geometry.verts[k], nullptr, 0);
                    other = geometry.verts[k];
                    otherCount = geometry.counts[k];
                }
                else
                    otherCount = m_Mesh->GetPolyGeometry(outRefs[k], uncached, nullptr, 0);
                if (count > 0 && otherCount > 0 && PolygonsOverlap2D(verts, count, other, otherCount))
                    overlaps = true;
            }
            if (overlaps)
                continue;
            if (n < maxResult)
            {
                // The outline was just read for the overlap test, so it is put in the cache at the
                // index the polygon is about to get.
                if (n < LocalOutlines::kPolygons)
                {
                    geometry.counts[n] = count;
                    std::copy(verts, verts + std::max(count, 0), geometry.verts[n]);
                }
                outRefs[n] = neighbourRef;
                if (outParents != nullptr)
                    outParents[n] = currentRef;
                ++n;
            }
            else
                status |= kNavMeshBufferTooSmall;
            // Also queued when the output is full, so the walk continues, but later polygons are
            // tested for overlap only against the results that were stored.
            stack.Push(neighbour);
        }
    }
    if (outCount != nullptr)
        *outCount = n;
    return status;
}

// Goes round the polygon's edges and writes world space segments. Without outSegmentRefs only
// walls are written; with it, stretches leading to neighbours are written too, each with its
// reference, while walls carry 0.
NavMeshStatus NavMeshQuery::CollectPolyWalls(PolygonRef ref, const QueryFilter& filter, Vector3f* outSegments,
                                             PolygonRef* outSegmentRefs, int* outCount, int maxSegments) const
{
    if (outCount != nullptr)
        *outCount = 0;
    const NavMeshTile* tile;
    const NavMeshPolygon* poly;
    if (PolygonRefs::IsOffMeshLink(ref) || NavMeshStatusFailed(m_Mesh->ResolvePolyRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    NavMeshStatus status = kNavMeshSuccess;
    int n = 0;
    // The one place that writes a segment. Once the output is full it only sets the flag, so the
    // edge loop can run on without checks of its own.
    auto store = [&](const Vector3f& a, const Vector3f& b, PolygonRef segmentRef) {
        if (n >= maxSegments)
        {
            status |= kNavMeshBufferTooSmall;
            return;
        }
        outSegments[n * 2] = TileToWorld(*tile, a);
        outSegments[n * 2 + 1] = TileToWorld(*tile, b);
        if (outSegmentRefs != nullptr)
            outSegmentRefs[n] = segmentRef;
        ++n;
    };
    const PolygonRef base = m_Mesh->GetTileBase(*tile);
    for (int i = 0, j = poly->vertCount - 1; i < poly->vertCount; j = i++)
    {
        const Vector3f& vj = tile->verts[poly->verts[j]];
        const Vector3f& vi = tile->verts[poly->verts[i]];
        const uint16_t code = poly->neis[j];
        // Border edges may be shared with several polygons and be open only in parts, so their
        // neighbours come from links. Other edges have at most one neighbour, in the same tile.
        if ((code & kNavMeshBorderEdge) != 0)
        {
            struct Interval
            {
                int lo, hi;
                PolygonRef ref;
            };
            // The two extra entries hold the sentinels added at both ends below.
            Interval intervals[kMaxWallIntervals + 2];
            int count = 0;
            for (const PolygonLink* link = m_Mesh->GetFirstLink(ref); link != nullptr; link = m_Mesh->GetLink(link->next))
            {
                if (link->edge != j || link->ref == 0 || PolygonRefs::IsOffMeshLink(link->ref) ||
                    !filter.Passes(m_Mesh->PolyFlags(link->ref)) || count >= kMaxWallIntervals)
                    continue;
                int at = 0;
                // Keeps the open stretches ordered along the edge, which the gap search below
                // relies on. A refused link is not inserted, so its stretch comes out as wall.
                while (at < count && intervals[at].lo < link->bmax)
                    ++at;
                std::memmove(intervals + at + 1, intervals + at, sizeof(Interval) * size_t(count - at));
                intervals[at] = Interval{link->bmin, link->bmax, link->ref};
                ++count;
            }
            std::memmove(intervals + 1, intervals, sizeof(Interval) * size_t(count));
            // Sentinels just before and after the edge let gaps at its ends be found like those in
            // the middle. An open stretch 51 to 102 gives walls from 0 to 0.2 and from 0.4 to 1.
            // Without any link the sentinels alone give one wall over the whole edge, and a link
            // from 0 to 255 leaves none.
            intervals[0] = Interval{-1, 0, 0};
            intervals[count + 1] = Interval{255, 256, 0};
            count += 2;
            for (int k = 1; k < count; ++k)
            {
                if (outSegmentRefs != nullptr && intervals[k].ref != 0)
                    store(Lerp(vj, vi, intervals[k].lo / 255.0f), Lerp(vj, vi, intervals[k].hi / 255.0f), intervals[k].ref);
                if (intervals[k - 1].hi != intervals[k].lo)
                    store(Lerp(vj, vi, std::max(0, intervals[k - 1].hi) / 255.0f),
                          Lerp(vj, vi, std::min(255, intervals[k].lo) / 255.0f), 0);
            }
            continue;
        }
        // The code is the neighbour's index in this tile plus one, so that 0 can mean no
        // neighbour: code 6 refers to polygon 5.
        const PolygonRef neighbourRef = code != 0 ? (base | uint32_t(code - 1)) : 0;
        if (outSegmentRefs != nullptr)
            store(vj, vi, neighbourRef);
        else if (neighbourRef == 0 || !filter.Passes(m_Mesh->PolyFlags(neighbourRef)))
            store(vj, vi, 0);
    }
    if (outCount != nullptr)
        *outCount = n;
    return status;
}

// Pulls a string through the portals of the polygon path: a funnel seen from the current apex
// narrows portal by portal, and where one side crosses the other a corner is fixed and becomes the
// next apex. Points are added where the path enters or leaves an off-mesh link, even if it runs
// straight there.
NavMeshStatus NavMeshQuery::FindPathCorners(const Vector3f& startPos, const Vector3f& endPos, const PolygonRef* path,
                                            int pathSize, Vector3f* outPoints, uint8_t* outFlags, PolygonRef* outRefs,
                                            int* outCount, int maxPoints) const
{
    const bool validStart = path != nullptr && pathSize > 0 && m_Mesh->IsPolyRefAlive(path[0]);
    if (!validStart || maxPoints <= 0)
    {
        if (outCount != nullptr)
            *outCount = 0;
        return validStart ? kNavMeshSuccess | kNavMeshBufferTooSmall : kNavMeshFailure | kNavMeshInvalidParam;
    }

    // The funnel works in the space of the path's first polygon's tile (a surface's tiles share it).
    const NavMeshTile* spaceTile = m_Mesh->TileOfRef(path[0]);
    auto toLocal = [&](const Vector3f& p) { return spaceTile != nullptr ? WorldToTile(*spaceTile, p) : p; };
    auto toWorld = [&](const Vector3f& p) { return spaceTile != nullptr ? TileToWorld(*spaceTile, p) : p; };

    int n = 0;
    Vector3f lastLocal = toLocal(startPos);
    // Writes first and then tells whether there is room for another point, so after false it must
    // not be called again. An output filled exactly by the last point therefore also ends with
    // kNavMeshBufferTooSmall.
    auto append = [&](const Vector3f& local, uint8_t flag, PolygonRef ref) -> bool {
        outPoints[n] = toWorld(local);
        if (outFlags != nullptr)
            outFlags[n] = flag;
        if (outRefs != nullptr)
            outRefs[n] = ref;
        ++n;
        // Kept in local space for appendCorners, which needs the line from the last written point
        // to the next apex.
        lastLocal = local;
        return n < maxPoints;
    };
    auto finish = [&](NavMeshStatus status) {
        if (outCount != nullptr)
            *outCount = n;
        return status;
    };
    auto kindFlag = [](PolygonRef ref) -> uint8_t { return PolygonRefs::IsOffMeshLink(ref) ? kCornerOffMeshLink : 0; };
    // Points where the path enters or leaves off-mesh links between apex a and b, then the new apex.
    auto appendCorners = [&](int a, int b, const Vector3f& apex, PolygonRef apexRef) -> bool {
        // Stops short of the change into path[b], since the apex itself lies on that portal and
        // stands for it.
        for (int j = a; j < b - 1 && j + 1 < pathSize; ++j)
        {
            if (PolygonRefs::IsOffMeshLink(path[j]) == PolygonRefs::IsOffMeshLink(path[j + 1]))
                continue;
            Vector3f left, right;
            if (NavMeshStatusFailed(SharedEdgePoints(path[j], path[j + 1], &left, &right)))
                continue;
            left = toLocal(left);
            right = toLocal(right);
            const Vector3f A = right - left, B = apex - lastLocal, W = left - lastLocal;
            const float ab = Dot(A, B), bb = Dot(B, B), aa = Dot(A, A);
            // Finds the point of the portal nearest to the line from the last point to the apex.
            // For the line from (0,0,0) to (4,0,0) and a portal from (1,0,1) to (1,0,-1), ab is 0,
            // bb 16 and e 64, so the fraction is 32 / 64 and the point (1,0,0). Parallel or
            // zero-length lines make e zero, and the portal's middle is used.
            const float e = aa * bb - ab * ab;
            Vector3f point;
            if (e == 0.0f)
                point = (left + right) * 0.5f;
            else
                point = left + A * std::clamp((ab * Dot(B, W) - bb * Dot(A, W)) / e, 0.0f, 1.0f);
            // The flag follows the polygon being entered, so entering a link is marked and leaving
            // it is not.
            if (!append(point, kindFlag(path[j + 1]), path[j + 1]))
                return false;
        }
        return append(apex, kindFlag(apexRef), apexRef);
    };

    if (!append(toLocal(startPos), kCornerStart, path[0]))
        return finish(kNavMeshSuccess | kNavMeshBufferTooSmall);

    Vector3f apex = toLocal(startPos);
    int apexIndex = 0;
    if (pathSize >= 2)
    {
        Vector3f funnelLeft(0, 0, 0), funnelRight(0, 0, 0);
        int leftIndex = 0, rightIndex = 0;
        for (int i = 1; i <= pathSize; ++i)
        {
            Vector3f left, right;
            // The end acts as a last portal of zero width, so the same crossing test decides
            // whether a corner is still needed before it.
            if (i == pathSize)
                left = right = toLocal(endPos);
            else
            {
                // A portal that cannot be had (a polygon of the path is gone) fails the whole
                // query; the count is left as the caller had it, so no partial corners pass for a
                // result.
                if (NavMeshStatusFailed(SharedEdgePoints(path[i - 1], path[i], &left, &right)))
                    return kNavMeshFailure | kNavMeshInvalidParam;
                left = toLocal(left);
                right = toLocal(right);
            }
            // The funnel sides are kept relative to the apex, so each new portal has to be shifted
            // the same way before it is compared.
            left -= apex;
            right -= apex;
            // Puts the two ends in one order as seen from the apex; the tests below depend on
            // their signs.
            if (Perp2D(left, right) < 0.0f)
                std::swap(left, right);
            // A side crossed by the other side's new point becomes the apex; the scan restarts after it.
            const bool rightCrossesLeft = Perp2D(funnelLeft, right) < 0.0f;
            if (rightCrossesLeft || Perp2D(funnelRight, left) > 0.0f)
            {
                const int index = rightCrossesLeft ? leftIndex : rightIndex;
                const Vector3f newApex = apex + (rightCrossesLeft ? funnelLeft : funnelRight);
                if (!appendCorners(apexIndex, index, newApex, path[std::min(index, pathSize - 1)]))
                    return finish(kNavMeshSuccess | kNavMeshBufferTooSmall);
                apex = newApex;
                // Setting i to the corner's portal makes the loop go on with the one after it, so
                // portals scanned beyond the corner are judged again from the new apex.
                apexIndex = leftIndex = rightIndex = i = index;
                // Zero sides leave the funnel open: a cross product with a zero vector is 0, so
                // the next portal cannot trigger a corner and is accepted on both sides.
                funnelLeft = funnelRight = Vector3f(0, 0, 0);
                continue;
            }
            // A side moves only if that does not widen the funnel. Its index is remembered because
            // the corner, if one forms, belongs to that portal.
            if (Perp2D(funnelLeft, left) >= 0.0f)
            {
                funnelLeft = left;
                leftIndex = i;
            }
            if (Perp2D(funnelRight, right) <= 0.0f)
            {
                funnelRight = right;
                rightIndex = i;
            }
        }
    }

    const Vector3f endLocal = toLocal(endPos);
    // A corner already at the end is taken back so that the end is not written twice. lastLocal
    // has to step back with it, or the link points of the final stretch would be measured from a
    // removed point.
    if (n > 0 && outPoints[n - 1] == endPos)
    {
        --n;
        lastLocal = n > 0 ? toLocal(outPoints[n - 1]) : toLocal(startPos);
    }
    // Passing pathSize covers the changes into and out of links on the whole rest of the path. For
    // a path of one polygon there are none, and just the end is added.
    const bool room = appendCorners(apexIndex, pathSize, endLocal, path[pathSize - 1]);
    if (outFlags != nullptr)
        outFlags[n - 1] = kCornerEnd;
    if (outRefs != nullptr)
        outRefs[n - 1] = path[pathSize - 1];
    return finish(room ? kNavMeshSuccess : kNavMeshSuccess | kNavMeshBufferTooSmall);
}

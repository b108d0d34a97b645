/*
 * Searches for a path over navigation mesh polygons and off-mesh links with A*, in slices, and
 * answers point questions about single polygons. After Init, a search goes through
 * BeginPathSearch, StepPathSearch while it is in progress, one of the two finishing calls, and
 * then GetPath, which clears it. These share m_Status, whose detail bits gather warnings on the
 * way, and the nodes of m_NodePool, whose parent links the finishing call turns round for GetPath
 * to follow. The point queries are const and need only the mesh, not a running search; the search
 * takes portals and distances from them.
 */
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshDetail.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshNodePool.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Keeps the estimate just below the straight distance: 100 units count as 99.9.
constexpr float kHeuristicScale = 0.999f;
constexpr int32_t kTinyPoolNodes = 64;
constexpr int32_t kTinyPoolBuckets = 32;

int32_t NextPowerOfTwo(int32_t v)
{
    int32_t p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// Takes the pointer by reference and nulls it, so Init can run again and the destructor can follow
// without deleting twice.
template <typename T>
void DeleteOwned(T*& object)
{
    if (object != nullptr)
        TEVRA_DELETE(object, kMemAI);
    object = nullptr;
}
} // namespace

NavMeshQuery::NavMeshQuery() = default;

NavMeshQuery::~NavMeshQuery()
{
    DeleteOwned(m_TinyNodePool);
    DeleteOwned(m_NodePool);
    DeleteOwned(m_OpenList);
}

// The mesh is borrowed and must outlive the query. A maxNodes of 0 is allowed: point queries then
// work, but BeginPathSearch refuses because there is no node pool.
NavMeshStatus NavMeshQuery::Init(const NavMesh* mesh, int32_t maxNodes)
{
    if (mesh == nullptr || maxNodes < 0 || maxNodes > 0xFFFF)
        return kNavMeshFailure | kNavMeshInvalidParam;
    m_Mesh = mesh;
    // The search state points at nodes of the old pool, so it is dropped before that pool is
    // deleted.
    ClearSearch();
    DeleteOwned(m_TinyNodePool);
    DeleteOwned(m_NodePool);
    DeleteOwned(m_OpenList);
    m_TinyNodePool = TEVRA_NEW(NavMeshNodePool, kMemAI)(kTinyPoolNodes, kTinyPoolBuckets);
    if (!m_TinyNodePool->IsValid())
        return kNavMeshFailure | kNavMeshOutOfMemory;
    if (maxNodes == 0)
        return kNavMeshSuccess;
    // Uses a quarter as many buckets as nodes, rounded up to a power of two: 1000 nodes give 250,
    // then 256. The pool has to exist before the open list, which works on its node array.
    m_NodePool = TEVRA_NEW(NavMeshNodePool, kMemAI)(maxNodes, NextPowerOfTwo(std::max(1, maxNodes / 4)));
    m_OpenList = TEVRA_NEW(NavMeshNodeQueue, kMemAI)(maxNodes + 1, m_NodePool->GetNodes(), maxNodes);
    if (!m_NodePool->IsValid() || !m_OpenList->IsValid())
        return kNavMeshFailure | kNavMeshOutOfMemory;
    return kNavMeshSuccess;
}

void NavMeshQuery::ClearSearch()
{
    m_Status = 0;
    m_LastBestNode = nullptr;
    m_PathHead = nullptr;
    m_LastBestHeuristic = 0.0f;
    m_StartRef = 0;
    m_EndRef = 0;
    m_StartPos = Vector3f(0, 0, 0);
    m_EndPos = Vector3f(0, 0, 0);
    m_Filter = nullptr;
}

// ---- sliced search ----

NavMeshStatus NavMeshQuery::BeginPathSearch(PolygonRef startRef, PolygonRef endRef, const Vector3f& startPos,
                                            const Vector3f& endPos, const QueryFilter* filter)
{
    ClearSearch();
    // Stays in place for the early returns below, so that a refused search also fails in the step,
    // finish and path calls.
    m_Status = kNavMeshFailure;
    m_StartRef = startRef;
    m_EndRef = endRef;
    m_StartPos = startPos;
    m_EndPos = endPos;
    // The caller's filter is kept by pointer and read in later steps, so it has to live as long as
    // the search.
    m_Filter = filter != nullptr ? filter : &m_DefaultFilter;
    if (m_Mesh == nullptr || m_NodePool == nullptr || !m_Mesh->IsPolyRefAlive(startRef) || !m_Mesh->IsPolyRefAlive(endRef))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Only the start is tested here. A different end polygon that the filter refuses is simply not
    // entered, and the search then ends with a partial path.
    if (!m_Filter->Passes(m_Mesh->PolyFlags(startRef)))
        return kNavMeshFailure;
    if (startRef == endRef)
    {
        m_Status = kNavMeshSuccess;
        return m_Status;
    }
    m_NodePool->Clear();
    m_OpenList->Clear();
    Vector3f nearest;
    float h = 0.0f;
    if (!NavMeshStatusFailed(NearestPointOnPoly(startRef, endPos, &nearest)))
        h = Magnitude(endPos - nearest) * kHeuristicScale;
    NavMeshNode* start = m_NodePool->GetNode(startRef);
    start->pos = startPos;
    start->cost = 0.0f;
    start->total = h;
    start->state = NavMeshNode::kOpen;
    m_OpenList->Push(start);
    // With the start as first candidate, there is a partial path to return even if nothing else is
    // reached.
    m_LastBestNode = start;
    m_LastBestHeuristic = h;
    m_Status = kNavMeshInProgress;
    return m_Status;
}

// Expands up to maxIterations nodes, lowest total first, and may be called again while the status
// is in progress; once the search is settled it returns the same status and does no work. An open
// list that runs dry also counts as success, and FinishPathSearch tells from m_LastBestNode
// whether the end was reached.
NavMeshStatus NavMeshQuery::StepPathSearch(int maxIterations, int* outDoneIterations)
{
    if (outDoneIterations != nullptr)
        *outDoneIterations = 0;
    if (!NavMeshStatusInProgress(m_Status))
        return m_Status;
    // The mesh may have changed since the previous slice, so both refs are checked again.
    if (!m_Mesh->IsPolyRefAlive(m_StartRef) || !m_Mesh->IsPolyRefAlive(m_EndRef))
    {
        m_Status = kNavMeshFailure;
        return m_Status;
    }
    const QueryFilter& filter = *m_Filter;
    int iterations = 0;
    while (iterations < maxIterations && !m_OpenList->Empty())
    {
        NavMeshNode* best = m_OpenList->Pop();
        best->state = (best->state & NavMeshNode::kParentMask) | NavMeshNode::kClosed;
        ++iterations;
        // The end counts as reached when it is popped, not when it is first seen, since a cheaper
        // way in may still turn up until then.
        if (best->id == m_EndRef)
        {
            // The end may not be the recorded node yet: the heuristic test below is strict, so an
            // earlier polygon whose heuristic was also 0 keeps the place.
            m_LastBestNode = best;
            m_Status = kNavMeshSuccess | (m_Status & kNavMeshStatusDetailMask);
            if (outDoneIterations != nullptr)
                *outDoneIterations = iterations;
            return m_Status;
        }
        const PolygonRef bestRef = best->id;
        const NavMeshNode* parentNode = m_NodePool->NodeAt(best->ParentIndexPlusOne());
        const PolygonRef parentRef = parentNode != nullptr ? parentNode->id : 0;
        // A polygon resolves once per expansion; its portals come from the link in hand.
        const bool bestIsLink = PolygonRefs::IsOffMeshLink(bestRef);
        const NavMeshTile* bestTile = nullptr;
        const NavMeshPolygon* bestPoly = nullptr;
        const bool bestAlive = bestIsLink ? m_Mesh->IsPolyRefAlive(bestRef)
                                          : !NavMeshStatusFailed(m_Mesh->ResolvePolyRef(bestRef, &bestTile, &bestPoly)) &&
                                                bestPoly != nullptr;
        if (!bestAlive || (parentRef != 0 && !m_Mesh->IsPolyRefAlive(parentRef)))
        {
            m_Status = kNavMeshFailure;
            if (outDoneIterations != nullptr)
                *outDoneIterations = iterations;
            return m_Status;
        }
        // The way from best's entry point to its next portal lies inside best, so best's own
        // factor applies to it.
        const float bestCostFactor = bestIsLink ? GetCost(filter, bestRef) : filter.areaCosts[bestPoly->area % kNavMeshAreaCount];
        for (const PolygonLink* link = m_Mesh->GetFirstLink(bestRef); link != nullptr; link = m_Mesh->GetLink(link->next))
        {
            const PolygonRef neighbourRef = link->ref;
            if (neighbourRef == 0 || neighbourRef == parentRef)
                continue;
            // A polygon neighbour resolves once for its flags and, when new, its heuristic.
            const bool neighbourIsLink = PolygonRefs::IsOffMeshLink(neighbourRef);
            const NavMeshTile* neighbourTile = nullptr;
            const NavMeshPolygon* neighbourPoly = nullptr;
            uint32_t neighbourFlags = 0;
            if (neighbourIsLink)
                neighbourFlags = m_Mesh->PolyFlags(neighbourRef);
            else if (!NavMeshStatusFailed(m_Mesh->ResolvePolyRef(neighbourRef, &neighbourTile, &neighbourPoly)))
                neighbourFlags = neighbourPoly->flags;
            if (!filter.Passes(neighbourFlags))
                continue;
            NavMeshNode* neighbour = m_NodePool->GetNode(neighbourRef);
            if (neighbour == nullptr)
            {
                // The pool is full. The search goes on with the nodes it has, and the flag tells
                // the caller that the result may fall short.
                m_Status |= kNavMeshOutOfNodes;
                continue;
            }
            if (!neighbour->IsOpen() && !neighbour->IsClosed())
            {
                // The first link from best to this neighbour is this one (a later link to it finds
                // the node placed already), so its edge is the portal the shared edge look-up gives.
                Vector3f left, right;
                if (bestIsLink || neighbourIsLink)
                {
                    if (NavMeshStatusFailed(SharedEdgePoints(bestRef, neighbourRef, &left, &right)))
                        continue;
                }
                else if (!PolygonPortal(*bestTile, *bestPoly, *link, left, right))
                {
                    if (NavMeshStatusFailed(SharedEdgePoints(bestRef, neighbourRef, &left, &right)))
                        continue;
                }
                const Vector3f d = right - left;
                const float lengthSq = SqrMagnitude(d);
                if (lengthSq > 1e-4f)
                {
                    // The crossing point is the one on the portal closest to best's position, held
                    // 5% away from both ends: on a portal 10 long it lies between 0.5 and 9.5 from
                    // left. The length test above avoids a division by nearly zero.
                    const float t = std::clamp(Dot(d, best->pos - left) / lengthSq, 0.05f, 0.95f);
                    neighbour->pos = left + d * t;
                }
                else
                    neighbour->pos = left;
            }
            float cost = best->cost + Magnitude(neighbour->pos - best->pos) * bestCostFactor;
            float heuristic;
            if (neighbourRef == m_EndRef)
            {
                // The last leg, from the portal to the end position, is part of the cost here, so
                // nothing is left to estimate. With 10 spent, a portal 4 away at factor 2 and a
                // last leg of 3 at factor 1, the cost is 10 + 8 + 3 = 21.
                cost += Magnitude(m_EndPos - neighbour->pos) * GetCost(filter, neighbourRef);
                heuristic = 0.0f;
            }
            else if (neighbour->IsOpen() || neighbour->IsClosed())
            {
                // A polygon's heuristic does not change during a search: a node reached before
                // keeps it as the difference of its total and its cost.
                heuristic = neighbour->total - neighbour->cost;
            }
            else
            {
                Vector3f boundary;
                if (neighbourIsLink)
                {
                    if (NavMeshStatusFailed(NearestPointOnPolyBoundary(neighbourRef, m_EndPos, &boundary)))
                        continue;
                }
                else
                    PolygonBoundaryPoint(*neighbourTile, *neighbourPoly, m_EndPos, boundary, nullptr);
                heuristic = Magnitude(m_EndPos - boundary) * kHeuristicScale;
            }
            // Remembers the node with the lowest estimate, whatever its cost. FinishPathSearch
            // builds the path from it when the end is out of reach or the search is cut short.
            if (heuristic < m_LastBestHeuristic)
            {
                m_LastBestHeuristic = heuristic;
                m_LastBestNode = neighbour;
            }
            const float total = cost + heuristic;
            // A known node changes only for a strictly lower total. A fresh node, neither open nor
            // closed, has no total to compare with yet.
            if ((neighbour->IsOpen() || neighbour->IsClosed()) && total >= neighbour->total)
                continue;
            neighbour->id = neighbourRef;
            neighbour->cost = cost;
            neighbour->total = total;
            neighbour->SetParent(m_NodePool->IndexPlusOne(best));
            // A closed node that got cheaper is opened again: with the closed bit gone it is
            // pushed, while one still in the queue is only moved, so no node is queued twice.
            neighbour->state &= ~NavMeshNode::kClosed;
            if (neighbour->IsOpen())
                m_OpenList->Modify(neighbour);
            else
            {
                neighbour->state |= NavMeshNode::kOpen;
                m_OpenList->Push(neighbour);
            }
        }
    }
    if (m_OpenList->Empty())
        m_Status = kNavMeshSuccess | (m_Status & kNavMeshStatusDetailMask);
    if (outDoneIterations != nullptr)
        *outDoneIterations = iterations;
    return m_Status;
}

// Turns the parent links round in place so that the path can be read from its start: C to B to A
// becomes A to B to C, with m_PathHead at A. From then on a parent link names the next node, so
// the search must not be stepped or reversed again, and GetPath is the call to follow.
uint32_t NavMeshQuery::ReversePathFrom(NavMeshNode* node)
{
    NavMeshNode* previous = nullptr;
    uint32_t count = 0;
    // The chain is at most as long as the pool; the bound keeps a corrupted chain from looping.
    while (node != nullptr && count <= uint32_t(m_NodePool->GetMaxNodes()))
    {
        NavMeshNode* next = m_NodePool->NodeAt(node->ParentIndexPlusOne());
        node->SetParent(m_NodePool->IndexPlusOne(previous));
        previous = node;
        node = next;
        ++count;
    }
    m_PathHead = previous;
    return count;
}

// Handles the cases that need no walk over nodes. True means outResult holds the final answer;
// false leaves it unset, and the caller must choose a node to finish from. A search still in
// progress gives false, so it can be finished early.
bool NavMeshQuery::FinishSettled(int* outPathCount, NavMeshStatus& outResult)
{
    if (outPathCount != nullptr)
        *outPathCount = 0;
    if (NavMeshStatusFailed(m_Status) || m_Status == 0)
    {
        ClearSearch();
        outResult = kNavMeshFailure;
        return true;
    }
    if (m_StartRef == m_EndRef)
    {
        if (outPathCount != nullptr)
            *outPathCount = 1;
        outResult = kNavMeshSuccess | (m_Status & kNavMeshStatusDetailMask);
        return true;
    }
    return false;
}

NavMeshStatus NavMeshQuery::FinishFrom(NavMeshNode* node, int* outPathCount)
{
    const uint32_t count = ReversePathFrom(node);
    if (outPathCount != nullptr)
        *outPathCount = int(count);
    return kNavMeshSuccess | (m_Status & kNavMeshStatusDetailMask);
}

NavMeshStatus NavMeshQuery::FinishPathSearch(int* outPathCount)
{
    NavMeshStatus result;
    if (FinishSettled(outPathCount, result))
        return result;
    if (m_LastBestNode == nullptr)
    {
        ClearSearch();
        return kNavMeshFailure;
    }
    // Goes into m_Status, not just the return value, since FinishFrom and later GetPath read the
    // detail bits from there.
    if (m_LastBestNode->id != m_EndRef)
        m_Status |= kNavMeshPartialResult;
    return FinishFrom(m_LastBestNode, outPathCount);
}

// Ends the search at the furthest polygon of an existing path that it has a node for, scanning
// from the path's end: for A, B, C, D with nodes for A to C, the new path leads to C. With no
// match it fails.
NavMeshStatus NavMeshQuery::FinishPartialPathSearch(int* outPathCount, const PolygonRef* existingPath, int existingCount)
{
    if (outPathCount != nullptr)
        *outPathCount = 0;
    if (existingCount <= 0 || existingPath == nullptr)
        return kNavMeshFailure;
    NavMeshStatus result;
    if (FinishSettled(outPathCount, result))
        return result;
    for (int i = existingCount - 1; i >= 0; --i)
        if (NavMeshNode* node = m_NodePool->FindNode(existingPath[i]))
            return FinishFrom(node, outPathCount);
    return kNavMeshFailure;
}

// Writes the refs from start to end. Success clears the search, so a path can be read only once.
// Refs past maxCount are dropped, and the returned detail bits say so.
NavMeshStatus NavMeshQuery::GetPath(PolygonRef* outRefs, int* outCount, int maxCount)
{
    if (outCount != nullptr)
        *outCount = 0;
    if (NavMeshStatusFailed(m_Status) || m_Status == 0)
    {
        ClearSearch();
        return kNavMeshFailure;
    }
    NavMeshStatus details = m_Status & kNavMeshStatusDetailMask;
    int written = 0;
    if (m_StartRef == m_EndRef)
    {
        if (maxCount >= 1)
            outRefs[written++] = m_StartRef;
        if (written >= maxCount)
            details |= kNavMeshBufferTooSmall;
    }
    else
    {
        // No finishing call has set a path. The search state is left intact, so it can still be
        // stepped and finished.
        if (m_PathHead == nullptr)
            return kNavMeshFailure;
        if (maxCount <= 0)
            details |= kNavMeshBufferTooSmall;
        for (NavMeshNode* node = m_PathHead; node != nullptr && written < maxCount;
             node = m_NodePool->NodeAt(node->ParentIndexPlusOne()))
        {
            outRefs[written++] = node->id;
            if (written >= maxCount)
                details |= kNavMeshBufferTooSmall;
        }
    }
    if (outCount != nullptr)
        *outCount = written;
    ClearSearch();
    return kNavMeshSuccess | details;
}

// ---- points on polygons ----

bool NavMeshQuery::PolygonPortal(const NavMeshTile& tile, const NavMeshPolygon& poly, const PolygonLink& link,
                                 Vector3f& outLeft, Vector3f& outRight)
{
    if (link.edge >= poly.vertCount)
        return false;
    Vector3f left = tile.verts[poly.verts[link.edge]];
    Vector3f right = tile.verts[poly.verts[(link.edge + 1) % poly.vertCount]];
    // A link that is not internal may cover just part of the edge, given in 255ths: on an edge 10
    // long, 51 and 204 mean 0.2 and 0.8, so the portal runs from 2 to 8.
    if (link.side != kNavMeshInternalLinkSide && (link.bmin != 0 || link.bmax != 255))
    {
        const Vector3f a = left, b = right;
        left = Lerp(a, b, link.bmin / 255.0f);
        right = Lerp(a, b, std::min(link.bmax / 255.0f, 1.0f));
    }
    outLeft = TileToWorld(tile, left);
    outRight = TileToWorld(tile, right);
    return true;
}

// Finds the portal through the link that leads from one ref to the other, so the two have to be
// linked in that direction. Either output may be null.
NavMeshStatus NavMeshQuery::SharedEdgePoints(PolygonRef from, PolygonRef to, Vector3f* outLeft, Vector3f* outRight) const
{
    if (PolygonRefs::IsOffMeshLink(from) || PolygonRefs::IsOffMeshLink(to))
    {
        const PolygonRef linkRef = PolygonRefs::IsOffMeshLink(from) ? from : to;
        const OffMeshLink* link = m_Mesh->GetOffMeshLinkConst(linkRef);
        if (link == nullptr)
            return kNavMeshFailure;
        for (const PolygonLink* l = m_Mesh->GetFirstLink(from); l != nullptr; l = m_Mesh->GetLink(l->next))
        {
            if (l->ref != to)
                continue;
            // The link's edge tells which end of the off-mesh link is crossed. Its positions are
            // used as they stand, without the tile transform that polygon vertices need.
            const OffMeshLinkEnd& end = link->ends[l->edge == 0 ? 0 : 1];
            Vector3f left = end.mapPosition[0], right = end.mapPosition[1];
            if (l->bmin != 0 || l->bmax != 255)
            {
                const Vector3f a = left, b = right;
                left = Lerp(a, b, l->bmin / 255.0f);
                right = Lerp(a, b, std::min(l->bmax / 255.0f, 1.0f));
            }
            if (outLeft != nullptr)
                *outLeft = left;
            if (outRight != nullptr)
                *outRight = right;
            return kNavMeshSuccess;
        }
        return kNavMeshFailure;
    }
    const NavMeshTile* fromTile;
    const NavMeshPolygon* fromPoly;
    if (NavMeshStatusFailed(m_Mesh->ResolvePolyRef(from, &fromTile, &fromPoly)) ||
        NavMeshStatusFailed(m_Mesh->ResolvePolyRef(to, nullptr, nullptr)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    for (const PolygonLink* l = m_Mesh->GetFirstLink(from); l != nullptr; l = m_Mesh->GetLink(l->next))
    {
        // This edge check matches the one in PolygonPortal, so the call below cannot fail and its
        // result is not tested.
        if (l->ref != to || l->edge >= fromPoly->vertCount)
            continue;
        Vector3f left, right;
        PolygonPortal(*fromTile, *fromPoly, *l, left, right);
        if (outLeft != nullptr)
            *outLeft = left;
        if (outRight != nullptr)
            *outRight = right;
        return kNavMeshSuccess;
    }
    return kNavMeshFailure | kNavMeshInvalidParam;
}

// Gives the cost per unit of distance. An off-mesh link's own costModifier wins over the cost of
// its area, and -1 means that it has none; a link that cannot be found costs 1.
float NavMeshQuery::GetCost(const QueryFilter& filter, PolygonRef ref) const
{
    if (PolygonRefs::IsOffMeshLink(ref))
    {
        const OffMeshLink* link = m_Mesh->GetOffMeshLinkConst(ref);
        if (link == nullptr)
            return 1.0f;
        if (link->costModifier != -1.0f)
            return link->costModifier;
        return filter.areaCosts[(link->area & 0xFF) % kNavMeshAreaCount];
    }
    return filter.areaCosts[m_Mesh->PolyArea(ref) % kNavMeshAreaCount];
}

// Gives the point of one end's segment closest to pos. False means that the end has no ref, and
// the callers then fail, as they need both ends.
bool NavMeshQuery::OffMeshEndPoint(const OffMeshLink& link, int end, const Vector3f& pos, Vector3f& outPoint) const
{
    const OffMeshLinkEnd& e = link.ends[end];
    if (e.ref == 0)
        return false;
    float t;
    SqrDistancePointSegment(pos, e.mapPosition[0], e.mapPosition[1], t);
    outPoint = Lerp(e.mapPosition[0], e.mapPosition[1], t);
    return true;
}

// Common base of the two nearest-point queries. For an off-mesh link it takes the nearer of the
// two ends, the second on a tie, and outInside stays false.
NavMeshStatus NavMeshQuery::BoundaryPoint(PolygonRef ref, const Vector3f& pos, Vector3f& outClosest, bool* outInside) const
{
    if (outInside != nullptr)
        *outInside = false;
    if (PolygonRefs::IsOffMeshLink(ref))
    {
        const OffMeshLink* link = m_Mesh->GetOffMeshLinkConst(ref);
        if (link == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        Vector3f p0, p1;
        if (!OffMeshEndPoint(*link, 0, pos, p0) || !OffMeshEndPoint(*link, 1, pos, p1))
            return kNavMeshFailure;
        outClosest = SqrMagnitude(p0 - pos) < SqrMagnitude(p1 - pos) ? p0 : p1;
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile;
    const NavMeshPolygon* poly;
    if (NavMeshStatusFailed(m_Mesh->ResolvePolyRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    PolygonBoundaryPoint(*tile, *poly, pos, outClosest, outInside);
    return kNavMeshSuccess;
}

void NavMeshQuery::PolygonBoundaryPoint(const NavMeshTile& tile, const NavMeshPolygon& poly, const Vector3f& pos,
                                        Vector3f& outClosest, bool* outInside)
{
    if (outInside != nullptr)
        *outInside = false;
    const Vector3f local = WorldToTile(tile, pos);
    Vector3f verts[kNavMeshMaxVertsPerPoly];
    for (int i = 0; i < poly.vertCount; ++i)
        verts[i] = tile.verts[poly.verts[i]];
    if (PointInPolygon2D(local, verts, poly.vertCount))
    {
        // The inside test ignores height, so a position above or below the polygon comes back
        // untouched, its height included.
        outClosest = pos;
        if (outInside != nullptr)
            *outInside = true;
        return;
    }
    float best = FLT_MAX;
    Vector3f closest = verts[0];
    // j trails i by one and starts at the last vertex, so the closing edge is covered too: four
    // vertices give the edges 3-0, 0-1, 1-2 and 2-3. Nearness is judged in 2D, but the point is
    // taken along the 3D edge and so gets its height.
    for (int i = 0, j = poly.vertCount - 1; i < poly.vertCount; j = i++)
    {
        float t;
        const float d = SqrDistancePointSegment2D(local, verts[j], verts[i], t);
        if (d < best)
        {
            best = d;
            closest = Lerp(verts[j], verts[i], t);
        }
    }
    if (outInside != nullptr)
        *outInside = best < 1.1920929e-7f;
    outClosest = TileToWorld(tile, closest);
}

// A position inside the polygon is returned as it is, not moved to an edge. outClosest is written
// only on success.
NavMeshStatus NavMeshQuery::NearestPointOnPolyBoundary(PolygonRef ref, const Vector3f& pos, Vector3f* outClosest) const
{
    Vector3f closest;
    const NavMeshStatus status = BoundaryPoint(ref, pos, closest, nullptr);
    if (!NavMeshStatusFailed(status) && outClosest != nullptr)
        *outClosest = closest;
    return status;
}

// For a polygon, BoundaryPoint gives the horizontal position and the detail mesh the height, so a
// position above it drops onto its surface.
NavMeshStatus NavMeshQuery::NearestPointOnPoly(PolygonRef ref, const Vector3f& pos, Vector3f* outClosest) const
{
    Vector3f closest;
    const NavMeshStatus status = BoundaryPoint(ref, pos, closest, nullptr);
    if (NavMeshStatusFailed(status))
        return status;
    if (!PolygonRefs::IsOffMeshLink(ref))
    {
        const NavMeshTile* tile;
        // The status needs no check, since BoundaryPoint has just resolved the same ref.
        m_Mesh->ResolvePolyRef(ref, &tile, nullptr);
        Vector3f local = WorldToTile(*tile, closest);
        local.y = DetailHeightAt(*tile, int(PolygonRefs::Index(ref)), local);
        closest = TileToWorld(*tile, local);
    }
    if (outClosest != nullptr)
        *outClosest = closest;
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::PolyHeightAt(PolygonRef ref, const Vector3f& pos, float* outHeight) const
{
    if (PolygonRefs::IsOffMeshLink(ref))
    {
        const OffMeshLink* link = m_Mesh->GetOffMeshLinkConst(ref);
        if (link == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        Vector3f p0, p1;
        if (!OffMeshEndPoint(*link, 0, pos, p0) || !OffMeshEndPoint(*link, 1, pos, p1))
            return kNavMeshFailure;
        const float d0 = Magnitude(pos - p0), d1 = Magnitude(pos - p1);
        // Blends by the distances to the ends: 1 from the first and 3 from the second give t =
        // 0.25, so ends at heights 2 and 6 give 3. The test avoids 0 / 0 when pos lies on both
        // ends.
        const float t = d0 + d1 > 0.0f ? d0 / (d0 + d1) : 0.0f;
        if (outHeight != nullptr)
            *outHeight = p1.y * t + p0.y * (1.0f - t);
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile;
    if (NavMeshStatusFailed(m_Mesh->ResolvePolyRef(ref, &tile, nullptr)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (outHeight != nullptr)
        *outHeight = DetailHeightAt(*tile, int(PolygonRefs::Index(ref)), WorldToTile(*tile, pos));
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::ProjectToPoly(Vector3f* outPos, PolygonRef ref, const Vector3f& pos) const
{
    // Set before the checks, so a failing call gives back the input position.
    if (outPos != nullptr)
        *outPos = pos;
    if (PolygonRefs::IsOffMeshLink(ref))
    {
        const OffMeshLink* link = m_Mesh->GetOffMeshLinkConst(ref);
        if (link == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        // The midpoints of the ends stand for the link, so the result lies on the line between
        // them, however far to the side pos is.
        const Vector3f m0 = (link->ends[0].mapPosition[0] + link->ends[0].mapPosition[1]) * 0.5f;
        const Vector3f m1 = (link->ends[1].mapPosition[0] + link->ends[1].mapPosition[1]) * 0.5f;
        const float d0 = Magnitude(pos - m0), d1 = Magnitude(pos - m1);
        const float t = d0 + d1 > 0.0f ? d0 / (d0 + d1) : 0.0f;
        if (outPos != nullptr)
            *outPos = Lerp(m0, m1, t);
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile;
    if (NavMeshStatusFailed(m_Mesh->ResolvePolyRef(ref, &tile, nullptr)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    Vector3f local = WorldToTile(*tile, pos);
    // Only the height along the tile's up axis changes. Nothing clamps the position to the
    // polygon's outline, so pos should already lie over it.
    local.y = DetailHeightAt(*tile, int(PolygonRefs::Index(ref)), local);
    if (outPos != nullptr)
        *outPos = TileToWorld(*tile, local);
    return kNavMeshSuccess;
}

// The answer for a polygon depends on its tile alone, so polygons of one tile share it; an
// off-mesh link has its own axis.
NavMeshStatus NavMeshQuery::GetUpAxis(PolygonRef ref, Vector3f* outUp) const
{
    if (PolygonRefs::IsOffMeshLink(ref))
    {
        const OffMeshLink* link = m_Mesh->GetOffMeshLinkConst(ref);
        if (link == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        if (outUp != nullptr)
            *outUp = link->axisY;
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile;
    if (NavMeshStatusFailed(m_Mesh->ResolvePolyRef(ref, &tile, nullptr)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (outUp != nullptr)
        *outUp = TileDirectionToWorld(*tile, Vector3f(0, 1, 0));
    return kNavMeshSuccess;
}

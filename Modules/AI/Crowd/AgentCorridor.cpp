/*
 * Keeps the list of polygons an agent walks through, with its point on the first and its target on
 * the last, and repairs the list as the agent moves instead of planning again. SetPath takes a
 * planned path; FollowPosition then splices walked polygons into the front, ShortcutByRay
 * straightens the way to a corner, and JumpOverLink drops everything up to a crossed link.
 * ComputeCorners turns the list into steering points. The point and the first polygon must change
 * together, because the mesh walk and the ray both start from that pair.
 */
#include "Modules/AI/Crowd/AgentCorridor.h"
#include <algorithm>
#include <cmath>
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
constexpr int kMaxFollowVisited = 16;
constexpr int kMaxShortcutVisited = 32;
// Compared with squared distances, so a corner counts as reached within 0.01 units.
constexpr float kCornerReachedSq = 0.0001f;
// How far along the path a polygon bordering the first one is looked for after a move.
constexpr int kMaxBacktrackLookAhead = 8;
} // namespace

AgentCorridor::AgentCorridor(const NavMesh* mesh) : m_Path(kMemAI), m_Mesh(mesh)
{
    // The 0 entry stands for no polygon, so the first element can be read before any Reset.
    m_Path.push_back(0);
}

uint32_t AgentCorridor::CurrentStamp() const
{
    return m_Mesh != nullptr ? m_Mesh->GetChangeStamp() : 0;
}

void AgentCorridor::Reset(PolygonRef polygon, const Vector3f& point)
{
    if (polygon == 0)
    {
        ResetNone();
        return;
    }
    m_Path.clear();
    m_Path.push_back(polygon);
    m_Position = point;
    m_Target = point;
    m_Flags = kPathValid;
    m_MeshStamp = CurrentStamp();
}

// Only the path, flags and stamp are cleared; m_Position and m_Target keep their last values.
void AgentCorridor::ResetNone()
{
    m_Path.clear();
    m_Path.push_back(0);
    m_Flags = 0;
    m_MeshStamp = CurrentStamp();
}

// Replaces the path and target but not m_Position, so the first polygon given must be the one the
// agent stands on.
NavMeshStatus AgentCorridor::SetPath(const Vector3f& endPoint, const NavMeshQuery& query, const PolygonRef* polygons,
                                     int count, bool partial)
{
    if (count <= 0 || polygons == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Rounds up to a multiple of 16 with 16 to 31 entries to spare for later splices: a count of
    // 20 reserves 48, a count of 16 reserves 32.
    if (m_Path.capacity() < size_t(count))
        m_Path.reserve(size_t((count + 31) & ~15), true);
    m_Path.assign(polygons, polygons + count);
    m_Target = endPoint;
    // Assigning the whole value also drops a partial mark left by the previous path.
    m_Flags = partial ? (kPathValid | kPathPartial) : kPathValid;
    // The stamp stays the caller's: a search that ran out of nodes left 0, which asks for a new
    // plan once the agent reaches the partial end, and a repair keeps what the plan was made on.
    return query.ProjectToPoly(&m_Target, polygons[count - 1], endPoint);
}

// Searches the path from its end, so the match found is the one that skips the most polygons;
// among equal visited entries the latest wins. The outputs are untouched when nothing matches, and
// ShortcutByRay relies on that for its -1 defaults.
bool AgentCorridor::FindFurthestCommon(const PolygonRef* visited, int count, int& outPathIndex, int& outVisitedIndex) const
{
    for (int i = int(m_Path.size()) - 1; i >= 0; --i)
        for (int m = count - 1; m >= 0; --m)
            if (m_Path[size_t(i)] == visited[m])
            {
                outPathIndex = i;
                outVisitedIndex = m;
                return true;
            }
    return false;
}

void AgentCorridor::ReplaceHead(const PolygonRef* head, int headCount, bool reversed, int keepFrom)
{
    // Built in a separate array because the kept tail is read from m_Path itself, which may only
    // be overwritten once the copy is complete.
    dynamic_array<PolygonRef> spliced(kMemAI);
    spliced.reserve(size_t(headCount) + m_Path.size() - size_t(keepFrom));
    for (int k = 0; k < headCount; ++k)
        spliced.push_back(head[reversed ? headCount - 1 - k : k]);
    spliced.insert(spliced.end(), m_Path.begin() + keepFrom, m_Path.end());
    m_Path.assign(spliced.begin(), spliced.end());
}

// Puts the polygons of a walk in front of the path so that it starts where the agent now is. With
// path A, D, E and visited A, B, C the common polygon is A, and the result is C, B, A, D, E. With
// path A, B, E and visited A, B it is simply B, E.
bool AgentCorridor::SpliceMoved(const PolygonRef* visited, int count)
{
    int i, m;
    if (m_Path.empty() || !FindFurthestCommon(visited, count, i, m))
        return false;
    // The polygons walked after the common one, the last visited first.
    ReplaceHead(visited + m + 1, count - 1 - m, true, i);
    return true;
}

// Unlike SpliceMoved, the agent has not moved yet, so the visited polygons go in walking order and
// the start stays first. Path A, B, C, D with visited A, X, C becomes A, X, C, D.
bool AgentCorridor::SpliceShortcut(const PolygonRef* visited, int count)
{
    int i, m;
    if (m_Path.empty() || !FindFurthestCommon(visited, count, i, m))
        return false;
    ReplaceHead(visited, m, false, i);
    return true;
}

void AgentCorridor::FollowPosition(const Vector3f& newPoint, NavMeshQuery& query, const QueryFilter& filter)
{
    // Only the horizontal distance counts, so a purely vertical change leaves the corridor as it
    // is.
    if (SqrDistance2D(m_Position, newPoint) == 0.0f)
        return;
    PolygonRef visited[kMaxFollowVisited];
    int visitedCount = 0;
    Vector3f reached;
    const NavMeshStatus status =
        query.MoveAlongMesh(GetFirstPolygon(), m_Position, newPoint, filter, &reached, visited, &visitedCount, kMaxFollowVisited);
    if (NavMeshStatusFailed(status))
        return;
    // A walk that stayed in one polygon adds nothing in front, so there is no detour to look for.
    if (SpliceMoved(visited, visitedCount) && visitedCount > 1)
        SkipBacktrack(query);
    // Done after the splice, since the point has to lie on whichever polygon is now first.
    query.ProjectToPoly(&m_Position, GetFirstPolygon(), reached);
}

// Returns the highest path index in from..to whose polygon shares a mesh link with the given one,
// or -1. An empty range also gives -1.
int AgentCorridor::FurthestBordering(PolygonRef polygon, int from, int to, const NavMesh& mesh) const
{
    int furthest = -1;
    for (const PolygonLink* link = mesh.GetFirstLink(polygon); link != nullptr; link = mesh.GetLink(link->next))
    {
        if (link->ref == 0 || PolygonRefs::IsOffMeshLink(link->ref))
            continue;
        // Stopping at the best index so far means later links are only tested against polygons
        // further along.
        for (int k = to; k >= from && k > furthest; --k)
            if (m_Path[size_t(k)] == link->ref)
            {
                furthest = k;
                break;
            }
    }
    return furthest;
}

void AgentCorridor::SkipBacktrack(const NavMeshQuery& query)
{
    const int n = int(m_Path.size());
    const NavMesh* mesh = query.GetMesh();
    const PolygonRef first = m_Path[0];
    if (n < 3 || mesh == nullptr || first == 0 || PolygonRefs::IsOffMeshLink(first))
        return;
    // Off-mesh links on the way are never skipped.
    int last = 1;
    while (last + 1 < n && last + 1 <= kMaxBacktrackLookAhead && !PolygonRefs::IsOffMeshLink(m_Path[size_t(last + 1)]))
        ++last;
    // Starts at index 2 because index 1 already follows the first polygon. If C, B, A, D, E starts
    // at C and C borders D, skipTo is 3 and the path becomes C, D, E.
    const int skipTo = FurthestBordering(first, 2, last, *mesh);
    if (skipTo >= 2)
        m_Path.erase(m_Path.begin() + 1, m_Path.begin() + skipTo);
}

NavMeshStatus AgentCorridor::ComputeCorners(Vector3f* outPoints, uint8_t* outFlags, PolygonRef* outPolygons, int* outCount,
                                            int maximum, const NavMeshQuery& query) const
{
    int count = 0;
    const NavMeshStatus status = query.FindPathCorners(m_Position, m_Target, m_Path.data(), int(m_Path.size()), outPoints,
                                                       outFlags, outPolygons, &count, maximum);
    if (count == 0)
    {
        *outCount = 0;
        return status;
    }
    auto erase = [&](int at, int n) {
        std::move(outPoints + at + n, outPoints + count, outPoints + at);
        std::move(outFlags + at + n, outFlags + count, outFlags + at);
        if (outPolygons != nullptr)
            std::move(outPolygons + at + n, outPolygons + count, outPolygons + at);
        count -= n;
    };
    // Leading corners the agent already stands on give no direction to steer in. An off-mesh link
    // corner ends the loop even at zero distance, so the caller still sees the link. Everything
    // may be dropped, which leaves a count of 0 with a success status.
    int drop = 0;
    while (drop < count && (outFlags[drop] & kCornerOffMeshLink) == 0 &&
           SqrDistance2D(outPoints[drop], m_Position) <= kCornerReachedSq)
        ++drop;
    if (drop > 0)
        erase(0, drop);
    // Corners past the first off-mesh link lie beyond the crossing, so the list ends with the
    // link's own corner.
    for (int i = 0; i < count; ++i)
        if ((outFlags[i] & kCornerOffMeshLink) != 0)
        {
            count = i + 1;
            break;
        }
    *outCount = count;
    return kNavMeshSuccess | (status & kNavMeshPartialResult);
}

// Measures along the corners, and gives infinity when the last one is not the path's end, as the
// rest is then unknown. From the origin over (3, 0, 0) to an end at (3, 0, 4) the result is 7.
float AgentCorridor::PathLength(const Vector3f& from, int cornerCount, const uint8_t* cornerFlags,
                                const Vector3f* cornerPoints) const
{
    if (cornerCount == 0)
        return Magnitude(m_Target - from);
    if ((cornerFlags[cornerCount - 1] & kCornerEnd) == 0)
        return INFINITY;
    float length = Magnitude(cornerPoints[0] - from);
    for (int i = 1; i < cornerCount; ++i)
        length += Magnitude(cornerPoints[i] - cornerPoints[i - 1]);
    return length;
}

// Takes the straight line to the end, not the way along the corners: from the origin over (3, 0,
// 0) to (3, 0, 4) it is 5, or 2 with a limit of 2. An end not among the corners answers the limit.
float AgentCorridor::DistanceToEnd(const Vector3f& agentPosition, int cornerCount, const uint8_t* cornerFlags,
                                   const Vector3f* cornerPoints, float limit) const
{
    float distance;
    if (cornerCount > 0)
    {
        if ((cornerFlags[cornerCount - 1] & kCornerEnd) == 0)
            return limit;
        distance = Magnitude(cornerPoints[cornerCount - 1] - agentPosition);
    }
    else
        distance = Magnitude(m_Target - agentPosition);
    return std::min(distance, limit);
}

void AgentCorridor::SnapToTarget()
{
    m_Position = m_Target;
    if (m_Path.size() > 1)
    {
        // Copied out before the clear, as the target lies on this last polygon and the point now
        // does too.
        const PolygonRef last = m_Path[m_Path.size() - 1];
        m_Path.clear();
        m_Path.push_back(last);
    }
}

void AgentCorridor::ShortcutByRay(const Vector3f& nextCorner, const NavMeshQuery& query, const QueryFilter& filter)
{
    RaycastResult hit;
    PolygonRef visited[kMaxShortcutVisited];
    int visitedCount = 0;
    const NavMeshStatus status =
        query.Raycast(GetFirstPolygon(), m_Position, nextCorner, filter, &hit, visited, &visitedCount, kMaxShortcutVisited);
    if (NavMeshStatusFailed(status))
        return;
    // A ray that stays in one polygon has nothing to shorten, and one that stops before 99% of the
    // way has not shown the corner to be directly reachable.
    if (visitedCount <= 1 || hit.t <= 0.99f)
        return;
    // A ray beside the path (the path runs along a polygon boundary and the agent walks on the
    // other side of it) shares no polygon with the path past the start; its last polygon may
    // still border one further along, and the corridor then follows the ray to there.
    int common = -1, visitedIndex = -1;
    FindFurthestCommon(visited, visitedCount, common, visitedIndex);
    const NavMesh* mesh = query.GetMesh();
    const int beside =
        mesh != nullptr ? FurthestBordering(visited[visitedCount - 1], common + 1, int(m_Path.size()) - 1, *mesh) : -1;
    // With path A, B, C, D and visited A, X, Y, where Y borders D, common is 0 and beside is 3, so
    // the path becomes A, X, Y, D. Otherwise the ray is joined at the shared polygon, or the path
    // stays as it is when there is none.
    if (beside > common)
        ReplaceHead(visited, visitedCount, false, beside);
    else
        SpliceShortcut(visited, visitedCount);
}

bool AgentCorridor::JumpOverLink(PolygonRef link, const Vector3f& agentPoint, Vector3f* outStart, Vector3f* outEnd,
                                 const NavMeshQuery& query)
{
    size_t k = 0;
    while (k < m_Path.size() && m_Path[k] != link)
        ++k;
    if (k == m_Path.size())
        return false;
    // Both neighbours are read before the erase, which removes the link and everything ahead of
    // it; 0 stands for a missing neighbour.
    const PolygonRef previous = k > 0 ? m_Path[k - 1] : 0;
    const PolygonRef next = k + 1 < m_Path.size() ? m_Path[k + 1] : 0;
    m_Path.erase(m_Path.begin(), m_Path.begin() + std::ptrdiff_t(k + 1));

    const NavMesh* mesh = query.GetMesh();
    const OffMeshLink* record = mesh != nullptr ? mesh->GetOffMeshLinkConst(link) : nullptr;
    if (record == nullptr)
        return false;
    Vector3f start, end;
    // A link with width takes its crossing points from where the agent stands, while one without
    // width uses its fixed end points.
    const NavMeshStatus status = record->width > 0.0f
                                     ? mesh->GetOffMeshLinkTraversalPoints(previous, link, next, agentPoint, &start, &end)
                                     : mesh->GetOffMeshLinkEndPoints(previous, link, &start, &end);
    if (NavMeshStatusFailed(status))
        return false;
    if (outStart != nullptr)
        *outStart = start;
    if (outEnd != nullptr)
        *outEnd = end;
    // The point moves to the far side to match the shortened path; the target is unchanged.
    m_Position = end;
    return true;
}

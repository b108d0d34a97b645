// The navigation manager's queries that need no agent: positions sampled on the mesh, polygon
// paths and their corners.
#include <cmath>
#include <limits>
#include "Modules/AI/NavMesh/HeightMeshQuery.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Answers position and path queries straight from the mesh query object, with no agent involved.
// SamplePosition finds the nearest polygon within a distance and puts the point on the exact
// ground. CalculatePolygonPath snaps both ends to the mesh, searches between them and fills a
// NavMeshPath, which CalculatePathCorners then turns into corner points. Each query reports
// failure through its return value, and the polygon search runs in one call, bounded by the
// iteration limit here.
constexpr int kMaxPathSearchIterations = 65535;
// Corner scratch space above these counts comes from the temporary allocator, not the stack.
constexpr int32_t kStackCornerRefs = 250;

// Keeps NaN and infinite coordinates out of the path search.
bool IsFinitePoint(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

bool NavMeshManager::SamplePosition(NavMeshHit& hit, const Vector3f& position, const QueryFilter& filter,
                                    float maxDistance) const
{
    if (m_Query != nullptr)
    {
        PolygonRef ref = 0;
        Vector3f nearest(0.0f, 0.0f, 0.0f);
        const Vector3f extents(maxDistance, maxDistance, maxDistance);
        m_Query->FindNearestPoly(position, extents, filter, &ref, &nearest);
        if (ref != 0)
        {
            const Vector3f d = nearest - position;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // The search volume is a box, so its corners lie farther away than maxDistance. With
            // maxDistance 2, a point offset by 1.5 on each axis is inside the box but about 2.6
            // away, and is refused here.
            if (distance <= maxDistance)
            {
                // The distance stays the one to the polygon; the point goes to the exact ground.
                m_HeightQuery->GetHeight(nearest);
                hit.position = nearest;
                hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
                hit.distance = distance;
                hit.mask = static_cast<int32_t>(m_Mesh->PolyFlags(ref));
                hit.hit = 1;
                return true;
            }
        }
    }
    // A miss overwrites the whole hit, with infinite position and distance, so no values from an
    // earlier query remain.
    const float infinity = std::numeric_limits<float>::infinity();
    hit.position = Vector3f(infinity, infinity, infinity);
    hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit.distance = infinity;
    hit.mask = 0;
    hit.hit = 0;
    return false;
}

// Returns the number of polygons for a complete or partial path, else 0. The early returns leave
// the polygons empty and the status invalid, but do not touch stamp, source or target.
int32_t NavMeshManager::CalculatePolygonPath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                                             const QueryFilter& filter)
{
    path.polygons.clear();
    path.status = kPathInvalid;
    if (m_Query == nullptr || !IsFinitePoint(source) || !IsFinitePoint(target))
        return 0;
    const Vector3f extents = GetQueryExtents(filter.agentTypeId);
    PolygonRef targetRef = 0, sourceRef = 0;
    Vector3f targetPoint(0.0f, 0.0f, 0.0f), sourcePoint(0.0f, 0.0f, 0.0f);
    m_Query->FindNearestPoly(target, extents, filter, &targetRef, &targetPoint);
    if (targetRef == 0)
        return 0;
    m_Query->FindNearestPoly(source, extents, filter, &sourceRef, &sourcePoint);
    if (sourceRef == 0)
        return 0;

    int count = 0;
    NavMeshStatus status = m_Query->BeginPathSearch(sourceRef, targetRef, sourcePoint, targetPoint, &filter);
    if (!NavMeshStatusFailed(status))
        status = m_Query->StepPathSearch(kMaxPathSearchIterations, nullptr);
    if (!NavMeshStatusFailed(status))
    {
        int found = 0;
        const NavMeshStatus finish = m_Query->FinishPathSearch(&found);
        // Rounds the room up to a multiple of 32, so 33 polygons reserve 64 and 32 reserve 32. A
        // path object that is used again then allocates less often.
        if (path.polygons.capacity() < static_cast<size_t>(found))
            path.polygons.reserve((static_cast<size_t>(found) + 31) & ~size_t(31));
        if (NavMeshStatusSucceed(finish))
        {
            // The array is opened to its full capacity so that GetPath can write into it; the
            // elements are uninitialized until then, and the resize to count below drops the
            // unused tail.
            path.polygons.resize_uninitialized(path.polygons.capacity());
            const NavMeshStatus copied =
                m_Query->GetPath(path.polygons.data(), &count, static_cast<int>(path.polygons.size()));
            // The finish tells whether the search reached the target; the copy only whether it fit.
            status = NavMeshStatusFailed(copied) ? copied : finish;
        }
        else
            status = finish;
    }
    path.polygons.resize_uninitialized(static_cast<size_t>(count));
    path.stamp = m_Mesh->GetChangeStamp();
    path.source = sourcePoint;
    path.target = targetPoint;

    if (NavMeshStatusSucceed(status) && count > 0)
    {
        // A partial search succeeds too, so the flag has to be tested separately. The path then
        // ends at the point of its last polygon nearest the requested target, not at the snapped
        // target, which lies on a polygon the path never reached.
        if ((status & kNavMeshPartialResult) == 0)
        {
            path.status = kPathComplete;
            return count;
        }
        Vector3f reachable(0.0f, 0.0f, 0.0f);
        if (NavMeshStatusSucceed(m_Query->NearestPointOnPoly(path.polygons[size_t(count) - 1], target, &reachable)))
        {
            path.status = kPathPartial;
            path.target = reachable;
            return count;
        }
    }
    // The polygons are not cleared here, so the status and the 0 returned mark the failure, not an
    // empty list.
    path.status = kPathInvalid;
    return 0;
}

// Writes up to maxCorners points into the caller's array and returns how many. Room for fewer than
// two, an empty path or a failed search gives 0.
int32_t NavMeshManager::CalculatePathCorners(Vector3f* corners, int32_t maxCorners, const NavMeshPath& path) const
{
    if (maxCorners < 2 || corners == nullptr || m_Query == nullptr || path.polygons.empty())
        return 0;
    dynamic_array<PolygonRef> refs(kMemTempAlloc);
    dynamic_array<uint8_t> flags(kMemTempAlloc);
    PolygonRef stackRefs[kStackCornerRefs];
    uint8_t stackFlags[kStackCornerRefs];
    PolygonRef* refData = stackRefs;
    uint8_t* flagData = stackFlags;
    // Up to 249 corners use the stack arrays; from 250 on the temporary buffers take over. The
    // flags and references are needed only as output space for the call and are dropped on return.
    if (maxCorners >= kStackCornerRefs)
    {
        refs.resize_uninitialized(static_cast<size_t>(maxCorners));
        flags.resize_uninitialized(static_cast<size_t>(maxCorners));
        refData = refs.data();
        flagData = flags.data();
    }
    int count = 0;
    const NavMeshStatus status =
        m_Query->FindPathCorners(path.source, path.target, path.polygons.data(), static_cast<int>(path.polygons.size()),
                                 corners, flagData, refData, &count, maxCorners);
    return NavMeshStatusFailed(status) ? 0 : count;
}

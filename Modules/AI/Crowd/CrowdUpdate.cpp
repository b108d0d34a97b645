/*
 * Carries out the per-agent work of a crowd frame in phases, each called once per slice and
 * touching the records of that slice's agents. A frame mends corridors, gathers neighbours and
 * walls, derives a desired velocity, samples a velocity that avoids others and integrates it, then
 * fits the result back on to the mesh and measures the speed achieved. Results pass from phase to
 * phase in the agent record, so the order matters. Each slice uses the query with its own index,
 * because a query holds search state. Where a phase moves agents, it reads its neighbours'
 * positions from the manager's snapshot. Agents on an off-mesh link are mostly skipped.
 */
#include "Modules/AI/Crowd/CrowdUpdate.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Modules/AI/Crowd/VelocitySampler.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Candidates taken from the grid per agent, of which the kCrowdMaxNeighbours soonest are kept.
constexpr int kMaxNeighbourQuery = 64;
// How far past the first blocked polygon Repair looks for one that can be walked again.
constexpr int kRepairWindow = 21;
constexpr int kRepairMaxPath = 128;
// Limits the search of a single repair, so that many broken paths in one frame stay affordable.
constexpr int kRepairIterations = 128;
// Polygons checked from the front of a path in a normal frame. Damage further ahead is found as
// the agent gets closer.
constexpr int kRepairCheckedPolygons = 8;
constexpr int kShortcutIterations = 8;
constexpr int kShortcutMaxPath = 8;

float SqrDistance(const Vector3f& a, const Vector3f& b)
{
    return SqrMagnitude(a - b);
}

// Weights by how the other agent's priority compares with this one's: higher, equal, lower.
float PriorityWeight(uint8_t mine, uint8_t other, float higher, float equal)
{
    if (other > mine)
        return higher;
    return other == mine ? equal : 0.0f;
}

// Tells whether the agent has listed handle as a neighbour, and so will do part of the avoiding
// itself.
bool InNeighbourList(const CrowdAgentRecord& agent, CrowdHandle handle)
{
    for (int i = 0; i < agent.neighbourCount; ++i)
        if (agent.neighbours[i].handle == handle)
            return true;
    return false;
}

// Limits a change of velocity to maxStep and lands exactly on the goal when it is within reach.
// From speed 3 to 5 with a step of 0.8 the result is 3.8. Equal vectors take the second return, so
// length is not zero in the division.
Vector3f MoveToward(const Vector3f& from, const Vector3f& to, float maxStep)
{
    const Vector3f difference = to - from;
    const float length = Magnitude(difference);
    if (length > maxStep)
        return from + difference * (maxStep / length);
    return to;
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : v;
}
} // namespace

// Rotation of the tile under a polygon. Without a mesh, a polygon or a rotated tile it is the
// identity, so callers need no special case for level ground.
Quaternionf CrowdUpdate::SurfaceRotation(const CrowdManager& crowd, PolygonRef polygon)
{
    const NavMesh* mesh = crowd.m_MainQuery != nullptr ? crowd.m_MainQuery->GetMesh() : nullptr;
    const NavMeshTile* tile = (mesh != nullptr && polygon != 0) ? mesh->TileOfRef(polygon) : nullptr;
    if (tile == nullptr || !tile->transformed)
        return Quaternionf(0, 0, 0, 1);
    return tile->rotation;
}

// Phase A.

bool CrowdUpdate::Repair(CrowdManager& crowd, int index, NavMeshQuery& query, PolygonRef& outPolygon,
                         Vector3f& outPoint)
{
    // Makes sure the agent stands on a walkable polygon and replaces a blocked stretch of its path
    // by a short local search. True means the corridor can be used for now. False means the caller
    // has to start again from outPolygon and outPoint; outPolygon is 0 if no walkable polygon is
    // near.
    CrowdAgentRecord& agent = crowd.m_Agents[size_t(index)];
    const QueryFilter& filter = crowd.m_Filters[size_t(index)];
    AgentCorridor& corridor = agent.pathCorridor;
    const NavMesh* mesh = query.GetMesh();
    const Vector3f entryPosition = agent.position;
    outPolygon = corridor.GetFirstPolygon();
    outPoint = agent.position;
    if (mesh == nullptr)
        return false;
    auto passes = [&](PolygonRef ref) { return ref != 0 && filter.Passes(mesh->PolyFlags(ref)); };
    const Vector3f extents = crowd.NearestExtents(agent.params.radius);

    // The ground under the agent is gone or no longer allowed by its filter, so it is moved to the
    // nearest polygon that is.
    if (!passes(outPolygon))
    {
        PolygonRef nearest = 0;
        Vector3f point = agent.position;
        query.FindNearestPoly(agent.position, extents, filter, &nearest, &point);
        if (nearest == 0)
        {
            outPolygon = 0;
            return false;
        }
        agent.position = point;
        outPolygon = nearest;
        outPoint = point;
    }
    // An idle agent has no path to mend. Its corridor is simply kept at the single polygon it
    // stands on.
    if (agent.state == kCrowdAgentIdle)
    {
        corridor.Reset(outPolygon, outPoint);
        return true;
    }

    const int n = corridor.GetPathCount();
    const PolygonRef* path = corridor.GetPath();
    // Steer requests the full check when corners could not be computed, since the cause may lie
    // beyond the first eight polygons.
    const bool fullCheck = (corridor.GetFlags() & AgentCorridor::kCheckRequested) != 0;
    const int checked = fullCheck ? n : std::min(n, kRepairCheckedPolygons);
    int k = 0;
    while (k < checked && passes(path[k]))
        ++k;
    if (k == checked)
        return true;

    // k is the first blocked polygon and j becomes the first walkable one after it. With polygons
    // 3 and 4 blocked, k is 3 and j is 5.
    int j = k + 1;
    const int windowEnd = std::min(k + kRepairWindow, n);
    while (j < windowEnd && !passes(path[j]))
        ++j;
    PolygonRef endPolygon = 0;
    Vector3f endPoint = corridor.GetTarget();
    bool endNearTarget = false;
    if (j < windowEnd)
    {
        endPolygon = path[j];
        // The way rejoins the path in the middle, so the search aims at the centre of that
        // polygon, the mean of its corners in world space. If j is the last polygon, the
        // corridor's own target is kept as the end point.
        if (j < n - 1)
        {
            Vector3f vertices[kNavMeshMaxVertsPerPoly];
            const int count = mesh->GetPolyGeometry(endPolygon, vertices, nullptr, 0);
            const NavMeshTile* tile = mesh->TileOfRef(endPolygon);
            if (count > 0 && tile != nullptr)
            {
                Vector3f sum(0, 0, 0);
                for (int v = 0; v < count; ++v)
                    sum += TileToWorld(*tile, vertices[v]);
                endPoint = sum / float(count);
            }
        }
    }
    else if (k + kRepairWindow < n)
    {
        // The blocked stretch is longer than the window. With at least two good polygons ahead the
        // agent may walk on and the repair is tried again next frame; closer than that, or after
        // failed corners, the path is given up.
        return k >= 2 && !fullCheck;
    }
    else
    {
        // The rest of the path is blocked right up to its end, so the repair heads for the
        // walkable polygon nearest to the target.
        query.FindNearestPoly(corridor.GetTarget(), extents, filter, &endPolygon, &endPoint);
        if (endPolygon == 0)
            return k >= 2 && !fullCheck;
        // With j on the last polygon, nothing of the old path is appended below.
        j = n - 1;
        endNearTarget = true;
    }

    PolygonRef found[kRepairMaxPath];
    int foundCount = 0;
    NavMeshStatus status = query.BeginPathSearch(outPolygon, endPolygon, entryPosition, endPoint, &filter);
    if (!NavMeshStatusFailed(status))
        status = query.StepPathSearch(kRepairIterations, nullptr);
    if (!NavMeshStatusFailed(status))
        status = query.FinishPathSearch(&foundCount);
    // A detour that does not reach the rejoining polygon cannot be connected to the rest of the
    // path, so a partial result counts as failure.
    if (NavMeshStatusFailed(status) || NavMeshStatusDetail(status, kNavMeshPartialResult))
        return false;
    status = query.GetPath(found, &foundCount, kRepairMaxPath);
    if (NavMeshStatusFailed(status) || foundCount <= 0)
        return false;

    std::vector<PolygonRef> repaired(found, found + foundCount);
    // The search began at the agent's polygon and ended at path[j], so it replaces everything up
    // to and including j. For a path A B X D E with X blocked, a result A F D is followed by E.
    repaired.insert(repaired.end(), path + j + 1, path + n);
    const PolygonRef oldLast = corridor.GetLastPolygon();
    // The end was replaced by a nearby polygon and the agent is already close to it, so the real
    // destination is worth asking for again.
    if (repaired.size() <= 7 && (agent.params.updateFlags & CrowdAgentParams::kAutoRepath) != 0 &&
        repaired.back() != oldLast)
        agent.flags |= kCrowdAgentRequestAgain;
    // Mending the middle does not make a partial path complete, so the mark is carried over.
    const bool partial = (corridor.GetFlags() & AgentCorridor::kPathPartial) != 0;
    corridor.SetPath(endNearTarget ? endPoint : corridor.GetTarget(), query, repaired.data(), int(repaired.size()),
                     partial);
    return true;
}

// Repairs the corridors first and then decides which agents need a new search. It only sets
// kCrowdAgentRequestAgain, because the request queue is shared and belongs to the main thread,
// which reads the flag right after this phase.
void CrowdUpdate::CheckPaths(CrowdUpdateJobData& data, int slice)
{
    CrowdManager& crowd = *data.crowd;
    NavMeshQuery& query = *crowd.m_JobQueries[slice];
    const CrowdJobSlice& s = data.slices[slice];
    const NavMesh* mesh = query.GetMesh();
    for (int a = 0; a < s.count; ++a)
    {
        const int i = s.agents[a];
        if (crowd.m_LinkStates[size_t(i)].link != 0)
            continue;
        PolygonRef polygon = 0;
        Vector3f point(0, 0, 0);
        if (Repair(crowd, i, query, polygon, point))
            continue;
        // Lost: start again where the repair says and ask for the destination again.
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(i)];
        agent.pathCorridor.Reset(polygon, point);
        agent.walls.Reset();
        agent.neighbourCount = 0;
        agent.cornerCount = 0;
        // Dropping the pending flag makes the queue discard a request whose search started from
        // the old corridor.
        agent.flags = uint8_t((agent.flags & ~kCrowdAgentRequestPending) | kCrowdAgentRequestAgain);
        agent.destinationRef = 0;
        // Idle agents get no steering, so the agent stands still until a new path arrives.
        agent.state = kCrowdAgentIdle;
        agent.remainingDistance = -1.0f;
        agent.desiredVelocity = Vector3f(0, 0, 0);
    }
    const uint32_t stamp = mesh != nullptr ? mesh->GetChangeStamp() : 0;
    for (int a = 0; a < s.count; ++a)
    {
        const int i = s.agents[a];
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(i)];
        if (crowd.m_LinkStates[size_t(i)].link != 0 || (agent.flags & kCrowdAgentHasDestination) == 0 ||
            (agent.params.updateFlags & CrowdAgentParams::kAutoRepath) == 0)
            continue;
        const AgentCorridor& corridor = agent.pathCorridor;
        const uint8_t flags = corridor.GetFlags();
        const bool invalid = (flags & AgentCorridor::kPathValid) == 0;
        // Stale means the mesh has changed since the path was searched, or that the path carries
        // no stamp.
        const bool stale = corridor.GetMeshStamp() == 0 || corridor.GetMeshStamp() != stamp;
        // The agent stands within its radius of the end of a path that did not reach the
        // destination. Asking again makes sense only after the mesh has changed; on the same mesh
        // the search would return the same partial path frame after frame.
        const bool atPartialEnd =
            (flags & AgentCorridor::kPathPartial) != 0 && stale && agent.cornerCount > 0 &&
            (agent.cornerMarks[0] & kCornerEnd) != 0 &&
            SqrDistance(agent.position, agent.cornerPoints[0]) < agent.params.radius * agent.params.radius;
        if (invalid || atPartialEnd)
            agent.flags |= kCrowdAgentRequestAgain;
    }
}

// Phase B.

void CrowdUpdate::CollectNeighbourObstacles(CrowdManager& crowd, int index)
{
    CrowdAgentRecord& agent = crowd.m_Agents[size_t(index)];
    const float T = crowd.m_PredictionTime;
    // The farthest the agent itself can reach in the prediction time. The grid holds the swept
    // boxes of the others, so their movement is covered too. Radius 0.5, speed 3.5 and a time of 2
    // give 7.5.
    const float range = agent.params.radius + agent.params.speed * T;
    uint64_t ids[kMaxNeighbourQuery];
    const int count = crowd.m_Grid.Query(agent.position.x - range, agent.position.z - range, agent.position.x + range,
                                         agent.position.z + range, ids, kMaxNeighbourQuery);
    // Below a desired speed of 0.1 the direction means little, so nothing is left out for being
    // behind.
    const bool hasHeading = SqrMagnitude(agent.desiredVelocity) > 0.01f;
    const Vector3f heading = hasHeading ? Normalize(agent.desiredVelocity) : Vector3f(0, 0, 0);
    const CrowdHandle self = crowd.AgentHandle(index);
    agent.neighbourCount = 0;
    for (int n = 0; n < count; ++n)
    {
        const CrowdHandle id = ids[n];
        float otherRadius = 0.0f;
        Vector3f otherPosition;
        Vector3f otherVelocity;
        const uint32_t kind = CrowdHandleKindOf(id);
        if (kind == kCrowdHandleObstacle)
        {
            const CrowdObstacle& obstacle = crowd.m_Obstacles[size_t(CrowdHandleIndex(id))];
            // Radius of the circle around the obstacle's footprint, so half extents of 3 and 4
            // count as 5. This may report an obstacle early but does not miss a corner.
            otherRadius = std::sqrt(obstacle.extents.x * obstacle.extents.x + obstacle.extents.z * obstacle.extents.z);
            otherPosition = obstacle.position;
            otherVelocity = obstacle.velocity;
        }
        else if (kind == kCrowdHandleAgent)
        {
            if (id == self)
                continue;
            const CrowdAgentRecord& other = crowd.m_Agents[size_t(CrowdHandleIndex(id))];
            // Less important agents are ignored; they are the ones that have to make way.
            if (other.params.priority < agent.params.priority)
                continue;
            otherRadius = other.params.radius;
            otherPosition = other.position;
            otherVelocity = other.velocity;
        }
        else
        {
            DebugStringToFileFormat("Modules/AI/Crowd/CrowdUpdate", 136, kLogModeError, 0,
                                    "CollectNeighbourObstacles. Unknown neighbour type %i", int(kind));
            continue;
        }
        const Vector3f offset = otherPosition - agent.position;
        // Behind the agent by more than both radii, so the two cannot meet by the agent's own
        // movement.
        if (hasHeading && Dot(heading, offset) < -(agent.params.radius + otherRadius))
            continue;
        // Earliest possible contact, as if both moved straight at each other. A distance of 5 with
        // radii of 0.5 and speeds of 3.5 and 0.5 gives 4 / 4 = 1 second. Overlapping neighbours
        // get a negative time and come first.
        const float t = (Magnitude(offset) - otherRadius - agent.params.radius) /
                        (agent.params.speed + Magnitude(otherVelocity));
        // Written as a negation so that a NaN is rejected as well; it arises as 0 / 0 when two
        // objects without speed just touch.
        if (!(t <= T))
            continue;
        // Keep the 8 soonest, in increasing order.
        int at = agent.neighbourCount;
        while (at > 0 && agent.neighbours[at - 1].timeEstimate > t)
            --at;
        if (at >= kCrowdMaxNeighbours)
            continue;
        // In a full list the shift starts at the last place, so the latest neighbour is
        // overwritten; otherwise the list grows by one.
        const int last = std::min(agent.neighbourCount, kCrowdMaxNeighbours - 1);
        for (int m = last; m > at; --m)
            agent.neighbours[m] = agent.neighbours[m - 1];
        agent.neighbours[at] = CrowdNeighbour{id, t};
        agent.neighbourCount = std::min(agent.neighbourCount + 1, kCrowdMaxNeighbours);
    }
}

// Lists the neighbours first and then refreshes the wall segments for the same agents. Agents on a
// link or without avoidance get an empty list, which Steer, PlanVelocities and ResolveCollisions
// take as nothing to do.
void CrowdUpdate::CollectNeighbours(CrowdUpdateJobData& data, int slice)
{
    CrowdManager& crowd = *data.crowd;
    NavMeshQuery& query = *crowd.m_JobQueries[slice];
    const CrowdJobSlice& s = data.slices[slice];
    const float T = crowd.m_PredictionTime;
    for (int a = 0; a < s.count; ++a)
    {
        const int i = s.agents[a];
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(i)];
        const bool avoids = (agent.params.updateFlags & CrowdAgentParams::kAvoidance) != 0;
        if (crowd.m_LinkStates[size_t(i)].link == 0 && avoids)
            CollectNeighbourObstacles(crowd, i);
        else
            agent.neighbourCount = 0;
    }
    for (int a = 0; a < s.count; ++a)
    {
        const int i = s.agents[a];
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(i)];
        if (crowd.m_LinkStates[size_t(i)].link != 0 || (agent.params.updateFlags & CrowdAgentParams::kAvoidance) == 0)
            continue;
        // Walls matter at half the prediction distance; they stand still and are looked up again
        // as the agent moves.
        const float range = agent.params.radius + 0.5f * T * agent.params.speed;
        const Vector3f* reference = nullptr;
        if (agent.cornerCount == 0)
            reference = &agent.pathCorridor.GetTarget();
        else if ((agent.cornerMarks[0] & (kCornerEnd | kCornerOffMeshLink)) != 0)
            reference = &agent.cornerPoints[0];
        // Close to the end of the path or to a link, the walls are dropped so that they do not
        // hold the agent off a point lying beside them.
        if (reference != nullptr && SqrDistance(*reference, agent.position) < range * range)
        {
            agent.walls.Reset();
            continue;
        }
        const PolygonRef first = agent.pathCorridor.GetFirstPolygon();
        // Segments are kept until the agent has moved a quarter of the range, since collecting
        // them takes a mesh query. For a range of 4 that is more than 1 unit, compared here as
        // squares.
        const float moved = (range / 4.0f) * (range / 4.0f);
        if (agent.walls.GetPolygon() != first || agent.walls.IsEmpty() ||
            SqrDistance(agent.walls.GetCentre(), agent.position) > moved)
            agent.walls.Update(first, agent.position, query, crowd.m_Filters[size_t(i)], range);
    }
}

// Phase C.

void CrowdUpdate::Steer(CrowdUpdateJobData& data, int slice)
{
    // The first loop finds the next corners and shortens the corridor where the view is free; the
    // second turns them into a steering speed and a desired velocity, then adds separation.
    CrowdManager& crowd = *data.crowd;
    NavMeshQuery& query = *crowd.m_JobQueries[slice];
    const CrowdJobSlice& s = data.slices[slice];
    const float dt = data.deltaTime;
    for (int a = 0; a < s.count; ++a)
    {
        const int i = s.agents[a];
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(i)];
        if (agent.state != kCrowdAgentMoving)
            continue;
        AgentCorridor& corridor = agent.pathCorridor;
        const QueryFilter& filter = crowd.m_Filters[size_t(i)];
        NavMeshStatus status = corridor.ComputeCorners(agent.cornerPoints, agent.cornerMarks, agent.cornerRefs,
                                                       &agent.cornerCount, kCrowdMaxCorners, query);
        if (NavMeshStatusFailed(status))
        {
            // The flag makes Repair look at the whole path instead of its first eight polygons. It
            // is taken back right after, so later frames return to the short check.
            corridor.SetFlag(AgentCorridor::kCheckRequested, true);
            PolygonRef polygon = 0;
            Vector3f point;
            if (Repair(crowd, i, query, polygon, point))
                status = corridor.ComputeCorners(agent.cornerPoints, agent.cornerMarks, agent.cornerRefs,
                                                 &agent.cornerCount, kCrowdMaxCorners, query);
            corridor.SetFlag(AgentCorridor::kCheckRequested, false);
        }
        agent.remainingDistance =
            corridor.PathLength(agent.position, agent.cornerCount, agent.cornerMarks, agent.cornerPoints);
        if (agent.cornerCount == 0)
            continue;
        if (agent.cornerCount == 1)
        {
            // A single corner with a partial result means the corridor does not lead on properly.
            // Marking it invalid makes the next CheckPaths ask for a new path.
            if (NavMeshStatusDetail(status, kNavMeshPartialResult))
                corridor.SetFlag(AgentCorridor::kPathValid, false);
            else if (SqrDistance(agent.cornerPoints[0], corridor.GetPosition()) >= 0.0001f)
                corridor.ShortcutByRay(agent.cornerPoints[0], query, filter);
            continue;
        }
        const Vector3f second = agent.cornerPoints[1];
        if (SqrDistance(second, corridor.GetPosition()) < 0.0001f)
            continue;
        RaycastResult direct;
        query.Raycast(corridor.GetFirstPolygon(), corridor.GetPosition(), second, filter, &direct, nullptr, nullptr, 0);
        if (direct.pathCost < 1.0f)
            continue;
        RaycastResult toFirst;
        RaycastResult onward;
        query.Raycast(corridor.GetFirstPolygon(), corridor.GetPosition(), agent.cornerPoints[0], filter, &toFirst,
                      nullptr, nullptr, 0);
        query.Raycast(agent.cornerRefs[0], agent.cornerPoints[0], second, filter, &onward, nullptr, nullptr, 0);
        // Going straight to the second corner has to be cheaper than going by way of the first.
        // Costs are compared, not lengths, so a straight line over expensive ground does not win:
        // 8 against 5 + 4 is taken, 9 against 5 + 4 is not.
        if (direct.pathCost < toFirst.pathCost + onward.pathCost)
            corridor.ShortcutByRay(second, query, filter);
    }

    for (int a = 0; a < s.count; ++a)
    {
        const int i = s.agents[a];
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(i)];
        // Braking is decided afresh each frame; PlanVelocities reads the flag to choose how the
        // velocity changes.
        agent.flags &= uint8_t(~kCrowdAgentBraking);
        if (agent.state != kCrowdAgentMoving)
        {
            agent.steerSpeed = 0.0f;
            agent.desiredVelocity = Vector3f(0, 0, 0);
            continue;
        }
        AgentCorridor& corridor = agent.pathCorridor;
        Vector3f direction(0, 0, 0);
        if (agent.cornerCount > 0)
            direction = agent.cornerPoints[0] - agent.position;
        else if (corridor.GetPathCount() > 0)
            direction = corridor.GetTarget() - agent.position;
        direction = NormalizedOrZero(direction);

        const CrowdAgentParams& params = agent.params;
        // A stopped agent keeps its path and corners but wants no speed.
        float speed = (agent.flags & kCrowdAgentStopped) != 0 ? 0.0f : params.speed;
        agent.steerSpeed = speed;
        if (agent.remainingDistance < params.stoppingDistance &&
            (agent.cornerCount > 0 || corridor.GetPathCount() >= 2))
        {
            agent.steerSpeed = 0.0f;
            speed = 0.0f;
        }
        if ((params.updateFlags & CrowdAgentParams::kAutoBraking) != 0)
        {
            // Braking starts one agent diameter before the end, so for radius 0.5 at a distance of
            // 1.
            const float brakeDistance = 2.0f * params.radius;
            const float currentSpeed = Magnitude(agent.velocity);
            const float step = dt * currentSpeed;
            const float toEnd = corridor.DistanceToEnd(agent.position, agent.cornerCount, agent.cornerMarks,
                                                       agent.cornerPoints, brakeDistance);
            // The end will be reached within this frame's step. The second test covers steps
            // longer than the braking distance: at speed 30 and 0.1 seconds the step is 3, and an
            // agent of radius 0.5 would otherwise run past the target without entering its braking
            // zone.
            const bool arrives =
                (toEnd < brakeDistance && toEnd < step + 0.0001f) ||
                (brakeDistance < step && corridor.DistanceToEnd(agent.position, agent.cornerCount, agent.cornerMarks,
                                                                agent.cornerPoints, step) < step);
            if (arrives)
            {
                agent.steerSpeed = 0.0f;
                // The corridor is moved first and the agent takes its position from there, which
                // keeps the two in agreement.
                corridor.SnapToTarget();
                agent.position = corridor.GetPosition();
                agent.velocity = Vector3f(0, 0, 0);
                agent.walls.Reset();
                agent.flags |= kCrowdAgentBraking;
                speed = 0.0f;
            }
            else if (toEnd < brakeDistance && toEnd * params.speed < brakeDistance * currentSpeed)
            {
                // Constant deceleration v * v / (2 * d) comes to rest exactly at the end. For v =
                // 3, d = 0.5 and a frame of 0.02 the speed drops by 0.02 * 9 = 0.18 to 2.82. Cases
                // where toEnd is within one step went to the arrival branch, so it is above zero
                // here and the result stays above half the speed.
                agent.steerSpeed = currentSpeed - dt * currentSpeed * currentSpeed / (2.0f * toEnd);
                agent.walls.Reset();
                agent.flags |= kCrowdAgentBraking;
                speed = agent.steerSpeed;
            }
        }
        agent.desiredVelocity = direction * speed;

        if (agent.neighbourCount == 0)
            continue;
        // Separation: nearby agents push the desired velocity away from themselves before they get
        // close enough to touch.
        const float separationRange = 2.5f * params.radius;
        Vector3f sum(0, 0, 0);
        float count = 0.0f;
        for (int n = 0; n < agent.neighbourCount; ++n)
        {
            const CrowdHandle id = agent.neighbours[n].handle;
            if (CrowdHandleKindOf(id) != kCrowdHandleAgent)
                continue;
            const size_t other = size_t(CrowdHandleIndex(id));
            // Other slices may be snapping their agents to a target right now, so the neighbour's
            // position comes from the snapshot.
            const Vector3f offset = agent.position - crowd.m_SnapshotPositions[other];
            const float distanceSq = SqrMagnitude(offset);
            // Agents almost on the same spot give no usable direction; ResolveCollisions parts
            // them.
            if (distanceSq < 0.00001f || distanceSq > separationRange * separationRange)
                continue;
            const float distance = std::sqrt(distanceSq);
            const float weight = PriorityWeight(params.priority, crowd.m_Agents[other].params.priority, 2.0f, 1.0f);
            const float ratio = distance / separationRange;
            // Strength falls from 0.7 at contact of the centres to 0 at the edge of the range.
            // With radius 0.5 the range is 1.25; an equal at 0.625 has ratio 0.5 and pushes with
            // 0.75 * 0.7 = 0.525.
            sum += offset * ((1.0f - ratio * ratio) * 0.7f * weight / distance);
            count += 1.0f;
        }
        if (count > 0.0001f)
        {
            agent.desiredVelocity += sum / count;
            const float desiredSq = SqrMagnitude(agent.desiredVelocity);
            // With a speed of 0 this cancels the push entirely, so stopped and arrived agents are
            // not set moving by their neighbours.
            if (desiredSq > speed * speed)
                agent.desiredVelocity *= speed * speed / desiredSq;
        }
    }
}

// Phase D.

void CrowdUpdate::PlanVelocities(CrowdUpdateJobData& data, int slice)
{
    // Chooses a new velocity for the slice's agents in the first loop and integrates in the
    // second. Slices do not wait for each other in between, so another slice may already be moving
    // its agents; that is why neighbours are read from the snapshots.
    CrowdManager& crowd = *data.crowd;
    const CrowdJobSlice& s = data.slices[slice];
    const float dt = data.deltaTime;
    VelocitySampler sampler;
    for (int a = 0; a < s.count; ++a)
    {
        const int i = s.agents[a];
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(i)];
        if (crowd.m_LinkStates[size_t(i)].link != 0)
            continue;
        const CrowdAgentParams& params = agent.params;
        if ((params.updateFlags & CrowdAgentParams::kAvoidance) == 0)
        {
            // Without avoidance the desired velocity is taken as it is, still subject to the
            // acceleration limit below.
            agent.newVelocity = agent.desiredVelocity;
            continue;
        }
        const Quaternionf rotation = SurfaceRotation(crowd, agent.pathCorridor.GetFirstPolygon());
        sampler.Reset(agent.position, rotation, params.radius, params.height);
        const CrowdHandle self = crowd.AgentHandle(i);
        for (int n = 0; n < agent.neighbourCount; ++n)
        {
            const CrowdHandle id = agent.neighbours[n].handle;
            const size_t other = size_t(CrowdHandleIndex(id));
            if (CrowdHandleKindOf(id) == kCrowdHandleObstacle)
            {
                const CrowdObstacle& obstacle = crowd.m_Obstacles[other];
                if (obstacle.shape == kCrowdObstacleBox)
                    sampler.AddBox(obstacle.position, obstacle.size, obstacle.axisX, obstacle.axisY, obstacle.axisZ,
                                   obstacle.velocity);
                else if (obstacle.shape == kCrowdObstacleCapsule)
                    sampler.AddCapsule(obstacle.position, obstacle.size, obstacle.axisY, obstacle.velocity);
                continue;
            }
            const CrowdAgentRecord& neighbour = crowd.m_Agents[other];
            const Vector3f& otherPosition = crowd.m_SnapshotPositions[other];
            const Vector3f& otherVelocity = crowd.m_SnapshotVelocities[other];
            // Share of the avoiding this agent takes on. A neighbour that has not listed it will
            // not react, so it has to do everything. Otherwise equals take half each, and a more
            // important neighbour leaves it the full share. Neighbour lists are not written in
            // this phase, so reading them is fine.
            const float weight = InNeighbourList(neighbour, self)
                                     ? PriorityWeight(params.priority, neighbour.params.priority, 1.0f, 0.5f)
                                     : 1.0f;
            const Quaternionf otherRotation = SurfaceRotation(crowd, neighbour.pathCorridor.GetFirstPolygon());
            const Vector3f up = RotateVectorByQuaternion(otherRotation, Vector3f(0, 1, 0));
            // A quaternion and its negative describe the same rotation, so the surfaces differ
            // only if both the difference and the sum are nonzero. A flat circle does not fit
            // then, and the neighbour becomes a capsule standing along its own up direction.
            if (SqrMagnitude(rotation - otherRotation) > 1e-10f && SqrMagnitude(rotation + otherRotation) > 1e-10f)
            {
                const float halfHeight = neighbour.params.height * 0.5f;
                sampler.AddCapsule(otherPosition + up * halfHeight,
                                   Vector3f(neighbour.params.radius, halfHeight, neighbour.params.radius), up,
                                   otherVelocity);
                continue;
            }
            // Height of the neighbour's feet above the agent's. With both 2 high, a neighbour at
            // 2.5 walks on a floor above and one at -2.5 below, so neither is an obstacle.
            const float h = Dot(up, otherPosition - agent.position);
            if (h > params.height || h < -neighbour.params.height)
                continue;
            sampler.AddCircle(otherPosition, otherVelocity, neighbour.params.radius, weight);
        }
        for (int w = 0; w < agent.walls.GetSegmentCount(); ++w)
            sampler.AddWall(agent.walls.GetSegment(w).start, agent.walls.GetSegment(w).end);
        // The quality index is clamped to the table, so a value from outside cannot read past its
        // end.
        sampler.Sample(agent.newVelocity, agent.velocity, agent.desiredVelocity,
                       crowd.m_Quality[std::min<int>(params.quality, CrowdManager::kQualityCount - 1)],
                       agent.steerSpeed, crowd.m_PredictionTime);
    }

    for (int a = 0; a < s.count; ++a)
    {
        const int i = s.agents[a];
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(i)];
        // Holds the old position until ComputeVelocities turns it into a speed. It is stored
        // before the link test because agents on a link are measured too.
        agent.actualVelocity = agent.position;
        if (crowd.m_LinkStates[size_t(i)].link != 0)
            continue;
        // The position advances with the velocity of the previous frame, and the velocity is
        // changed afterwards, so a newly chosen velocity shows in the position one frame later.
        agent.position += agent.velocity * dt;
        const float maxStep = dt * agent.params.acceleration;
        if ((agent.flags & kCrowdAgentBraking) == 0)
        {
            agent.velocity = MoveToward(agent.velocity, agent.newVelocity, maxStep);
        }
        else if (SqrMagnitude(agent.desiredVelocity) > SqrMagnitude(agent.velocity))
        {
            agent.velocity = MoveToward(agent.velocity, agent.desiredVelocity, maxStep);
            agent.desiredVelocity = agent.newVelocity = agent.velocity;
        }
        else
        {
            // Slowing down for the target ignores the acceleration limit. Otherwise an agent with
            // a low acceleration could not follow the braking curve and would overshoot.
            agent.newVelocity = agent.velocity = agent.desiredVelocity;
        }
    }
}

// Phase E.

void CrowdUpdate::MoveCorridors(CrowdUpdateJobData& data, int slice)
{
    // Moves each corridor to its agent's integrated and pushed position and reads the position
    // back, so that agent and path stay together. The corners are then computed anew;
    // UpdateOffMeshLinks uses them to see whether a link has been reached.
    CrowdManager& crowd = *data.crowd;
    NavMeshQuery& query = *crowd.m_JobQueries[slice];
    const CrowdJobSlice& s = data.slices[slice];
    for (int a = 0; a < s.count; ++a)
    {
        const int i = s.agents[a];
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(i)];
        if (crowd.m_LinkStates[size_t(i)].link != 0)
        {
            // The length across a link is not part of the corridor's measure, and infinity keeps
            // the agent from looking as if it were near its destination.
            agent.remainingDistance = std::numeric_limits<float>::infinity();
            continue;
        }
        AgentCorridor& corridor = agent.pathCorridor;
        corridor.FollowPosition(agent.position, query, crowd.m_Filters[size_t(i)]);
        agent.position = corridor.GetPosition();
        // An idle agent can still be pushed by others. Resetting keeps its corridor at one polygon
        // instead of collecting a trail of those it was pushed across.
        if (agent.state == kCrowdAgentIdle)
            corridor.Reset(corridor.GetFirstPolygon(), corridor.GetPosition());
        corridor.ComputeCorners(agent.cornerPoints, agent.cornerMarks, agent.cornerRefs, &agent.cornerCount,
                                kCrowdMaxCorners, query);
        agent.remainingDistance =
            corridor.PathLength(agent.position, agent.cornerCount, agent.cornerMarks, agent.cornerPoints);
        // The polygons only approximate the ground; the height mesh has it exactly. Probes only
        // read it, so the slices may all ask at once.
        crowd.CorrectHeight(agent.position);
    }
}

// Phase F.

void CrowdUpdate::ComputeVelocities(CrowdUpdateJobData& data, int slice)
{
    CrowdManager& crowd = *data.crowd;
    const CrowdJobSlice& s = data.slices[slice];
    // A frame without time gives a speed of zero instead of a division by zero.
    const float inverse = data.deltaTime > 0.0f ? 1.0f / data.deltaTime : 0.0f;
    for (int a = 0; a < s.count; ++a)
    {
        CrowdAgentRecord& agent = crowd.m_Agents[size_t(s.agents[a])];
        // Until here the field held the old position. A move of 0.07 in 0.02 seconds comes out as
        // 3.5, which is the speed achieved after pushes and clamping, not the one planned.
        agent.actualVelocity = (agent.position - agent.actualVelocity) * inverse;
    }
}

// Looks for a better way along the path with a short search from the agent's polygon towards the
// target. Eight iterations seldom reach the end of a long path, so the search is closed as a
// partial one that is given the old path to join, and the polygons found are spliced in at the
// front. On failure the corridor stays unchanged.
void CrowdUpdate::ShortcutBySearch(AgentCorridor& corridor, NavMeshQuery& query, const QueryFilter& filter)
{
    const int n = corridor.GetPathCount();
    if (n < 3)
        return;
    const PolygonRef* path = corridor.GetPath();
    NavMeshStatus status =
        query.BeginPathSearch(path[0], path[n - 1], corridor.GetPosition(), corridor.GetTarget(), &filter);
    if (!NavMeshStatusFailed(status))
        status = query.StepPathSearch(kShortcutIterations, nullptr);
    int count = 0;
    if (!NavMeshStatusFailed(status))
        status = query.FinishPartialPathSearch(&count, path, n);
    PolygonRef visited[kShortcutMaxPath];
    if (!NavMeshStatusFailed(status))
        status = query.GetPath(visited, &count, kShortcutMaxPath);
    if (NavMeshStatusFailed(status) || count <= 0)
        return;
    corridor.SpliceShortcut(visited, count);
}

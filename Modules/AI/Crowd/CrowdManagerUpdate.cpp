// The crowd's frame: the order of its phases, the main-thread steps between them (requests,
// topology shortcuts, the neighbour grid, collision resolution, off-mesh links) and how the
// per-agent phases are spread over the job system.
#include <algorithm>
#include <cmath>
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Crowd/CrowdUpdate.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Obstacles/ObstacleShape.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// Seconds an agent on a path of three or more polygons has to spend moving before ShortcutOnePath
// considers it.
constexpr float kTopologyInterval = 0.5f;
// Each pass closes only part of an overlap, and clearing one contact can open another, so the push
// is repeated within the frame.
constexpr int kCollisionPasses = 4;

// Job entry point: userData is the CrowdUpdateJobData that lives on Update's stack, and slice
// picks the run of agents to work on. The phase pointer is read here, inside the job, so it must
// not change while jobs of the previous phase still run.
void RunSlice(void* userData, unsigned int slice)
{
    CrowdUpdateJobData& data = *static_cast<CrowdUpdateJobData*>(userData);
    data.phase(data, int(slice));
}

// Share of an overlap that the agent with priority mine clears by moving itself. It gives way
// fully to a more important neighbour, equals move half each, and a less important neighbour does
// not move it: 49 against 60 gives 1, 49 against 49 gives 0.5, 49 against 20 gives 0.
float CollisionWeight(uint8_t mine, uint8_t other)
{
    if (other > mine)
        return 1.0f;
    return other == mine ? 0.5f : 0.0f;
}
} // namespace

// Aims at one slice per ten agents, capped by four per worker plus four and by kMaxSlices. With 4
// workers and 25 agents the first cap is 20 and the agent term is 24 / 10 + 1 = 3, so 3 slices are
// wanted. The result is at least 1, which Update needs because it divides by the slices left.
int CrowdManager::SliceCount(int workerCount, int activeCount)
{
    if (workerCount < 1)
        return 1;
    return std::max(1, std::min({4 * workerCount + 4, int(kMaxSlices), (activeCount - 1) / 10 + 1}));
}

// Runs one phase over the slices and returns when they have finished. The wait makes each phase a
// barrier: the next one may rely on its results, the main thread may touch the agents in between,
// and data can stay on the caller's stack.
void CrowdManager::RunPhase(CrowdUpdateJobData& data, void (*phase)(CrowdUpdateJobData&, int))
{
    data.phase = phase;
    JobFence fence;
    ScheduleJobForEach(fence, RunSlice, &data, unsigned(data.sliceCount), nullptr);
    SyncFence(fence);
}

// Advances the crowd by one frame. Work that touches shared state, such as the request queue, the
// grid, links in use or the positions of two agents at once, runs on the main thread between the
// parallel phases.
void CrowdManager::Update(float deltaTime)
{
    m_ActiveAgentCount = 0;
    // Rebuilt from the traversal states on each update, so a link opens again once no active agent
    // is on it. UpdateOffMeshLinks adds the links entered later in the frame.
    m_LinksInUse.clear();
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        if ((m_Agents[size_t(i)].flags & kCrowdAgentActive) == 0)
            continue;
        m_ActiveAgents[size_t(m_ActiveAgentCount++)] = i;
        if (m_LinkStates[size_t(i)].link != 0)
            m_LinksInUse.insert(m_LinkStates[size_t(i)].link);
    }
    if (m_ActiveAgentCount == 0 || m_MainQuery == nullptr || m_JobQueries[0] == nullptr)
        return;
    m_ActiveObstacleCount = 0;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
        if (m_Obstacles[size_t(i)].shape != kCrowdObstacleFree)
            m_ActiveObstacles[size_t(m_ActiveObstacleCount++)] = i;

    CrowdUpdateJobData data;
    data.crowd = this;
    data.deltaTime = deltaTime;
    data.sliceCount = SliceCount(GetJobQueueThreadCount(), m_ActiveAgentCount);
    int taken = 0;
    for (int s = 0; s < data.sliceCount; ++s)
    {
        // Dividing what is left by the slices left spreads the remainder and hands out each agent
        // exactly once: 25 agents in 3 slices become 25 / 3 = 8, 17 / 2 = 8 and 9 / 1 = 9.
        const int count = (m_ActiveAgentCount - taken) / (data.sliceCount - s);
        data.slices[s].agents = m_ActiveAgents.data() + taken;
        data.slices[s].count = count;
        taken += count;
    }

    // Copies positions and velocities, indexed by agent slot, so that a phase can read its
    // neighbours while other slices are changing the live records.
    auto snapshot = [this] {
        for (int a = 0; a < m_ActiveAgentCount; ++a)
        {
            const size_t i = size_t(m_ActiveAgents[size_t(a)]);
            m_SnapshotPositions[i] = m_Agents[i].position;
            m_SnapshotVelocities[i] = m_Agents[i].velocity;
        }
    };

    RunPhase(data, CrowdUpdate::CheckPaths);
    // CheckPaths runs in parallel and therefore only marks agents that need a new path; the
    // requests themselves are made here, one after the other.
    for (int a = 0; a < m_ActiveAgentCount; ++a)
    {
        const int i = m_ActiveAgents[size_t(a)];
        CrowdAgentRecord& agent = m_Agents[size_t(i)];
        if ((agent.flags & kCrowdAgentRequestAgain) == 0)
            continue;
        SetDestination(AgentHandle(i), agent.requestedTarget);
        // Cleared after the call, so a mark leads to a single request even if SetDestination
        // touches the flags.
        agent.flags &= uint8_t(~kCrowdAgentRequestAgain);
    }
    ProcessPathRequests();
    ShortcutOnePath(deltaTime);
    // The grid has to be filled after the last change to positions in this stretch and before
    // CollectNeighbours queries it from the jobs.
    PrepareGrid();
    RunPhase(data, CrowdUpdate::CollectNeighbours);
    snapshot();
    RunPhase(data, CrowdUpdate::Steer);
    // Taken again because Steer can snap an arriving agent to its target and zero its velocity,
    // and PlanVelocities has to see neighbours as they are after that.
    snapshot();
    RunPhase(data, CrowdUpdate::PlanVelocities);
    // Runs after the positions were integrated and before MoveCorridors, which brings whatever the
    // pushes did back on to the navigation mesh.
    ResolveCollisions();
    RunPhase(data, CrowdUpdate::MoveCorridors);
    UpdateOffMeshLinks(deltaTime);
    // Has to come last: it measures the whole move of the frame, including collision pushes,
    // corridor clamping and link traversal.
    RunPhase(data, CrowdUpdate::ComputeVelocities);
}

void CrowdManager::ProcessPathRequests()
{
    // Search iterations shared by the whole queue this frame. A search that uses them up stays in
    // the searching state and is continued on a later update; one that finishes early leaves the
    // rest to the next entry.
    int budget = m_PathIterationsPerUpdate;
    for (int i = 0; budget > 0 && i < m_RequestQueueCount; ++i)
    {
        const int index = m_RequestQueue[size_t(i)];
        CrowdAgentRecord& agent = m_Agents[size_t(index)];
        AgentCorridor& corridor = agent.pathCorridor;
        bool remove = false;
        // The agent may have been freed, or its request withdrawn by CheckPaths, while the entry
        // waited in the queue. Such an entry is just taken out.
        if ((agent.flags & kCrowdAgentActive) == 0 || (agent.flags & kCrowdAgentRequestPending) == 0)
        {
            remove = true;
        }
        else
        {
            if (agent.requestState == kCrowdRequestQueued)
            {
                PolygonRef polygon = 0;
                Vector3f projected = agent.requestedTarget;
                m_MainQuery->FindNearestPoly(agent.requestedTarget, NearestExtents(agent.params.radius),
                                             m_Filters[size_t(index)], &polygon, &projected);
                agent.destinationRef = polygon;
                // No polygon that passes the filter lies near the requested target, so there is
                // nothing to search for and the request is dropped with the corridor left as it
                // is.
                if (polygon == 0)
                {
                    remove = true;
                }
                else
                {
                    agent.projectedTarget = projected;
                    // The search starts where the corridor the agent walks meanwhile ends, so that
                    // its result joins on to it.
                    const PolygonRef last = corridor.GetLastPolygon();
                    if (last != 0)
                        m_CurrentRequestId = m_PathRequest.Start(last, polygon, corridor.GetTarget(), projected,
                                                                 m_Filters[size_t(index)], m_RecordQueryInfo);
                    if (m_CurrentRequestId == 0)
                        remove = true;
                    else
                        agent.requestState = kCrowdRequestSearching;
                }
            }
            // Not an else branch: a request started just above gets its first iterations in the
            // same frame.
            if (!remove && agent.requestState == kCrowdRequestSearching)
            {
                int used = 0;
                m_PathRequest.Update(budget, &used);
                budget -= used;
                const NavMeshStatus status = m_PathRequest.GetStatus();
                // The shared search no longer belongs to this entry, or it failed. Marking the
                // corridor invalid lets CheckPaths ask again for agents that have a destination
                // and repath automatically.
                if (m_PathRequest.GetRequestId() != m_CurrentRequestId || NavMeshStatusFailed(status))
                {
                    corridor.SetFlag(AgentCorridor::kPathValid, false);
                    remove = true;
                }
                else if (NavMeshStatusSucceed(status))
                {
                    // Room is rounded up to a multiple of 32 polygons, so 32 stays 32 and 33
                    // becomes 64. The buffer is kept between requests and grows when a path needs
                    // more.
                    const size_t needed = size_t((m_PathRequest.GetPathCount() + 31) / 32 * 32);
                    if (m_PathBuffer.size() < needed)
                        m_PathBuffer.resize(needed);
                    int count = 0;
                    Vector3f end;
                    uint32_t stamp = 0;
                    PathQueryInfo::Holder info;
                    const NavMeshStatus fetched =
                        m_PathRequest.Fetch(m_CurrentRequestId, m_PathBuffer.data(), &count, &end, &stamp,
                                            m_RecordQueryInfo ? &info : nullptr, int(m_PathBuffer.size()));
                    if (info)
                    {
                        const CrowdHandle handle = AgentHandle(index);
                        info->agent = handle;
                        if (PathQueryInfo::Holder* existing = FindQueryInfo(handle))
                            *existing = std::move(info);
                        else
                            m_QueryInfos.push_back(std::move(info));
                    }
                    corridor.SetMeshStamp(stamp);
                    const bool partial = NavMeshStatusDetail(status, kNavMeshPartialResult);
                    // The result can be joined only if it begins with the polygon the corridor
                    // ends with now. A repair may have changed that end since the search was
                    // started; the result is then discarded.
                    if (NavMeshStatusSucceed(fetched) && count > 0 && m_PathBuffer[0] == corridor.GetLastPolygon())
                    {
                        // Join the result on to the corridor the agent walked while it was searched.
                        const int walked = corridor.GetPathCount() - 1;
                        if (walked > 0)
                        {
                            // What the walked part leaves no room for is cut off the far end: with
                            // a buffer of 32, 4 walked polygons and a result of 30, kept is 28.
                            // The path then ends short of the destination and takes the
                            // nearest-point branch below.
                            const int kept = std::min(count, int(m_PathBuffer.size()) - walked);
                            if (kept > 0)
                            {
                                // The result moves up first, back to front because the two ranges
                                // can overlap, and the walked polygons then fill the gap. The
                                // shared polygon is left out of walked: a corridor A B C and a
                                // result C D E give walked = 2 and the path A B C D E.
                                std::copy_backward(m_PathBuffer.begin(), m_PathBuffer.begin() + kept,
                                                   m_PathBuffer.begin() + walked + kept);
                                std::copy(corridor.GetPath(), corridor.GetPath() + walked, m_PathBuffer.begin());
                                count = walked + kept;
                            }
                        }
                        const PolygonRef last = m_PathBuffer[size_t(count - 1)];
                        if (last == agent.destinationRef)
                        {
                            corridor.SetPath(end, *m_MainQuery, m_PathBuffer.data(), count, partial);
                        }
                        else
                        {
                            // The path stops short of the destination, so its end point is moved
                            // on to the last polygon; otherwise the corridor's target would lie
                            // outside its own path. If no such point is found, the corridor is
                            // left alone.
                            Vector3f nearest;
                            if (NavMeshStatusSucceed(m_MainQuery->NearestPointOnPoly(last, end, &nearest)))
                                corridor.SetPath(nearest, *m_MainQuery, m_PathBuffer.data(), count, partial);
                        }
                    }
                    remove = true;
                }
            }
        }
        if (remove)
        {
            // One search object serves the whole queue, so it is released before the next entry
            // tries to start its own search.
            if (agent.requestState == kCrowdRequestSearching || i == 0)
                CancelRequest();
            agent.flags &= uint8_t(~kCrowdAgentRequestPending);
            agent.requestState = kCrowdRequestNone;
            RemoveQueueEntry(i);
            // Removal closes the gap in the queue, so the same index holds the next entry and has
            // to be visited again.
            --i;
        }
    }
}

// Searches a shortcut for at most one agent per frame, the one that has waited longest beyond
// kTopologyInterval. Its timer restarts at zero while the others keep counting, so they get their
// turn: of agents at 0.6 and 0.9 seconds the second goes first.
void CrowdManager::ShortcutOnePath(float deltaTime)
{
    int picked = -1;
    float longest = kTopologyInterval;
    for (int a = 0; a < m_ActiveAgentCount; ++a)
    {
        const int i = m_ActiveAgents[size_t(a)];
        CrowdAgentRecord& agent = m_Agents[size_t(i)];
        // Fewer than three polygons leave nothing in between to cut out, so these agents do not
        // gather waiting time either.
        if (agent.state != kCrowdAgentMoving || agent.pathCorridor.GetPathCount() < 3)
            continue;
        agent.topologyTimer += deltaTime;
        if (agent.topologyTimer > longest)
        {
            longest = agent.topologyTimer;
            picked = i;
        }
    }
    if (picked < 0)
        return;
    CrowdAgentRecord& agent = m_Agents[size_t(picked)];
    CrowdUpdate::ShortcutBySearch(agent.pathCorridor, *m_MainQuery, m_Filters[size_t(picked)]);
    agent.topologyTimer = 0.0f;
    if (!m_RecordQueryInfo)
        return;
    if (PathQueryInfo::Holder* info = FindQueryInfo(AgentHandle(picked)))
    {
        const AgentCorridor& corridor = agent.pathCorridor;
        PathQueryInfo::Set(*info, corridor.GetFirstPolygon(), corridor.GetLastPolygon(), corridor.GetPosition(),
                           corridor.GetTarget(), *m_MainQuery);
    }
}

// Fills the neighbour grid anew with the area each agent and obstacle sweeps over the prediction
// time. The cell size follows the average item, so that a typical item touches few cells: with
// radius 0.5, velocity 3 along x and a prediction time of 2, an agent counts as 1 + 6 = 7 wide.
void CrowdManager::PrepareGrid()
{
    const float T = m_PredictionTime;
    float sumX = 0.0f;
    float sumZ = 0.0f;
    for (int a = 0; a < m_ActiveAgentCount; ++a)
    {
        const CrowdAgentRecord& agent = m_Agents[size_t(m_ActiveAgents[size_t(a)])];
        sumX += 2.0f * agent.params.radius + std::fabs(agent.velocity.x) * T;
        sumZ += 2.0f * agent.params.radius + std::fabs(agent.velocity.z) * T;
    }
    for (int o = 0; o < m_ActiveObstacleCount; ++o)
    {
        const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(o)])];
        sumX += 2.0f * obstacle.extents.x + std::fabs(obstacle.velocity.x) * T;
        sumZ += 2.0f * obstacle.extents.z + std::fabs(obstacle.velocity.z) * T;
    }
    const int n = m_ActiveAgentCount + m_ActiveObstacleCount;
    // At least one unit per cell, so a crowd of tiny, slow agents does not produce a very fine
    // grid.
    const float cellX = n > 0 ? std::max(1.0f, sumX / float(n)) : 1.0f;
    const float cellZ = n > 0 ? std::max(1.0f, sumZ / float(n)) : 1.0f;
    m_Grid.Clear();
    m_Grid.SetCellSize(cellX, cellZ);

    auto insert = [this, T](uint64_t id, const Vector3f& p, const Vector3f& v, float halfX, float halfZ) {
        // The box covers start and end of the predicted straight move, whichever way it goes. From
        // x = 10 with velocity -2, time 2 and half width 0.5 it spans 5.5 to 10.5. Height is
        // ignored here and sorted out by later phases.
        const float endX = p.x + v.x * T;
        const float endZ = p.z + v.z * T;
        m_Grid.AddItem(id, std::min(p.x, endX) - halfX, std::min(p.z, endZ) - halfZ, std::max(p.x, endX) + halfX,
                       std::max(p.z, endZ) + halfZ);
    };
    for (int a = 0; a < m_ActiveAgentCount; ++a)
    {
        const int i = m_ActiveAgents[size_t(a)];
        const CrowdAgentRecord& agent = m_Agents[size_t(i)];
        insert(AgentHandle(i), agent.position, agent.velocity, agent.params.radius, agent.params.radius);
    }
    for (int o = 0; o < m_ActiveObstacleCount; ++o)
    {
        const int i = m_ActiveObstacles[size_t(o)];
        const CrowdObstacle& obstacle = m_Obstacles[size_t(i)];
        // The version is cut to the 16 bits that CrowdHandleVersion reads back.
        insert(MakeCrowdHandle(kCrowdHandleObstacle, uint32_t(i), uint32_t(obstacle.version & 0xFFFF)),
               obstacle.position, obstacle.velocity, obstacle.extents.x, obstacle.extents.z);
    }
}

// Pushes overlapping agents apart and out of obstacles, using the neighbour lists of
// CollectNeighbours. Each pass first works out the displacements from unmoved positions and then
// applies them together, so the outcome of a pass does not depend on who is handled first.
void CrowdManager::ResolveCollisions()
{
    for (int pass = 0; pass < kCollisionPasses; ++pass)
    {
        for (int a = 0; a < m_ActiveAgentCount; ++a)
        {
            const int i = m_ActiveAgents[size_t(a)];
            CrowdAgentRecord& agent = m_Agents[size_t(i)];
            // Cleared before the early exit, because the second loop also adds the displacement of
            // agents without neighbours.
            agent.displacement = Vector3f(0, 0, 0);
            if (m_LinkStates[size_t(i)].link != 0 || agent.neighbourCount == 0)
                continue;
            float count = 0.0f;
            // Takes world vectors into the frame of the surface the agent stands on. There it is
            // upright at the origin, and the obstacle tests can treat its height as the range from
            // 0 to params.height.
            const Quaternionf inverse = Inverse(CrowdUpdate::SurfaceRotation(*this, agent.pathCorridor.GetFirstPolygon()));
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const CrowdHandle id = agent.neighbours[n].handle;
                const int other = int(CrowdHandleIndex(id));
                if (CrowdHandleKindOf(id) == kCrowdHandleAgent)
                {
                    const CrowdAgentRecord& neighbour = m_Agents[size_t(other)];
                    Vector3f offset = agent.position - neighbour.position;
                    const float reach = agent.params.radius + neighbour.params.radius;
                    const float distanceSq = SqrMagnitude(offset);
                    if (distanceSq > reach * reach)
                        continue;
                    const float distance = std::sqrt(distanceSq);
                    float factor = 0.0f;
                    if (distance < 0.0001f)
                    {
                        // On top of each other: sideways to the desired velocity, opposite ways by slot order.
                        const Vector3f& d = agent.desiredVelocity;
                        offset = other >= i ? Vector3f(d.z, 0, -d.x) : Vector3f(-d.z, 0, d.x);
                        factor = 0.01f;
                    }
                    else
                    {
                        // Dividing by distance turns offset into a unit direction. With reach 1,
                        // distance 0.8 and equal priorities the factor is 0.2 * 0.5 * 0.7 / 0.8 =
                        // 0.0875, a push of 0.07. If both agents move, 0.06 of the overlap of 0.2
                        // remains for the next pass.
                        factor = (reach - distance) * CollisionWeight(agent.params.priority, neighbour.params.priority) *
                                 0.7f / distance;
                    }
                    agent.displacement += offset * factor;
                    count += 1.0f;
                    continue;
                }
                const CrowdObstacle& obstacle = m_Obstacles[size_t(other)];
                const Vector3f offset = RotateVectorByQuaternion(inverse, obstacle.position - agent.position);
                const Vector3f axisX = RotateVectorByQuaternion(inverse, obstacle.axisX);
                const Vector3f axisY = RotateVectorByQuaternion(inverse, obstacle.axisY);
                const Vector3f axisZ = RotateVectorByQuaternion(inverse, obstacle.axisZ);
                float depth = 0.0f;
                const Vector3f origin(0, 0, 0);
                if (obstacle.shape == kCrowdObstacleBox)
                {
                    Vector3f corners[8];
                    ObstacleShape::BoxCorners(corners, offset, obstacle.size, axisX, axisY, axisZ);
                    ObstacleShape::BoxPenetration(depth, corners, origin, agent.params.radius, 0.0f,
                                                  agent.params.height);
                }
                else
                {
                    ObstacleShape::CapsulePenetration(depth, offset, obstacle.size, axisY, origin, agent.params.radius,
                                                      0.0f, agent.params.height);
                }
                if (depth <= 0.0f)
                    continue;
                const float length = Magnitude(offset);
                // With the obstacle's centre on the agent there is no direction to normalise, so x
                // is used instead of dividing by zero.
                const Vector3f away = length < 0.0001f ? Vector3f(1, 0, 0) : -offset / length;
                agent.displacement += away * (depth * 0.7f);
                count += 1.0f;
            }
            // The average over the contacts, not their sum, keeps an agent in a dense group from
            // being thrown far by many small pushes.
            if (count > 0.0001f)
                agent.displacement /= count;
        }
        for (int a = 0; a < m_ActiveAgentCount; ++a)
        {
            const int i = m_ActiveAgents[size_t(a)];
            if (m_LinkStates[size_t(i)].link == 0)
                m_Agents[size_t(i)].position += m_Agents[size_t(i)].displacement;
        }
    }
}

// Starts link traversals and then advances those under way, so an agent that enters a link already
// moves along it this frame. A nonzero link in the traversal state is what makes the other phases
// leave the agent alone.
void CrowdManager::UpdateOffMeshLinks(float deltaTime)
{
    for (int a = 0; a < m_ActiveAgentCount; ++a)
    {
        const int i = m_ActiveAgents[size_t(a)];
        CrowdAgentRecord& agent = m_Agents[size_t(i)];
        LinkTraversalState& link = m_LinkStates[size_t(i)];
        if (link.link != 0)
            continue;
        const int last = agent.cornerCount - 1;
        const float trigger = 2.25f * agent.params.radius;
        // Near means within 2.25 radii of the link corner or closer than one frame's travel. The
        // second test catches fast agents: at speed 30 and a frame of 0.1 seconds a step of 3
        // could jump over the 1.125 of an agent with radius 0.5.
        const bool near =
            last >= 0 && (agent.cornerMarks[last] & kCornerOffMeshLink) != 0 &&
            (SqrMagnitude(agent.position - agent.cornerPoints[last]) < trigger * trigger ||
             SqrMagnitude(agent.position - agent.cornerPoints[last]) <
                 deltaTime * deltaTime * SqrMagnitude(agent.velocity));
        if (!near)
        {
            // Pushed away or given another path while waiting; steering takes over again, since
            // Steer handles the moving state only.
            if (agent.state == kCrowdAgentWaitingAtLink)
                agent.state = kCrowdAgentMoving;
            continue;
        }
        agent.state = kCrowdAgentWaitingAtLink;
        const PolygonRef linkRef = agent.cornerRefs[last];
        // One agent per link at a time. The others stay in the waiting state and try again next
        // frame; among agents arriving together the lowest slot wins, because the link is entered
        // into the set at once.
        if (m_LinksInUse.count(linkRef) != 0)
            continue;
        Vector3f start;
        Vector3f end;
        if (!agent.pathCorridor.JumpOverLink(linkRef, agent.position, &start, &end, *m_MainQuery))
        {
            agent.pathCorridor.SetFlag(AgentCorridor::kPathValid, false);
            continue;
        }
        link.startPosition = agent.position;
        link.linkStart = agent.cornerPoints[last];
        link.linkEnd = end;
        link.link = linkRef;
        m_LinksInUse.insert(linkRef);
        link.travelled = 0.0f;
        link.length = Magnitude(end - link.linkStart);
        agent.state = kCrowdAgentOnLink;
        // Corners and neighbours describe the surface being left, so they are dropped and not
        // acted on during the crossing.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }

    for (int a = 0; a < m_ActiveAgentCount; ++a)
    {
        const int i = m_ActiveAgents[size_t(a)];
        CrowdAgentRecord& agent = m_Agents[size_t(i)];
        LinkTraversalState& link = m_LinkStates[size_t(i)];
        // A stopped agent, or one whose owner traverses links itself, stays on the link without
        // being moved here.
        if ((agent.flags & kCrowdAgentStopped) != 0 || link.link == 0 ||
            (agent.params.updateFlags & CrowdAgentParams::kAutoTraverseLinks) == 0)
            continue;
        link.travelled += 2.0f * agent.params.speed * deltaTime;
        // The first stretch blends from where the agent stood to the link's start. For length 4
        // and radius 0.5 it is min(0.6, 1.125) = 0.6; at 0.3 travelled the agent is halfway to the
        // start, at 2.3 it is (2.3 - 0.6) / 3.4 = half across the link.
        const float approach = std::min(0.15f * link.length, 2.25f * agent.params.radius);
        Vector3f direction;
        if (link.travelled < approach)
        {
            const float u = approach > 0.0f ? link.travelled / approach : 1.0f;
            agent.position = Lerp(link.startPosition, link.linkStart, u);
            direction = link.linkStart - link.startPosition;
        }
        else
        {
            const float span = link.length - approach;
            // Never past the link's end, however long the frame.
            const float u = span > 0.0f ? std::min((link.travelled - approach) / span, 1.0f) : 1.0f;
            if (link.travelled < link.length)
            {
                agent.position = Lerp(link.linkStart, link.linkEnd, u);
                direction = link.linkEnd - link.linkStart;
            }
            else
            {
                EndLinkTraversal(i);
                // Travelled has reached the length, so u is 1 and the corridor is moved to the
                // link's end. The position is read back from it so that both agree again.
                agent.pathCorridor.FollowPosition(Lerp(link.linkStart, link.linkEnd, u), *m_MainQuery,
                                                  m_Filters[size_t(i)]);
                agent.position = agent.pathCorridor.GetPosition();
                direction = agent.position - link.linkEnd;
            }
        }
        // The agent faces its movement at full speed. A zero direction keeps the previous velocity
        // and avoids a division by zero.
        const float length = Magnitude(direction);
        if (length > 0.0f)
            agent.velocity = agent.newVelocity = direction * (agent.params.speed / length);
    }
}

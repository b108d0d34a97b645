/*
 * Owns the slot storage of agents and obstacles and the requests made between updates: placing
 * agents on the mesh, giving them destinations, moving them and freeing them. Init must come
 * before InitQueries, because it starts with a cleanup that frees the queries, and AddAgent
 * returns 0 until the main query exists. Free slots form linked lists threaded through the
 * records, and a version in each slot tells a current handle from a stale one. SetDestination
 * projects the target onto the mesh, queues the agent for the full search and sets a short
 * provisional path in the meantime. A negative remainingDistance means "not known" and makes
 * GetRemainingDistance work it out on demand.
 */
#include "Modules/AI/Crowd/CrowdManager.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Modules/AI/Crowd/CrowdUpdate.h"
#include "Modules/AI/NavMesh/HeightMeshQuery.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Obstacles/ObstacleShape.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// Node count of each per-slice job query; unlike the main query it does not depend on the maxNodes
// given to InitQueries.
constexpr int kJobQueryNodes = 500;
// Upper limit for the main query only: with maxNodes 2048 the path request gets all 2048 and the
// main query 512.
constexpr int kMainQueryMaxNodes = 512;
constexpr int kPathGranularity = 32;
// The short path an agent walks while its request waits: a few search steps from where it stands
// toward the target.
constexpr int kQuickPathIterations = 20;
// Size of the stack buffer in SetQuickPath, and so the longest provisional path in polygons.
constexpr int kQuickPathMaxPolygons = 32;
} // namespace

CrowdManager::CrowdManager() = default;

CrowdManager::~CrowdManager()
{
    Cleanup();
}

// The cleanup brings the capacity back to 0, so GrowAgents succeeds for any positive capacity and
// a zero or negative one makes Init return false. Avoidance qualities are put back to their
// defaults here and not in Cleanup, so a bare Cleanup keeps the table.
bool CrowdManager::Init(int capacity)
{
    Cleanup();
    for (AvoidanceQualityParams& quality : m_Quality)
        quality = AvoidanceQualityParams();
    m_DefaultFilter = QueryFilter();
    if (!GrowAgents(capacity))
        return false;
    GrowObstacles(capacity);
    m_PathBuffer.reserve(kPathGranularity);
    return true;
}

bool CrowdManager::InitQueries(const NavMesh* mesh, const HeightMeshQuery* heightQuery, int maxNodes)
{
    // Done first, so that a failure here returns with the main and job queries as they were.
    if (!m_PathRequest.Init(kPathGranularity, maxNodes, mesh))
        return false;
    delete m_MainQuery;
    m_MainQuery = new NavMeshQuery();
    if (NavMeshStatusFailed(m_MainQuery->Init(mesh, std::min(maxNodes, kMainQueryMaxNodes))))
    {
        // The pointer must go back to null, since AddAgent, SetDestination and others take a
        // non-null main query as usable.
        delete m_MainQuery;
        m_MainQuery = nullptr;
        return false;
    }
    // Each slice has its own query, so that slices running at the same time do not share search
    // state.
    for (NavMeshQuery*& query : m_JobQueries)
    {
        delete query;
        query = new NavMeshQuery();
        query->Init(mesh, kJobQueryNodes);
    }
    m_HeightQuery = heightQuery;
    m_CurrentRequestId = 0;
    return true;
}

void CrowdManager::DetachFromMesh()
{
    // Agents leave while the queries still exist. Going through RemoveAgent also cancels a running
    // search, ends link traversals and raises each slot's version, which is what makes the handles
    // stale.
    for (int i = 0; i < m_AgentCapacity; ++i)
        if ((m_Agents[size_t(i)].flags & kCrowdAgentActive) != 0)
            RemoveAgent(AgentHandle(i));
    FreeQueries();
}

void CrowdManager::FreeQueries()
{
    delete m_MainQuery;
    m_MainQuery = nullptr;
    for (NavMeshQuery*& query : m_JobQueries)
    {
        delete query;
        query = nullptr;
    }
    m_HeightQuery = nullptr;
}

void CrowdManager::CorrectHeight(Vector3f& position) const
{
    if (m_HeightQuery != nullptr && m_HeightQuery->HasHeightData())
        m_HeightQuery->GetHeight(position);
}

// Both capacities and both free heads return to 0, which reads as an empty free list, so the next
// growth starts from slot 0. The queries are freed too, so agents can be added again only after
// another InitQueries.
void CrowdManager::Cleanup()
{
    m_DefaultFilter = QueryFilter();
    m_Agents.clear();
    m_LinkStates.clear();
    m_Filters.clear();
    m_Obstacles.clear();
    m_RequestQueue.clear();
    m_ActiveAgents.clear();
    m_ActiveObstacles.clear();
    m_LinksInUse.clear();
    m_QueryInfos.clear();
    m_Grid.Init(0);
    FreeQueries();
    m_AgentCapacity = 0;
    m_AgentFreeHead = 0;
    m_ActiveAgentCount = 0;
    m_ObstacleCapacity = 0;
    m_ObstacleFreeHead = 0;
    m_ActiveObstacleCount = 0;
    m_RequestQueueCount = 0;
}

// An index out of range is ignored here, whereas the getter clamps it: reading index 9 gives entry
// 4.
void CrowdManager::SetAvoidanceQuality(int index, const AvoidanceQualityParams& params)
{
    if (index >= 0 && index < kQualityCount)
        m_Quality[index] = params;
}

const AvoidanceQualityParams& CrowdManager::GetAvoidanceQuality(int index) const
{
    return m_Quality[std::clamp(index, 0, kQualityCount - 1)];
}

// Slots.

void CrowdManager::InitAgentSlot(int index)
{
    CrowdAgentRecord& agent = m_Agents[size_t(index)];
    agent = CrowdAgentRecord();
    // While a slot is free, neighbourCount holds the index of the next free slot. With capacity 4
    // the slots link to 1, 2, 3 and 4, and 4, being equal to the capacity, ends the list.
    agent.neighbourCount = index + 1;
    // Versions start at 1, and RemoveAgent skips 0 when they wrap.
    agent.version = 1;
    m_LinkStates[size_t(index)] = LinkTraversalState();
}

// Call this only when the free list is empty, as AddAgent does: the head is overwritten, so slots
// still on the list would be lost. Growing from 4 to 8 sets the head to 4 and links the new slots
// to 5, 6, 7 and 8. The resize can move the records, so pointers and references to agents do not
// survive it.
bool CrowdManager::GrowAgents(int capacity)
{
    if (capacity <= m_AgentCapacity)
        return false;
    const int old = m_AgentCapacity;
    m_Agents.resize(size_t(capacity));
    m_LinkStates.resize(size_t(capacity));
    m_Filters.resize(size_t(capacity));
    // The queue has one place per agent slot, so an agent may hold at most one entry at a time.
    m_RequestQueue.resize(size_t(capacity));
    m_ActiveAgents.resize(size_t(capacity));
    m_SnapshotPositions.resize(size_t(capacity));
    m_SnapshotVelocities.resize(size_t(capacity));
    for (int i = old; i < capacity; ++i)
        InitAgentSlot(i);
    // The free list was empty (it ends at the old capacity), so the new slots form all of it.
    m_AgentFreeHead = old;
    m_AgentCapacity = capacity;
    RebuildGrid();
    return true;
}

// Unlike GrowAgents, a capacity that is already reached counts as success. The same rule about an
// empty free list applies, because the head is overwritten here as well.
bool CrowdManager::GrowObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
        return true;
    const int old = m_ObstacleCapacity;
    m_Obstacles.resize(size_t(capacity));
    m_ActiveObstacles.resize(size_t(capacity));
    for (int i = old; i < capacity; ++i)
    {
        m_Obstacles[size_t(i)] = CrowdObstacle();
        m_Obstacles[size_t(i)].nextFree = i + 1;
    }
    m_ObstacleFreeHead = old;
    m_ObstacleCapacity = capacity;
    RebuildGrid();
    return true;
}

void CrowdManager::RebuildGrid()
{
    // Sized from both capacities, so each growth of either kind rebuilds it: 100 agents and 100
    // obstacles give 1600.
    m_Grid.Init((m_AgentCapacity + m_ObstacleCapacity) * 8);
}

// Turns a handle into a slot index, or -1 when its kind, range or version does not fit. The range
// test must come before the version test, which reads the slot. The active flag is not looked at:
// removal raises the version, and that alone turns old handles away.
int CrowdManager::AgentIndex(CrowdHandle handle) const
{
    if (CrowdHandleKindOf(handle) != kCrowdHandleAgent)
        return -1;
    const uint64_t index = CrowdHandleIndex(handle);
    if (index >= uint64_t(m_AgentCapacity))
        return -1;
    if (m_Agents[size_t(index)].version != CrowdHandleVersion(handle))
        return -1;
    return int(index);
}

int CrowdManager::ObstacleIndex(CrowdHandle handle) const
{
    if (CrowdHandleKindOf(handle) != kCrowdHandleObstacle)
        return -1;
    const uint64_t index = CrowdHandleIndex(handle);
    if (index >= uint64_t(m_ObstacleCapacity))
        return -1;
    // The handle carries 16 bits of version, so the stored int is cut to the same width before
    // comparing.
    if (uint16_t(m_Obstacles[size_t(index)].version) != CrowdHandleVersion(handle))
        return -1;
    return int(index);
}

CrowdHandle CrowdManager::AgentHandle(int index) const
{
    return MakeCrowdHandle(kCrowdHandleAgent, uint32_t(index), m_Agents[size_t(index)].version);
}

QueryFilter CrowdManager::MakeFilter(int areaMask, int agentTypeId) const
{
    // Area costs come from the default filter, so a reused slot does not inherit the costs of its
    // former agent.
    QueryFilter filter = m_DefaultFilter;
    filter.includeMask = uint32_t(areaMask);
    filter.agentTypeId = agentTypeId;
    return filter;
}

Vector3f CrowdManager::NearestExtents(float radius) const
{
    // The search box grows with the agent: radius 0.5 gives extents of 10, 7.5 and 10.
    return Vector3f(20.0f * radius, 15.0f * radius, 20.0f * radius);
}

// Agents.

CrowdHandle CrowdManager::AddAgent(const Vector3f& position, int areaMask, int agentTypeId,
                                   const CrowdAgentParams& params)
{
    // The mesh is searched before a slot is taken, so an agent that finds no polygon costs nothing
    // and the caller gets handle 0.
    if (m_MainQuery == nullptr || m_MainQuery->GetMesh() == nullptr)
        return 0;
    const QueryFilter filter = MakeFilter(areaMask, agentTypeId);
    PolygonRef polygon = 0;
    Vector3f nearest = position;
    m_MainQuery->FindNearestPoly(position, NearestExtents(params.radius), filter, &polygon, &nearest);
    if (polygon == 0)
        return 0;
    CorrectHeight(nearest);
    // A full table doubles, starting from 1 when the capacity is 0. The reference to the record is
    // taken only afterwards, since growing can move the records.
    if (m_AgentFreeHead >= m_AgentCapacity && !GrowAgents(std::max(1, m_AgentCapacity * 2)))
        return 0;

    const int index = m_AgentFreeHead;
    CrowdAgentRecord& agent = m_Agents[size_t(index)];
    // Takes the slot off the free list. The link has to be read before neighbourCount is set to 0
    // further down, where it becomes a real count again.
    m_AgentFreeHead = agent.neighbourCount;
    m_Filters[size_t(index)] = filter;
    agent.pathCorridor = AgentCorridor(m_MainQuery->GetMesh());
    agent.pathCorridor.Reset(polygon, nearest);
    agent.walls.Reset();
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.position = nearest;
    agent.displacement = agent.desiredVelocity = agent.velocity = agent.newVelocity = agent.actualVelocity =
        Vector3f(0, 0, 0);
    agent.topologyTimer = 0.0f;
    agent.steerSpeed = 0.0f;
    agent.remainingDistance = -1.0f;
    agent.requestState = kCrowdRequestNone;
    agent.state = kCrowdAgentIdle;
    // Bits in kCrowdAgentKeptFlags survive from the slot's former use; all others are cleared
    // before the agent is marked active.
    agent.flags = uint8_t((agent.flags & kCrowdAgentKeptFlags) | kCrowdAgentActive);
    agent.destinationRef = 0;
    agent.requestedTarget = nearest;
    agent.params = params;
    m_LinkStates[size_t(index)] = LinkTraversalState();
    return AgentHandle(index);
}

void CrowdManager::EndLinkTraversal(int index)
{
    LinkTraversalState& link = m_LinkStates[size_t(index)];
    // The link is the key in the set of links in use, so it must be erased before the field is
    // cleared; otherwise the link would stay marked as occupied.
    m_LinksInUse.erase(link.link);
    link.link = 0;
    CrowdAgentRecord& agent = m_Agents[size_t(index)];
    // Callers that want another state must set it after this call, as ResetPath does with idle.
    agent.state = kCrowdAgentMoving;
    agent.remainingDistance = -1.0f;
}

void CrowdManager::CancelRequest()
{
    m_PathRequest.Cancel();
    m_CurrentRequestId = 0;
}

PathQueryInfo::Holder* CrowdManager::FindQueryInfo(CrowdHandle handle)
{
    // Holders can be empty, because RemoveAgent resets a record in place and leaves its holder in
    // the vector.
    for (PathQueryInfo::Holder& info : m_QueryInfos)
        if (info && info->agent == handle)
            return &info;
    return nullptr;
}

void CrowdManager::RemoveQueueEntry(int position)
{
    // Closes the gap and keeps the order of the waiting agents: entries 4, 7, 2 with position 0
    // become 7, 2 and the count drops to 2. The vector keeps its size; only m_RequestQueueCount
    // says how many entries count.
    std::copy(m_RequestQueue.begin() + position + 1, m_RequestQueue.begin() + m_RequestQueueCount,
              m_RequestQueue.begin() + position);
    --m_RequestQueueCount;
}

// Undoes everything that refers to the slot before giving it back: the link, the corridor, the
// queue entry with its search, and the recorded query info. A queue entry left behind would apply
// to whichever agent gets the slot next.
void CrowdManager::RemoveAgent(CrowdHandle handle)
{
    const int index = AgentIndex(handle);
    if (index < 0)
        return;
    CrowdAgentRecord& agent = m_Agents[size_t(index)];
    if (m_LinkStates[size_t(index)].link != 0)
        EndLinkTraversal(index);
    agent.flags &= uint8_t(~kCrowdAgentActive);
    agent.pathCorridor.ResetNone();
    if (agent.requestState != kCrowdRequestNone)
    {
        for (int i = 0; i < m_RequestQueueCount; ++i)
        {
            if (m_RequestQueue[size_t(i)] != index)
                continue;
            // The running search belongs to this agent only in the searching state; a merely
            // queued agent must not cancel the search of another.
            if (agent.requestState == kCrowdRequestSearching)
                CancelRequest();
            RemoveQueueEntry(i);
            break;
        }
        agent.requestState = kCrowdRequestNone;
    }
    if (PathQueryInfo::Holder* info = FindQueryInfo(handle))
        info->reset();
    agent.neighbourCount = m_AgentFreeHead;
    m_AgentFreeHead = index;
    // Makes every handle to this agent stale. The version wraps from 65535 to 1, passing over 0.
    agent.version = agent.version == 65535 ? 1 : uint16_t(agent.version + 1);
}

// The pointer leads into the agent vector, so do not keep it across AddAgent, which may grow that
// vector.
CrowdAgentRecord* CrowdManager::GetAgent(CrowdHandle handle)
{
    const int index = AgentIndex(handle);
    return index < 0 ? nullptr : &m_Agents[size_t(index)];
}

const CrowdAgentRecord* CrowdManager::GetAgent(CrowdHandle handle) const
{
    const int index = AgentIndex(handle);
    return index < 0 ? nullptr : &m_Agents[size_t(index)];
}

LinkTraversalState* CrowdManager::GetAgentLinkState(CrowdHandle handle)
{
    const int index = AgentIndex(handle);
    return index < 0 ? nullptr : &m_LinkStates[size_t(index)];
}

void CrowdManager::SetAgentOffMeshLink(CrowdHandle handle, PolygonRef link)
{
    // Writes the link field alone; the agent's state and the set of links in use are not changed
    // here.
    if (LinkTraversalState* state = GetAgentLinkState(handle))
        state->link = link;
}

void CrowdManager::UpdateAgentParams(CrowdHandle handle, const CrowdAgentParams& params)
{
    if (CrowdAgentRecord* agent = GetAgent(handle))
        agent->params = params;
}

void CrowdManager::UpdateAgentFilter(CrowdHandle handle, int areaMask, int agentTypeId)
{
    const int index = AgentIndex(handle);
    if (index < 0)
        return;
    CrowdAgentRecord& agent = m_Agents[size_t(index)];
    QueryFilter& filter = m_Filters[size_t(index)];
    // For the same agent type the agent can stay where it is, and only the plan may be out of
    // date. Clearing the corridor's stamp marks the path as planned against an unknown mesh state,
    // so that it is checked again.
    if (filter.agentTypeId == agentTypeId)
    {
        if (filter.includeMask == uint32_t(areaMask))
            return;
        filter.includeMask = uint32_t(areaMask);
        if (agent.cornerCount > 0 || agent.pathCorridor.GetPathCount() > 1 ||
            (agent.pathCorridor.GetFlags() & AgentCorridor::kPathPartial) != 0)
            agent.pathCorridor.ClearMeshStamp();
        // A search still in progress for this agent began with the old mask, so its stamp is
        // cleared as well. The id comparison makes sure that the request is the current one.
        if (agent.requestState == kCrowdRequestSearching && m_PathRequest.GetRequestId() == m_CurrentRequestId &&
            NavMeshStatusInProgress(m_PathRequest.GetStatus()))
            m_PathRequest.ClearMeshStamp();
        return;
    }
    filter.agentTypeId = agentTypeId;
    filter.includeMask = uint32_t(areaMask);
    // Another agent type means other polygons, so the agent is placed anew from its current
    // position. When none is found, the corridor is reset with polygon 0. The path is marked
    // invalid and the agent goes idle.
    PolygonRef polygon = 0;
    Vector3f nearest = agent.position;
    if (m_MainQuery != nullptr)
        m_MainQuery->FindNearestPoly(agent.position, NearestExtents(agent.params.radius), filter, &polygon, &nearest);
    agent.pathCorridor.Reset(polygon, nearest);
    agent.pathCorridor.SetFlag(AgentCorridor::kPathValid, false);
    agent.state = kCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
}

void CrowdManager::SetAgentAreaCosts(CrowdHandle handle, const float* costs, int count)
{
    const int index = AgentIndex(handle);
    if (index < 0 || count <= 0 || costs == nullptr)
        return;
    // Costs beyond kNavMeshAreaCount are ignored, and a shorter array leaves the remaining areas
    // as they were.
    std::copy(costs, costs + std::min(count, int(kNavMeshAreaCount)), m_Filters[size_t(index)].areaCosts);
}

// Returns false for a stale handle, a missing main query or a target with no polygon near it. In
// the last case the requested target and the has-destination flag are still set, while
// destinationRef becomes 0. An agent on a link keeps that state, so that its traversal can finish.
bool CrowdManager::SetDestination(CrowdHandle handle, const Vector3f& target)
{
    const int index = AgentIndex(handle);
    if (index < 0 || m_MainQuery == nullptr)
        return false;
    CrowdAgentRecord& agent = m_Agents[size_t(index)];
    agent.requestedTarget = target;
    agent.flags |= kCrowdAgentHasDestination;
    PolygonRef polygon = 0;
    Vector3f projected = target;
    m_MainQuery->FindNearestPoly(target, NearestExtents(agent.params.radius), m_Filters[size_t(index)], &polygon,
                                 &projected);
    if (polygon == 0)
    {
        agent.destinationRef = 0;
        return false;
    }
    if (agent.state != kCrowdAgentOnLink)
        agent.state = kCrowdAgentMoving;

    if (agent.requestState == kCrowdRequestSearching)
    {
        if (polygon == agent.destinationRef)
            return true;
        // The running search leads to the wrong polygon, so it is dropped and the agent joins the
        // queue again at its end. Removing entry 0 relies on the searching agent being at the head
        // of the queue.
        CancelRequest();
        RemoveQueueEntry(0);
    }
    else if (agent.requestState == kCrowdRequestQueued)
    {
        // The search has not begun, so exchanging the target is enough and the agent keeps its
        // place in the queue.
        agent.destinationRef = polygon;
        agent.projectedTarget = projected;
        return true;
    }
    else
    {
        // When the corridor already ends in the target's polygon and was planned against the mesh
        // as it is now, moving its end point replaces a whole search. A stamp of 0 means unknown
        // and rules this out.
        const NavMesh* mesh = m_MainQuery->GetMesh();
        const uint32_t stamp = agent.pathCorridor.GetMeshStamp();
        if (agent.pathCorridor.GetLastPolygon() == polygon && stamp != 0 && mesh != nullptr &&
            stamp == mesh->GetChangeStamp())
        {
            agent.pathCorridor.MoveTarget(projected);
            agent.remainingDistance = -1.0f;
            return true;
        }
    }
    m_RequestQueue[size_t(m_RequestQueueCount++)] = index;
    agent.destinationRef = polygon;
    agent.requestState = kCrowdRequestQueued;
    agent.flags |= kCrowdAgentRequestPending;
    agent.projectedTarget = projected;
    // Must come after destinationRef and projectedTarget are set, as the quick search reads both.
    SetQuickPath(index);
    return true;
}

// Runs a few steps on the main query, not on m_PathRequest, so a sliced search under way for
// another agent is not disturbed. Each step runs only if the one before it succeeded, and any
// failure ends in the fallback below.
void CrowdManager::SetQuickPath(int index)
{
    CrowdAgentRecord& agent = m_Agents[size_t(index)];
    AgentCorridor& corridor = agent.pathCorridor;
    const PolygonRef first = corridor.GetFirstPolygon();
    if (first == 0)
        return;
    const Vector3f start = corridor.GetPosition();
    PolygonRef path[kQuickPathMaxPolygons];
    int count = 0;
    NavMeshStatus status = m_MainQuery->BeginPathSearch(first, agent.destinationRef, start, agent.projectedTarget,
                                                        &m_Filters[size_t(index)]);
    if (!NavMeshStatusFailed(status))
        status = m_MainQuery->StepPathSearch(kQuickPathIterations, nullptr);
    if (!NavMeshStatusFailed(status))
        status = m_MainQuery->FinishPathSearch(&count);
    if (!NavMeshStatusFailed(status))
        status = m_MainQuery->GetPath(path, &count, kQuickPathMaxPolygons);
    // Chooses the end point: the projected target if the path reached the destination polygon,
    // otherwise the point nearest to it on the last polygon found. A path that does not start in
    // the agent's own polygon is discarded.
    Vector3f end = start;
    if (NavMeshStatusFailed(status) || count <= 0 || path[0] != first)
        count = 0;
    else if (path[count - 1] == agent.destinationRef)
        end = agent.projectedTarget;
    else if (NavMeshStatusFailed(m_MainQuery->NearestPointOnPoly(path[count - 1], agent.projectedTarget, &end)))
        count = 0;
    // The fallback is a path of one polygon that ends where the agent stands, so the corridor
    // stays valid without leading anywhere.
    if (count == 0)
    {
        path[0] = first;
        count = 1;
        end = start;
    }
    // Only a stand-in until the full search delivers; marked partial and unstamped so that nothing
    // takes it for the plan.
    corridor.SetPath(end, *m_MainQuery, path, count, true);
    // The 0 also keeps SetDestination from taking this path as current and merely moving its
    // target.
    corridor.SetMeshStamp(0);
}

void CrowdManager::ResetPath(CrowdHandle handle)
{
    const int index = AgentIndex(handle);
    if (index < 0)
        return;
    CrowdAgentRecord& agent = m_Agents[size_t(index)];
    // Comes before the rest because ending a traversal sets the state to moving, which must give
    // way to idle below.
    if (m_LinkStates[size_t(index)].link != 0)
        EndLinkTraversal(index);
    agent.cornerCount = 0;
    agent.flags &= uint8_t(~kCrowdAgentRequestPending);
    agent.pathCorridor.Reset(agent.pathCorridor.GetFirstPolygon(), agent.position);
    agent.state = kCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity = Vector3f(0, 0, 0);
    agent.flags &= uint8_t(~(kCrowdAgentStopped | kCrowdAgentHasDestination | kCrowdAgentRequestAgain));
    agent.destinationRef = 0;
    agent.requestedTarget = agent.position;
}

void CrowdManager::MoveAgentPosition(CrowdHandle handle, int queryIndex, const Vector3f& position)
{
    const int index = AgentIndex(handle);
    if (index < 0)
        return;
    CrowdAgentRecord& agent = m_Agents[size_t(index)];
    agent.remainingDistance = -1.0f;
    // On a link the agent is not on the corridor's polygons, so the position is taken as given,
    // without following the mesh or correcting the height.
    if (m_LinkStates[size_t(index)].link != 0)
    {
        agent.position = position;
        return;
    }
    // The index is clamped to the query array, so 20 uses query 15. Callers running at the same
    // time need different indices.
    NavMeshQuery* query = m_JobQueries[std::clamp(queryIndex, 0, kMaxSlices - 1)];
    if (query == nullptr)
        return;
    agent.pathCorridor.FollowPosition(position, *query, m_Filters[size_t(index)]);
    // The corridor may stop short of the requested point, so the agent takes the position that the
    // corridor reached, and only then the height.
    agent.position = agent.pathCorridor.GetPosition();
    CorrectHeight(agent.position);
    // An idle agent has no path to keep, so its corridor starts afresh in the polygon it has been
    // moved to.
    if (agent.state == kCrowdAgentIdle)
    {
        agent.pathCorridor.Reset(agent.pathCorridor.GetFirstPolygon(), agent.position);
        agent.cornerCount = 0;
    }
}

void CrowdManager::SetStopped(CrowdHandle handle, bool stopped)
{
    if (CrowdAgentRecord* agent = GetAgent(handle))
        agent->flags = stopped ? uint8_t(agent->flags | kCrowdAgentStopped)
                               : uint8_t(agent->flags & ~kCrowdAgentStopped);
}

// A corridor of one polygon with no corners does not count as a path, since that is also what an
// agent without a destination has.
bool CrowdManager::HasPath(CrowdHandle handle) const
{
    const int index = AgentIndex(handle);
    if (index < 0)
        return false;
    const CrowdAgentRecord& agent = m_Agents[size_t(index)];
    return agent.cornerCount > 0 || agent.pathCorridor.GetPathCount() > 1 || m_LinkStates[size_t(index)].link != 0;
}

float CrowdManager::GetRemainingDistance(CrowdHandle handle) const
{
    const CrowdAgentRecord* agent = GetAgent(handle);
    if (agent == nullptr)
        return 0.0f;
    if (agent->remainingDistance >= 0.0f)
        return agent->remainingDistance;
    // The corridor's corners do not describe an agent in mid-link, so the distance is reported as
    // infinite.
    if (m_LinkStates[size_t(AgentIndex(handle))].link != 0)
        return INFINITY;
    if (m_MainQuery == nullptr)
        return INFINITY;
    // Not known since the agent was moved or given a path: the corners as they are now, with the
    // main query; a path that cannot be followed to its end has no finite distance.
    Vector3f points[kCrowdMaxCorners];
    uint8_t marks[kCrowdMaxCorners];
    PolygonRef refs[kCrowdMaxCorners];
    int count = 0;
    const NavMeshStatus status =
        agent->pathCorridor.ComputeCorners(points, marks, refs, &count, kCrowdMaxCorners, *m_MainQuery);
    if (NavMeshStatusFailed(status) || NavMeshStatusDetail(status, kNavMeshPartialResult))
        return INFINITY;
    return agent->pathCorridor.PathLength(agent->position, count, marks, points);
}

Vector3f CrowdManager::GetDestination(CrowdHandle handle) const
{
    const CrowdAgentRecord* agent = GetAgent(handle);
    if (agent == nullptr)
        return Vector3f(0, 0, 0);
    // Until the request is done the corridor may hold only the quick path, whose end can lie short
    // of the destination, so the projected target is returned.
    if ((agent->flags & kCrowdAgentRequestPending) != 0)
        return agent->projectedTarget;
    return agent->pathCorridor.GetTarget();
}

Vector3f CrowdManager::GetAgentUpAxis(CrowdHandle handle) const
{
    const int index = AgentIndex(handle);
    if (index < 0 || m_MainQuery == nullptr)
        return Vector3f(0, 1, 0);
    const PolygonRef link = m_LinkStates[size_t(index)].link;
    // During a traversal the link itself determines the up axis, otherwise the first polygon of
    // the corridor does. Every failure falls back to the Y axis.
    const PolygonRef polygon = link != 0 ? link : m_Agents[size_t(index)].pathCorridor.GetFirstPolygon();
    Vector3f up(0, 1, 0);
    if (NavMeshStatusFailed(m_MainQuery->GetUpAxis(polygon, &up)))
        return Vector3f(0, 1, 0);
    return up;
}

// Obstacles.

CrowdHandle CrowdManager::AddObstacle()
{
    if (m_ObstacleFreeHead >= m_ObstacleCapacity)
        GrowObstacles(std::max(1, m_ObstacleCapacity * 2));
    const int index = m_ObstacleFreeHead;
    CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    m_ObstacleFreeHead = obstacle.nextFree;
    // Version and free-list link are read before the record is overwritten. Losing the version
    // would let handles to the slot's former obstacle match again.
    const int version = obstacle.version;
    obstacle = CrowdObstacle();
    obstacle.axisX = obstacle.axisY = obstacle.axisZ = Vector3f(0, 0, 0);
    obstacle.version = version;
    obstacle.shape = kCrowdObstacleCapsule;
    return MakeCrowdHandle(kCrowdHandleObstacle, uint32_t(index), uint32_t(version & 0xFFFF));
}

void CrowdManager::RemoveObstacle(CrowdHandle handle)
{
    const int index = ObstacleIndex(handle);
    if (index < 0)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    obstacle.shape = kCrowdObstacleFree;
    // Kept within 16 bits to match the handle: 65535 becomes 0 and is then raised to 1.
    obstacle.version = (obstacle.version + 1) & 0xFFFF;
    if (obstacle.version == 0)
        obstacle.version = 1;
    obstacle.nextFree = m_ObstacleFreeHead;
    m_ObstacleFreeHead = index;
}

void CrowdManager::SetObstacleMotion(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity)
{
    const int index = ObstacleIndex(handle);
    if (index < 0)
        return;
    // Moving leaves the extents alone, as they depend only on size and axes.
    m_Obstacles[size_t(index)].position = position;
    m_Obstacles[size_t(index)].velocity = velocity;
}

// The part common to both shapes. It does not update the extents, so each caller must compute them
// for its shape; null tells it that the handle was stale.
CrowdObstacle* CrowdManager::SetObstacleShape(CrowdHandle handle, int shape, const Vector3f& size,
                                              const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ)
{
    const int index = ObstacleIndex(handle);
    if (index < 0)
        return nullptr;
    CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    obstacle.shape = shape;
    obstacle.size = size;
    obstacle.axisX = axisX;
    obstacle.axisY = axisY;
    obstacle.axisZ = axisZ;
    return &obstacle;
}

void CrowdManager::SetObstacleCapsule(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX,
                                      const Vector3f& axisY, const Vector3f& axisZ)
{
    if (CrowdObstacle* obstacle = SetObstacleShape(handle, kCrowdObstacleCapsule, size, axisX, axisY, axisZ))
        obstacle->extents = ObstacleShape::CapsuleExtents(size, axisY);
}

void CrowdManager::SetObstacleBox(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX,
                                  const Vector3f& axisY, const Vector3f& axisZ)
{
    if (CrowdObstacle* obstacle = SetObstacleShape(handle, kCrowdObstacleBox, size, axisX, axisY, axisZ))
        obstacle->extents = ObstacleShape::BoxExtents(size, axisX, axisY, axisZ);
}

const CrowdObstacle* CrowdManager::GetObstacle(CrowdHandle handle) const
{
    const int index = ObstacleIndex(handle);
    return index < 0 ? nullptr : &m_Obstacles[size_t(index)];
}

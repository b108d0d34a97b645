#pragma once
// Every navigation agent and moving avoidance obstacle of the running game: agents are kept on
// the navigation mesh, get their paths through one queued sliced search, steer along their
// corridors, avoid each other and the obstacles, are pushed apart and carried over off-mesh
// links. Agents and obstacles live in slots addressed by versioned handles; a stale handle makes
// an operation do nothing. One update runs its phases in order, the per-agent ones spread over
// the job system in slices.
#include <cstdint>
#include <set>
#include <vector>
#include "Modules/AI/Crowd/AvoidanceQualityParams.h"
#include "Modules/AI/Crowd/CrowdTypes.h"
#include "Modules/AI/Crowd/NeighbourHashGrid.h"
#include "Modules/AI/Crowd/PathRequest.h"
#include "Modules/AI/NavMesh/QueryFilter.h"

class HeightMeshQuery;
class NavMesh;
class NavMeshQuery;
struct CrowdUpdateJobData;

class CrowdManager
{
public:
    static constexpr int kMaxSlices = 16;
    static constexpr int kQualityCount = 5;

    CrowdManager();
    ~CrowdManager();
    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    bool Init(int capacity);
    // Queries on the mesh; agents placed and moved take the height mesh query's heights where it
    // has some (it may be null).
    bool InitQueries(const NavMesh* mesh, const HeightMeshQuery* heightQuery, int maxNodes);
    // Before the mesh goes away: every agent leaves (its handle goes stale) and the queries are
    // freed, so that nothing points into the mesh; obstacles and the avoidance table stay.
    void DetachFromMesh();
    void Cleanup();
    void SetAvoidanceQuality(int index, const AvoidanceQualityParams& params);
    const AvoidanceQualityParams& GetAvoidanceQuality(int index) const;

    void SetPredictionTime(float seconds) { m_PredictionTime = seconds; }
    float GetPredictionTime() const { return m_PredictionTime; }
    void SetPathIterationsPerUpdate(int iterations) { m_PathIterationsPerUpdate = iterations; }

    // Agents.
    CrowdHandle AddAgent(const Vector3f& position, int areaMask, int agentTypeId, const CrowdAgentParams& params);
    void RemoveAgent(CrowdHandle handle);
    CrowdAgentRecord* GetAgent(CrowdHandle handle);
    const CrowdAgentRecord* GetAgent(CrowdHandle handle) const;
    LinkTraversalState* GetAgentLinkState(CrowdHandle handle);
    void SetAgentOffMeshLink(CrowdHandle handle, PolygonRef link);
    void UpdateAgentParams(CrowdHandle handle, const CrowdAgentParams& params);
    void UpdateAgentFilter(CrowdHandle handle, int areaMask, int agentTypeId);
    void SetAgentAreaCosts(CrowdHandle handle, const float* costs, int count);
    bool SetDestination(CrowdHandle handle, const Vector3f& target);
    void ResetPath(CrowdHandle handle);
    void MoveAgentPosition(CrowdHandle handle, int queryIndex, const Vector3f& position);
    void SetStopped(CrowdHandle handle, bool stopped);
    bool HasPath(CrowdHandle handle) const;
    float GetRemainingDistance(CrowdHandle handle) const;
    Vector3f GetDestination(CrowdHandle handle) const;
    Vector3f GetAgentUpAxis(CrowdHandle handle) const;
    int GetAgentCapacity() const { return m_AgentCapacity; }

    // When set, every completed path request also keeps its search tree, one record per agent.
    void SetRecordQueryInfo(bool record) { m_RecordQueryInfo = record; }
    const std::vector<PathQueryInfo::Holder>& GetPathQueryInfos() const { return m_QueryInfos; }

    // Obstacles.
    CrowdHandle AddObstacle();
    void RemoveObstacle(CrowdHandle handle);
    void SetObstacleMotion(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity);
    void SetObstacleCapsule(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY,
                            const Vector3f& axisZ);
    void SetObstacleBox(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY,
                        const Vector3f& axisZ);
    const CrowdObstacle* GetObstacle(CrowdHandle handle) const;

    void Update(float deltaTime);

    // The number of slices an update of activeCount agents is spread over with that many workers.
    static int SliceCount(int workerCount, int activeCount);

private:
    friend struct CrowdUpdate;

    bool GrowAgents(int capacity);
    bool GrowObstacles(int capacity);
    void RebuildGrid();
    void InitAgentSlot(int index);
    int AgentIndex(CrowdHandle handle) const;
    int ObstacleIndex(CrowdHandle handle) const;
    CrowdObstacle* SetObstacleShape(CrowdHandle handle, int shape, const Vector3f& size, const Vector3f& axisX,
                                    const Vector3f& axisY, const Vector3f& axisZ);
    CrowdHandle AgentHandle(int index) const;
    QueryFilter MakeFilter(int areaMask, int agentTypeId) const;
    Vector3f NearestExtents(float radius) const;
    void EndLinkTraversal(int index);
    void FreeQueries();
    void CorrectHeight(Vector3f& position) const;
    void CancelRequest();
    PathQueryInfo::Holder* FindQueryInfo(CrowdHandle handle);
    void RemoveQueueEntry(int position);
    // Sets the corridor of an agent whose request was just queued to a short path toward its
    // destination, so that it walks on until the full search is done; the search then starts at
    // that path's end and its result is joined on.
    void SetQuickPath(int index);

    void ProcessPathRequests();
    void ShortcutOnePath(float deltaTime);
    void PrepareGrid();
    void ResolveCollisions();
    void UpdateOffMeshLinks(float deltaTime);
    void RunPhase(CrowdUpdateJobData& data, void (*phase)(CrowdUpdateJobData&, int));

    NavMeshQuery* m_JobQueries[kMaxSlices] = {};
    int m_AgentCapacity = 0;
    int m_AgentFreeHead = 0;
    int m_ActiveAgentCount = 0;
    int m_ObstacleCapacity = 0;
    int m_ObstacleFreeHead = 0;
    int m_ActiveObstacleCount = 0;
    QueryFilter m_DefaultFilter;
    std::vector<CrowdAgentRecord> m_Agents;
    std::vector<LinkTraversalState> m_LinkStates;
    std::vector<QueryFilter> m_Filters;
    std::vector<PolygonRef> m_PathBuffer;
    std::vector<CrowdObstacle> m_Obstacles;
    std::vector<int> m_RequestQueue;
    std::vector<int> m_ActiveAgents;
    std::vector<int> m_ActiveObstacles;
    // What phases that read other agents see: positions and velocities as they were before the
    // phase, so that no slice reads what another slice writes.
    std::vector<Vector3f> m_SnapshotPositions;
    std::vector<Vector3f> m_SnapshotVelocities;
    std::vector<PathQueryInfo::Holder> m_QueryInfos;
    PathRequest m_PathRequest;
    AvoidanceQualityParams m_Quality[kQualityCount];
    NeighbourHashGrid m_Grid;
    std::set<PolygonRef> m_LinksInUse;
    bool m_RecordQueryInfo = false;
    float m_PredictionTime = 2.0f;
    int m_PathIterationsPerUpdate = 100;
    uint32_t m_CurrentRequestId = 0;
    int m_RequestQueueCount = 0;
    NavMeshQuery* m_MainQuery = nullptr;
    const HeightMeshQuery* m_HeightQuery = nullptr;
};

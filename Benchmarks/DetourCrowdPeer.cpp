/*
 * Builds a Detour crowd over a mesh made from the given tile blocks, then steps it and reads
 * agents back by their start index. The constructor does all setup in order (mesh, crowd,
 * avoidance, agents, planning), and only a full run sets m_Valid, so check IsValid before calling
 * Update, Position or SetTarget. The agents list, which turns a start index into the crowd's own
 * index, is shared by these steps.
 */
#include "Benchmarks/DetourCrowdPeer.h"
#if TEVRA_HAVE_DETOUR
#include <recastnavigation/DetourCrowd.h>
#include <algorithm>
#include <cstring>
#include "Benchmarks/DetourPeer.h"

struct DetourCrowdPeer::Detour
{
    dtNavMesh* mesh = nullptr;
    dtCrowd* crowd = nullptr;
    std::vector<int> agents;
};

DetourCrowdPeer::DetourCrowdPeer(const std::vector<std::vector<uint8_t>>& tiles, float tileSide,
                                 const std::vector<Vector3f>& starts, const std::vector<Vector3f>& targets, float radius,
                                 float height, float acceleration, float speed)
    : m_Detour(new Detour)
{
    // MakeMesh gives null when a tile is refused; the early return below then leaves m_Valid
    // false.
    m_Detour->mesh = DetourPeer::MakeMesh(tiles, tileSide);
    m_Detour->crowd = dtAllocCrowd();
    dtCrowd& crowd = *m_Detour->crowd;
    if (m_Detour->mesh == nullptr || !crowd.init(std::max(int(starts.size()), 1), radius, m_Detour->mesh))
        return;
    // The engine's best avoidance quality: 7 divisions, 3 rings, depth 3.
    dtObstacleAvoidanceParams avoidance = *crowd.getObstacleAvoidanceParams(3);
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 3;
    avoidance.adaptiveDepth = 3;
    crowd.setObstacleAvoidanceParams(3, &avoidance);
    dtCrowdAgentParams params;
    // Zeroing also selects query filter 0, the filter SetTarget uses to look up polygons.
    std::memset(&params, 0, sizeof(params));
    params.radius = radius;
    params.height = height;
    params.maxAcceleration = acceleration;
    params.maxSpeed = speed;
    params.collisionQueryRange = radius * 12.0f;
    params.pathOptimizationRange = radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.obstacleAvoidanceType = 3;
    for (size_t i = 0; i < starts.size(); ++i)
    {
        const int index = crowd.addAgent(&starts[i].x, &params);
        if (index < 0)
            return;
        // The index must be stored before SetTarget, which reads agents[i]. targets needs an entry
        // for each start.
        m_Detour->agents.push_back(index);
        SetTarget(i, targets[i]);
    }
    // dtCrowd plans a bounded amount per update: let it plan every path before timing.
    for (int i = 0; i < 100; ++i)
        crowd.update(1e-4f, nullptr);
    m_Valid = true;
}

DetourCrowdPeer::~DetourCrowdPeer()
{
    // The crowd goes first because its queries point into the mesh. Both free functions accept
    // null, so a half-built peer can be destroyed too.
    dtFreeCrowd(m_Detour->crowd);
    dtFreeNavMesh(m_Detour->mesh);
    delete m_Detour;
}

void DetourCrowdPeer::Update(float dt)
{
    m_Detour->crowd->update(dt, nullptr);
}

bool DetourCrowdPeer::Position(size_t agent, Vector3f& out) const
{
    const dtCrowdAgent* a = m_Detour->crowd->getAgent(m_Detour->agents[agent]);
    // On false, out keeps its old value.
    if (a == nullptr || !a->active)
        return false;
    out = Vector3f(a->npos[0], a->npos[1], a->npos[2]);
    return true;
}

void DetourCrowdPeer::SetTarget(size_t agent, const Vector3f& target)
{
    dtCrowd& crowd = *m_Detour->crowd;
    // ref stays 0 when no polygon lies within the query extents; Detour refuses a request with a
    // zero reference, and the agent keeps its former target.
    dtPolyRef ref = 0;
    float nearest[3];
    crowd.getNavMeshQuery()->findNearestPoly(&target.x, crowd.getQueryHalfExtents(), crowd.getFilter(0), &ref, nearest);
    crowd.requestMoveTarget(m_Detour->agents[agent], ref, nearest);
}
#endif

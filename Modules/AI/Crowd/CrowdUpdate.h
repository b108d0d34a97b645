#pragma once
// The per-agent phases of the crowd update, each run over one slice of the active agents on a
// job worker (or the waiting main thread): path checks and repair, neighbour and wall
// collection, steering, velocity planning and integration, corridor moves and the resulting
// velocities. A slice writes only its own agents and uses only its own query.
#include "Modules/AI/Crowd/CrowdManager.h"

struct CrowdJobSlice
{
    const int* agents = nullptr; // into the active agent list
    int count = 0;
};

struct CrowdUpdateJobData
{
    CrowdJobSlice slices[CrowdManager::kMaxSlices];
    int sliceCount = 0;
    CrowdManager* crowd = nullptr;
    float deltaTime = 0.0f;
    void (*phase)(CrowdUpdateJobData&, int) = nullptr;
};

struct CrowdUpdate
{
    static void CheckPaths(CrowdUpdateJobData& data, int slice);
    static void CollectNeighbours(CrowdUpdateJobData& data, int slice);
    static void Steer(CrowdUpdateJobData& data, int slice);
    static void PlanVelocities(CrowdUpdateJobData& data, int slice);
    static void MoveCorridors(CrowdUpdateJobData& data, int slice);
    static void ComputeVelocities(CrowdUpdateJobData& data, int slice);

    static void CollectNeighbourObstacles(CrowdManager& crowd, int index);
    // Mends the corridor when polygons on its first stretch became unusable; false when the
    // agent is lost, with the polygon and point where it should start again.
    static bool Repair(CrowdManager& crowd, int index, NavMeshQuery& query, PolygonRef& outPolygon,
                       Vector3f& outPoint);
    static void ShortcutBySearch(AgentCorridor& corridor, NavMeshQuery& query, const QueryFilter& filter);
    static Quaternionf SurfaceRotation(const CrowdManager& crowd, PolygonRef polygon);
};

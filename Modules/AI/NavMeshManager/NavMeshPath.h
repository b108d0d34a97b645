#pragma once
// The results of the queries that need no agent: the nearest point of the mesh to a position,
// and a polygon path between two positions with where it starts and ends.
#include <cstdint>
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

struct NavMeshHit
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    int32_t mask = 0; // the polygon's flags
    int32_t hit = 0;
};

enum NavMeshPathStatus : int32_t
{
    kPathComplete = 0,
    kPathPartial = 1,
    kPathInvalid = 2,
};

struct NavMeshPath
{
    uint32_t stamp = 0; // the mesh's change stamp when the path was computed
    int32_t status = kPathInvalid;
    dynamic_array<PolygonRef> polygons{kMemDynamicArray};
    Vector3f source{0.0f, 0.0f, 0.0f}; // on the mesh
    Vector3f target{0.0f, 0.0f, 0.0f}; // on the mesh; for a partial path the reachable point nearest the goal
};

#pragma once
// The records of the crowd: handles of agents and obstacles, the parameters an agent hands in,
// the per-agent simulation record, the off-mesh link traversal state and moving obstacles.
#include <cstdint>
#include "Modules/AI/Crowd/AgentCorridor.h"
#include "Modules/AI/Crowd/WallSegmentCache.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"

// Bits 0-3 kind (1 agent, 2 obstacle), bits 4-35 slot index, bits 36-63 the slot's version.
// 0 is never a valid handle.
typedef uint64_t CrowdHandle;

enum CrowdHandleKind : uint32_t
{
    kCrowdHandleAgent = 1,
    kCrowdHandleObstacle = 2,
};

inline CrowdHandle MakeCrowdHandle(uint32_t kind, uint32_t index, uint32_t version)
{
    return (uint64_t(version) << 36) | (uint64_t(index) << 4) | uint64_t(kind & 0xF);
}
inline uint32_t CrowdHandleKindOf(CrowdHandle handle)
{
    return uint32_t(handle & 0xF);
}
inline uint64_t CrowdHandleIndex(CrowdHandle handle)
{
    return (handle >> 4) & 0xFFFFFFFFull;
}
inline uint16_t CrowdHandleVersion(CrowdHandle handle)
{
    return uint16_t((handle >> 36) & 0xFFFF);
}

struct CrowdAgentParams
{
    enum UpdateFlags : uint8_t
    {
        kAvoidance = 1 << 0,
        kAutoTraverseLinks = 1 << 1,
        kAutoBraking = 1 << 2,
        kAutoRepath = 1 << 3,
    };

    float radius = 0.5f;
    float height = 2.0f;
    float acceleration = 8.0f; // maximum change of velocity per second
    float speed = 3.5f;        // maximum speed
    float stoppingDistance = 0.0f;
    uint8_t priority = 49; // larger is more important
    uint8_t updateFlags = kAvoidance | kAutoTraverseLinks | kAutoBraking | kAutoRepath;
    uint8_t quality = 4; // index into the crowd's avoidance quality table
};

struct CrowdNeighbour
{
    CrowdHandle handle;
    float timeEstimate;
};

constexpr int kCrowdMaxNeighbours = 8;
constexpr int kCrowdMaxCorners = 4;

enum CrowdAgentState : uint8_t
{
    kCrowdAgentIdle = 0,
    kCrowdAgentMoving = 1,
    kCrowdAgentOnLink = 2,
    kCrowdAgentWaitingAtLink = 3,
};

enum CrowdRequestState : uint8_t
{
    kCrowdRequestNone = 0,
    kCrowdRequestQueued = 1,
    kCrowdRequestSearching = 2,
};

enum CrowdAgentFlags : uint8_t
{
    kCrowdAgentActive = 1 << 0,
    kCrowdAgentBraking = 1 << 1,
    kCrowdAgentRequestPending = 1 << 2,
    kCrowdAgentStopped = 1 << 3,
    kCrowdAgentHasDestination = 1 << 4,
    kCrowdAgentRequestAgain = 1 << 5,
    kCrowdAgentKeptFlags = 0xC0,
};

struct CrowdAgentRecord
{
    AgentCorridor pathCorridor;
    WallSegmentCache walls;
    CrowdAgentParams params;
    CrowdNeighbour neighbours[kCrowdMaxNeighbours];
    int neighbourCount = 0; // the next free slot while the slot is free
    PolygonRef cornerRefs[kCrowdMaxCorners];
    Vector3f cornerPoints[kCrowdMaxCorners];
    uint8_t cornerMarks[kCrowdMaxCorners];
    int cornerCount = 0;
    Vector3f position{0, 0, 0};
    Vector3f displacement{0, 0, 0};
    Vector3f desiredVelocity{0, 0, 0};
    Vector3f velocity{0, 0, 0};
    Vector3f newVelocity{0, 0, 0};
    // The position at the start of integration; after the update, the position change per second.
    Vector3f actualVelocity{0, 0, 0};
    float remainingDistance = -1.0f; // -1 unknown, infinity while on a link
    float topologyTimer = 0.0f;
    float steerSpeed = 0.0f;
    Vector3f requestedTarget{0, 0, 0};
    Vector3f projectedTarget{0, 0, 0};
    PolygonRef destinationRef = 0;
    uint8_t requestState = kCrowdRequestNone;
    uint8_t state = kCrowdAgentIdle;
    uint8_t flags = 0;
    uint16_t version = 1;
};

struct LinkTraversalState
{
    Vector3f startPosition{0, 0, 0};
    Vector3f linkStart{0, 0, 0};
    Vector3f linkEnd{0, 0, 0};
    PolygonRef link = 0;
    float travelled = 0.0f;
    float length = 0.0f;
};

enum CrowdObstacleShape : int
{
    kCrowdObstacleFree = 0,
    kCrowdObstacleCapsule = 1,
    kCrowdObstacleBox = 2,
};

struct CrowdObstacle
{
    Vector3f position{0, 0, 0};
    Vector3f velocity{0, 0, 0};
    Vector3f size{0, 0, 0}; // box half extents; capsule radius in x and z, half height in y
    Vector3f extents{0, 0, 0};
    Vector3f axisX{1, 0, 0};
    Vector3f axisY{0, 1, 0};
    Vector3f axisZ{0, 0, 1};
    int shape = kCrowdObstacleFree;
    int nextFree = 0;
    int version = 1;
};

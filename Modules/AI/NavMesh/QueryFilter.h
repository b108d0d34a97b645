#pragma once
// What a search may cross and what it costs: a cost multiplier per area, the polygon flags it
// accepts and the agent type whose surfaces polygon searches look at (-1: any).
#include <cstdint>
#include "Modules/AI/NavMesh/NavMeshTypes.h"

struct QueryFilter
{
    QueryFilter()
    {
        for (float& cost : areaCosts)
            cost = 1.0f;
    }
    bool Passes(uint32_t polygonFlags) const { return (polygonFlags & includeMask) != 0; }

    float areaCosts[kNavMeshAreaCount];
    uint32_t includeMask = 0xFFFFFFFFu;
    int32_t agentTypeId = -1;
};

#pragma once
// Broad-phase helpers of the kit's extensions.
#include <cstdint>
#include "Platform/PhysicsKit/PxMath.h"

namespace physx
{
struct PxBroadPhaseExt
{
    // Splits the world box into nbSubdiv x nbSubdiv regions over the two axes other than upAxis
    // (0 x, 1 y, 2 z), row by row; the regions span the whole box along the up axis. `regions`
    // holds nbSubdiv * nbSubdiv boxes. Returns how many were written (0 for nbSubdiv 0 or an
    // up axis above 2).
    static uint32_t createRegionsFromWorldBounds(PxBounds3* regions, const PxBounds3& globalBounds, uint32_t nbSubdiv,
                                                 uint32_t upAxis = 1);
};
} // namespace physx

#pragma once
// Queries of one shape at its actor's pose, outside any scene query.
#include <cstdint>
#include "Platform/PhysicsKit/PxMath.h"
#include "Platform/PhysicsKit/PxQuery.h"

namespace physx
{
class PxRigidActor;
class PxShape;

struct PxShapeExt
{
    // The shape's pose in the world: the actor's global pose composed with its local pose.
    static PxTransform getGlobalPose(const PxShape& shape, const PxRigidActor& actor);
    // The nearest hit of the ray within maxDist into rayHits[0] (at most one); the count.
    static uint32_t raycast(const PxShape& shape, const PxRigidActor& actor, const PxVec3& origin,
                            const PxVec3& unitDir, float maxDist, PxHitFlags hitFlags, uint32_t maxHits,
                            PxRaycastHit* rayHits);
    // The shape's world box at its actor's pose or at another world pose, its size scaled about
    // its centre by inflation.
    static PxBounds3 getWorldBounds(const PxShape& shape, const PxRigidActor& actor, float inflation = 1.01f);
    static PxBounds3 getWorldBounds(const PxShape& shape, const PxTransform& pose, float inflation = 1.01f);
};
} // namespace physx

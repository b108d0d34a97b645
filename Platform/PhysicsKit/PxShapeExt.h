#pragma once
// Queries of one shape at its actor's pose, outside any scene query.
#include <cstdint>
#include "Platform/PhysicsKit/PxMath.h"
#include "Platform/PhysicsKit/PxQuery.h"

namespace physx
{
class PxGeometry;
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
    // Sweeps a sphere (the only sweep volume) at spherePose along unitDir for maxDist against
    // the shape at its actor's pose; false without a hit, for other volumes, and for a shape
    // whose actor is in no scene. An initial overlap answers distance 0, or with eMTD the
    // negative penetration depth and the normal that pushes the sphere out.
    static bool sweep(const PxShape& shape, const PxRigidActor& actor, const PxVec3& unitDir, float maxDist,
                      const PxGeometry& sweepGeometry, const PxTransform& spherePose, PxSweepHit& sweepHit,
                      PxHitFlags hitFlags);
    // The shape's world box at its actor's pose or at another world pose, its size scaled about
    // its centre by inflation.
    static PxBounds3 getWorldBounds(const PxShape& shape, const PxRigidActor& actor, float inflation = 1.01f);
    static PxBounds3 getWorldBounds(const PxShape& shape, const PxTransform& pose, float inflation = 1.01f);
};
} // namespace physx

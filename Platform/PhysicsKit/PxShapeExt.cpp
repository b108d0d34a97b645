/*
 * Answers queries about a single shape by placing it in the world and handing the geometric work
 * to the kit's shape queries. The pose is composed from actor and shape at each call, so nothing
 * is cached between calls. Ray and sweep results are built in a local record, stamped with the
 * actor and shape, and copied out only on a hit, leaving the caller's record untouched on a miss.
 */
#include "Platform/PhysicsKit/PxShapeExt.h"
#include "Platform/PhysicsKit/BulletConversions.h"
#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Platform/PhysicsKit/ShapeQueries.h"

namespace physx
{
PxTransform PxShapeExt::getGlobalPose(const PxShape& shape, const PxRigidActor& actor)
{
    return kit::FromBullet(kit::ShapeWorldTransform(actor, shape));
}

uint32_t PxShapeExt::raycast(const PxShape& shape, const PxRigidActor& actor, const PxVec3& origin,
                             const PxVec3& unitDir, float maxDist, PxHitFlags hitFlags, uint32_t maxHits,
                             PxRaycastHit* rayHits)
{
    // With no room for a hit the ray is not cast at all, so rayHits may be null.
    if (maxHits == 0 || rayHits == nullptr)
        return 0;
    PxRaycastHit hit;
    if (!kit::RaycastShape(shape, kit::ShapeWorldTransform(actor, shape), origin, unitDir, maxDist, hitFlags, hit))
        return 0;
    // The kit query knows only geometry and pose, so the owners are filled in here; hit records
    // hold non-const pointers.
    hit.actor = const_cast<PxRigidActor*>(&actor);
    hit.shape = const_cast<PxShape*>(&shape);
    rayHits[0] = hit;
    return 1;
}

bool PxShapeExt::sweep(const PxShape& shape, const PxRigidActor& actor, const PxVec3& unitDir, float maxDist,
                       const PxGeometry& sweepGeometry, const PxTransform& spherePose, PxSweepHit& sweepHit,
                       PxHitFlags hitFlags)
{
    PxScene* scene = actor.getScene();
    // The scene lends the collision dispatcher the sweep needs, and the type check makes the
    // sphere cast below valid.
    if (scene == nullptr || sweepGeometry.getType() != PxGeometryType::eSPHERE)
        return false;
    const float radius = static_cast<const PxSphereGeometry&>(sweepGeometry).radius;
    PxSweepHit hit;
    if (!kit::SweepSphereShape(scene->getQueryDispatcher(), radius, spherePose.p, unitDir, maxDist, shape,
                               kit::ShapeWorldTransform(actor, shape), hitFlags, hit))
        return false;
    hit.actor = const_cast<PxRigidActor*>(&actor);
    hit.shape = const_cast<PxShape*>(&shape);
    sweepHit = hit;
    return true;
}

PxBounds3 PxShapeExt::getWorldBounds(const PxShape& shape, const PxRigidActor& actor, float inflation)
{
    PxBounds3 bounds;
    kit::ShapeWorldBounds(shape, kit::ShapeWorldTransform(actor, shape), inflation, bounds);
    return bounds;
}

PxBounds3 PxShapeExt::getWorldBounds(const PxShape& shape, const PxTransform& pose, float inflation)
{
    PxBounds3 bounds;
    // The given pose is already the shape's world pose; its local pose is not applied.
    kit::ShapeWorldBounds(shape, kit::ToBullet(pose), inflation, bounds);
    return bounds;
}
} // namespace physx

#pragma once
// Inside the kit: exact queries of one shape at its world pose, shared by the scene queries and
// the single-shape helpers. Not for the kit's users.
#include <LinearMath/btTransform.h>
#include "Platform/PhysicsKit/PxQuery.h"

class btCollisionDispatcher;
class btCollisionShape;
class btConvexShape;

namespace physx
{
class PxGeometry;
class PxRigidActor;
class PxShape;
} // namespace physx

namespace physx::kit
{
btTransform ShapeWorldTransform(const PxRigidActor& actor, const PxShape& shape);

// The nearest hit of the segment origin + unitDir * [0, distance] on the shape; its distance,
// position, normal (world space), face index (triangle meshes) and u, v. Triangle meshes are
// hit from their front side only unless eMESH_BOTH_SIDES is asked for.
bool RaycastShape(const PxShape& shape, const btTransform& world, const PxVec3& origin, const PxVec3& unitDir,
                  float distance, PxHitFlags flags, PxRaycastHit& hit);

// A sphere or box as a Bullet shape, by value; other kinds are not query volumes here.
class QueryVolume
{
public:
    explicit QueryVolume(const PxGeometry& geometry);
    ~QueryVolume();
    QueryVolume(const QueryVolume&) = delete;
    QueryVolume& operator=(const QueryVolume&) = delete;
    btConvexShape* get() const { return m_Shape; }

private:
    btConvexShape* m_Shape = nullptr;
};

// Whether the volume at its pose touches or overlaps the shape; the pair test runs on the
// dispatcher of the scene that asks (Bullet's memory belongs to the kit's foundation).
bool OverlapShape(btCollisionDispatcher& dispatcher, const QueryVolume& volume, const btTransform& pose,
                  const PxShape& shape, const btTransform& world);

// Sweeps the sphere of `radius` from origin along unitDir for `distance` against the shape. The
// first touch gives the distance travelled, the touching point on the shape and the shape's
// normal there (facing the sphere). A sphere that already overlaps the shape at its start answers
// distance 0 and the normal against the sweep, or with eMTD the negative penetration depth and
// the normal that pushes the sphere out; eASSUME_NO_INITIAL_OVERLAP skips that test.
bool SweepSphereShape(btCollisionDispatcher& dispatcher, float radius, const PxVec3& origin, const PxVec3& unitDir,
                      float distance, const PxShape& shape, const btTransform& world, PxHitFlags flags,
                      PxSweepHit& hit);

// The world box of the shape at its pose, grown by (inflation - 1) of its size.
void ShapeWorldBounds(const PxShape& shape, const btTransform& world, float inflation, PxBounds3& bounds);
} // namespace physx::kit

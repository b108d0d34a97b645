/*
 * Tests one shape at a given world pose against a ray, an overlap volume or a moving sphere, and
 * computes its world box. Rays meet boxes and spheres by exact formulas in the shape's own frame,
 * while other shapes go through Bullet. Overlaps, and the start of a sweep, run one of Bullet's
 * pair algorithms with a result object that records contacts instead of storing a manifold; a
 * sweep that starts clear then becomes a convex cast. Collision objects are temporaries on the
 * stack, so no query adds anything to a Bullet world.
 */
#include "Platform/PhysicsKit/ShapeQueries.h"
#include <algorithm>
#include <cmath>
#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include "Platform/PhysicsKit/BulletConversions.h"
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxShape.h"

namespace physx::kit
{
namespace
{
// Keeps the hit Bullet reported last, which is the nearest because Bullet reports a hit only when
// it lies closer than m_closestHitFraction.
struct NearestRayResult : btCollisionWorld::RayResultCallback
{
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // Lowering the fraction makes Bullet discard farther hits, and setting the object is what
        // makes hasHit answer true.
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = result.m_hitNormalLocal;
        normalIsWorld = normalInWorldSpace;
        // Convex shapes report no local shape info; all bits set then stands for no triangle.
        triangle = result.m_localShapeInfo != nullptr && result.m_localShapeInfo->m_triangleIndex >= 0
                       ? static_cast<uint32_t>(result.m_localShapeInfo->m_triangleIndex)
                       : 0xFFFFFFFFu;
        return result.m_hitFraction;
    }
    btVector3 normal;
    bool normalIsWorld = true;
    uint32_t triangle = 0xFFFFFFFFu;
};

// Turns contact reports into a yes or no. The base method is not called, since it would write to a
// manifold and these tests have none.
struct TouchResult : btManifoldResult
{
    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override
    {
        // A depth of exactly zero, surfaces just meeting, counts as touching; positive depths are
        // gaps.
        if (depth <= 0.0f)
            touching = true;
    }
    bool touching = false;
};

// The deepest contact a pair test finds (negative depth = overlap) and its normal on the shape.
struct DeepestContact : btManifoldResult
{
    DeepestContact(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
    void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override
    {
        // Pair algorithms may swap the two objects; the normal must point from the shape to the
        // sweep volume either way.
        const bool swapped = m_body0Wrap != nullptr && m_body0Wrap->getCollisionObject() != queryObject;
        // Because deepest starts at zero, only real penetration is recorded. With depths of 0,
        // -0.1 and -0.3 the last is kept, whereas a lone 0 leaves found false and the sweep goes
        // on to its cast.
        if (depth < deepest)
        {
            deepest = depth;
            normal = swapped ? -normalOnB : normalOnB;
            // When swapped, B is the sweep volume, so moving along the normal by the depth carries
            // the point over to the shape's surface.
            point = swapped ? pointOnB + normalOnB * depth : pointOnB;
            found = true;
        }
    }
    const btCollisionObject* queryObject = nullptr;
    btScalar deepest = 0.0f;
    btVector3 normal{0.0f, 0.0f, 0.0f};
    btVector3 point{0.0f, 0.0f, 0.0f};
    bool found = false;
};

// The barycentric coordinates of a point in a triangle (u towards the second corner, v the third).
void Barycentric(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c, float& u, float& v)
{
    const btVector3 e1 = b - a, e2 = c - a, d = p - a;
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
    const float dp1 = d.dot(e1), dp2 = d.dot(e2);
    const float det = d11 * d22 - d12 * d12;
    // A triangle with no area has no unique coordinates and would divide by zero; the negated test
    // also catches NaN.
    if (!(std::fabs(det) > 0.0f))
    {
        u = v = 0.0f;
        return;
    }
    // With corners (0,0,0), (2,0,0), (0,2,0) and the point (1,0.5,0), det is 16, u is 8/16 = 0.5
    // and v is 4/16 = 0.25, leaving 0.25 for the first corner.
    u = (d22 * dp1 - d12 * dp2) / det;
    v = (d11 * dp2 - d12 * dp1) / det;
}
// Bullet's general ray test against a convex shape stops once it is within a centimetre of the
// surface: a ray passing that close to a box's edge counts as a hit, and a ray meeting a face at
// a glancing angle is reported well before the face. Boxes and spheres are met exactly instead,
// in the shape's own frame. `enter` is the distance along the ray, `normal` the local normal.
// A ray starting inside (or on) the shape does not hit it.
bool RayBoxLocal(const btVector3& origin, const btVector3& direction, const PxVec3& halfExtents, float distance,
                 float& enter, btVector3& normal)
{
    // Each axis bounds the ray between two parallel faces. The ray is inside the box from the
    // latest entry to the earliest exit, if those overlap. For half extents of 1, an origin at x =
    // -3 and direction +x, the x axis gives 2 and 4, so the hit is at distance 2 with normal -x.
    const float half[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    enter = -INFINITY;
    float leave = distance;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origin[axis], d = direction[axis];
        // A ray parallel to these faces never crosses them, so it either misses outright or the
        // axis sets no limit. Dividing here could give 0/0 for an origin lying on a face.
        if (d == 0.0f)
        {
            if (o < -half[axis] || o > half[axis])
                return false;
            continue;
        }
        float near = (-half[axis] - o) / d, far = (half[axis] - o) / d;
        // A negative direction meets the positive face first.
        if (near > far)
            std::swap(near, far);
        if (near > enter)
        {
            enter = near;
            enterAxis = axis;
        }
        leave = std::min(leave, far);
        if (enter > leave)
            return false;
    }
    // No entry axis means a zero direction. An entry at or below zero means the origin is inside,
    // on the surface or past the box.
    if (enterAxis < 0 || !(enter > 0.0f) || enter > distance)
        return false;
    normal = btVector3(0.0f, 0.0f, 0.0f);
    // The normal faces back against the ray on the axis that was entered last.
    normal[enterAxis] = direction[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

bool RaySphereLocal(const btVector3& origin, const btVector3& direction, float radius, float distance, float& enter,
                    btVector3& normal)
{
    // |o + d t|^2 = r^2 with |d| = 1; the first root, measured from the point nearest the centre
    // so that a far-away origin keeps its precision.
    const float b = origin.dot(direction);
    const btVector3 closest = origin - direction * b;
    // The squared half length of the chord the ray cuts through the sphere. Negative means a miss
    // and zero a graze, which still counts; the negated test also rejects NaN.
    const float inside = radius * radius - closest.length2();
    if (!(inside >= 0.0f))
        return false;
    // For radius 1, origin (-1000,0,0) and direction +x, b is -1000 and inside is 1, so enter is
    // 1000 - 1 = 999.
    enter = -b - std::sqrt(inside);
    if (!(enter > 0.0f) || enter > distance)
        return false;
    // The sphere is centred on its local origin, so the hit point itself gives the direction of
    // the normal.
    normal = origin + direction * enter;
    if (normal.length2() > 0.0f)
        normal.normalize();
    return true;
}

// Boxes and spheres: the exact hit; false when the shape is of another kind (`exact` false).
bool RaycastPrimitive(const PxShape& shape, const btTransform& world, const btVector3& from, const btVector3& unitDir,
                      float distance, bool& exact, PxRaycastHit& hit)
{
    const PxGeometryHolder& geometry = shape.getGeometry();
    const PxGeometryType::Enum type = geometry.getType();
    // Set before any test, so that the caller can tell a miss of a box or sphere from a shape this
    // function does not handle.
    exact = type == PxGeometryType::eBOX || type == PxGeometryType::eSPHERE;
    if (!exact)
        return false;
    const btVector3 localOrigin = world.invXform(from);
    // The transpose of a rotation is its inverse. Lengths are preserved, so the local entry
    // distance is also the world distance.
    const btVector3 localDirection = world.getBasis().transpose() * unitDir;
    float enter = 0.0f;
    btVector3 normal;
    const bool found = type == PxGeometryType::eBOX
                           ? RayBoxLocal(localOrigin, localDirection, geometry.box().halfExtents, distance, enter, normal)
                           : RaySphereLocal(localOrigin, localDirection, geometry.sphere().radius, distance, enter,
                                            normal);
    if (!found)
        return false;
    hit.distance = enter;
    hit.position = FromBullet(from + unitDir * enter);
    hit.normal = FromBullet(world.getBasis() * normal);
    hit.faceIndex = 0xFFFFFFFFu;
    hit.u = hit.v = 0.0f;
    hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV;
    return true;
}
} // namespace

btTransform ShapeWorldTransform(const PxRigidActor& actor, const PxShape& shape)
{
    // The actor's pose, not Bullet's body: a body with a centre of mass away from its origin sits in
    // Bullet at that centre, with its shapes placed relative to it.
    return ToBullet(actor.getGlobalPose()) * ToBullet(shape.getLocalPose());
}

// Expects unitDir to have length 1, since distances are measured along it. The hit is written only
// when true is returned.
bool RaycastShape(const PxShape& shape, const btTransform& world, const PxVec3& origin, const PxVec3& unitDir,
                  float distance, PxHitFlags flags, PxRaycastHit& hit)
{
    btCollisionShape* bullet = shape.getBulletShape();
    // The negated comparison also refuses a NaN distance, and an infinite one would give the ray
    // no usable end point.
    if (bullet == nullptr || !(distance >= 0.0f) || !std::isfinite(distance))
        return false;
    const btVector3 from = ToBullet(origin);
    bool exact = false;
    const bool primitiveHit = RaycastPrimitive(shape, world, from, ToBullet(unitDir), distance, exact, hit);
    // A miss is final here too; falling through would let Bullet's tolerant test report a hit
    // after all.
    if (exact)
        return primitiveHit;
    const btVector3 to = from + ToBullet(unitDir) * distance;
    NearestRayResult result;
    // By default triangles are hit only from their front side; eMESH_BOTH_SIDES leaves the filter
    // off.
    if ((flags & PxHitFlag::eMESH_BOTH_SIDES) == 0)
        result.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    // Bullet's test wants an owning collision object, and this one only lends its address for the
    // duration of the call.
    btCollisionObject owner;
    owner.setCollisionShape(bullet);
    owner.setWorldTransform(world);
    btTransform fromTransform = btTransform::getIdentity(), toTransform = btTransform::getIdentity();
    fromTransform.setOrigin(from);
    toTransform.setOrigin(to);
    btCollisionWorld::rayTestSingle(fromTransform, toTransform, &owner, bullet, world, result);
    if (!result.hasHit())
        return false;
    const float fraction = result.m_closestHitFraction;
    // Bullet measures along the segment from 0 to 1: a fraction of 0.25 over a distance of 8 is a
    // hit at 2.
    hit.distance = fraction * distance;
    const btVector3 point = from + (to - from) * fraction;
    hit.position = FromBullet(point);
    // Bullet says for each hit which frame its normal is in; rotating one that is already in world
    // space would turn it twice.
    btVector3 normal = result.normalIsWorld ? result.normal : world.getBasis() * result.normal;
    if (normal.length2() > 0.0f)
        normal.normalize();
    hit.normal = FromBullet(normal);
    hit.faceIndex = 0xFFFFFFFFu;
    hit.u = hit.v = 0.0f;
    // Only triangle meshes name a face. Other shapes keep the no-face value and zero coordinates,
    // even if Bullet reported a triangle index.
    if (shape.getGeometryType() == PxGeometryType::eTRIANGLEMESH && result.triangle != 0xFFFFFFFFu)
    {
        const PxTriangleMeshGeometry& geometry = shape.getGeometry().triangleMesh();
        hit.faceIndex = result.triangle;
        // Three indices per triangle, so triangle 5 starts at index 15; widening first keeps the
        // product from wrapping at 32 bits. This relies on Bullet's triangle numbers following the
        // order of getTriangles.
        const uint32_t* corners = geometry.triangleMesh->getTriangles() + 3 * size_t(result.triangle);
        const PxVec3* vertices = geometry.triangleMesh->getVertices();
        const btVector3 scale = ToBullet(geometry.scale.scale);
        // The hit point is in world space, so the corners are scaled in mesh space and then placed
        // in the world before the two are compared.
        btVector3 a = world * (ToBullet(vertices[corners[0]]) * scale);
        btVector3 b = world * (ToBullet(vertices[corners[1]]) * scale);
        btVector3 c = world * (ToBullet(vertices[corners[2]]) * scale);
        Barycentric(point, a, b, c, hit.u, hit.v);
    }
    hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV;
    if (hit.faceIndex != 0xFFFFFFFFu)
        hit.flags |= PxHitFlag::eFACE_INDEX;
    return true;
}

// Owns the Bullet shape it creates. Only boxes and spheres get one; for other kinds nothing is
// created, and OverlapShape answers false for a volume without a shape.
QueryVolume::QueryVolume(const PxGeometry& geometry)
{
    if (geometry.getType() == PxGeometryType::eBOX)
    {
        btBoxShape* box = new btBoxShape(ToBullet(static_cast<const PxBoxGeometry&>(geometry).halfExtents));
        m_Shape = box;
    }
    else if (geometry.getType() == PxGeometryType::eSPHERE)
        m_Shape = new btSphereShape(static_cast<const PxSphereGeometry&>(geometry).radius);
}

QueryVolume::~QueryVolume()
{
    delete m_Shape;
}

// The volume and the shape only lend their Bullet shapes, so both must outlive the call.
bool OverlapShape(btCollisionDispatcher& dispatcher, const QueryVolume& volume, const btTransform& pose,
                  const PxShape& shape, const btTransform& world)
{
    if (volume.get() == nullptr || shape.getBulletShape() == nullptr)
        return false;
    btCollisionObject queryObject, shapeObject;
    queryObject.setCollisionShape(volume.get());
    queryObject.setWorldTransform(pose);
    shapeObject.setCollisionShape(shape.getBulletShape());
    shapeObject.setWorldTransform(world);
    btCollisionObjectWrapper a(nullptr, volume.get(), &queryObject, pose, -1, -1);
    btCollisionObjectWrapper b(nullptr, shape.getBulletShape(), &shapeObject, world, -1, -1);
    // Closest-point algorithms are requested because they report to the result object without
    // needing a persistent manifold, hence the null argument.
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (algorithm == nullptr)
        return false;
    TouchResult result(&a, &b);
    result.m_closestPointDistanceThreshold = 0.0f;
    btDispatcherInfo info;
    algorithm->processCollision(&a, &b, info, &result);
    // The algorithm lives in memory managed by the dispatcher, so it is destroyed in place and
    // handed back; a plain delete would free it through the wrong allocator.
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    return result.touching;
}

// Answers an overlap at the start first and casts the sphere only when there is none. unitDir must
// have length 1 for the distances to hold.
bool SweepSphereShape(btCollisionDispatcher& dispatcher, float radius, const PxVec3& origin, const PxVec3& unitDir,
                      float distance, const PxShape& shape, const btTransform& world, PxHitFlags flags,
                      PxSweepHit& hit)
{
    btCollisionShape* bullet = shape.getBulletShape();
    if (bullet == nullptr || !(radius > 0.0f) || !(distance >= 0.0f) || !std::isfinite(distance))
        return false;
    btSphereShape sphere(radius);
    const btVector3 from = ToBullet(origin);
    const btVector3 direction = ToBullet(unitDir);
    btCollisionObject shapeObject;
    shapeObject.setCollisionShape(bullet);
    shapeObject.setWorldTransform(world);
    // These fields are written before the outcome is known, so hit may be changed even when the
    // result is false.
    hit.faceIndex = 0xFFFFFFFFu;
    hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE;

    // A caller that promises no initial overlap saves the pair test, and the sweep then rests on
    // the cast alone.
    if ((flags & PxHitFlag::eASSUME_NO_INITIAL_OVERLAP) == 0)
    {
        btCollisionObject sphereObject;
        sphereObject.setCollisionShape(&sphere);
        btTransform start = btTransform::getIdentity();
        start.setOrigin(from);
        sphereObject.setWorldTransform(start);
        btCollisionObjectWrapper a(nullptr, &sphere, &sphereObject, start, -1, -1);
        btCollisionObjectWrapper b(nullptr, bullet, &shapeObject, world, -1, -1);
        if (btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS))
        {
            DeepestContact contact(&a, &b);
            // The contact compares against this object to notice swapped pairs, so it must be set
            // before the algorithm runs.
            contact.queryObject = &sphereObject;
            contact.m_closestPointDistanceThreshold = 0.0f;
            btDispatcherInfo info;
            algorithm->processCollision(&a, &b, info, &contact);
            algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(algorithm);
            if (contact.found)
            {
                // The push-out answer needs a usable direction. With a zero normal it falls back
                // to the plain overlap answer.
                const bool depenetrate = (flags & PxHitFlag::eMTD) != 0 && contact.deepest < 0.0f &&
                                         contact.normal.length2() > 0.0f;
                // A sphere sunk 0.3 into a floor gives distance -0.3 and the floor's upward normal
                // with eMTD. Otherwise it gives distance 0, a normal opposing the sweep and the
                // sphere's starting centre as position.
                hit.distance = depenetrate ? contact.deepest : 0.0f;
                hit.normal = depenetrate ? FromBullet(contact.normal.normalized()) : FromBullet(-direction);
                hit.position = depenetrate ? FromBullet(contact.point) : origin;
                return true;
            }
        }
    }

    // The sphere does not turn, so the two poses differ only in origin.
    btTransform fromPose = btTransform::getIdentity(), toPose = btTransform::getIdentity();
    fromPose.setOrigin(from);
    toPose.setOrigin(from + direction * distance);
    btCollisionWorld::ClosestConvexResultCallback result(fromPose.getOrigin(), toPose.getOrigin());
    btCollisionWorld::objectQuerySingle(&sphere, fromPose, toPose, &shapeObject, bullet, world, result, 0.0f);
    if (!result.hasHit())
        return false;
    // The fraction covers the path of the sphere's centre, so this is how far the sphere travels
    // before touching, not the distance to the contact point.
    hit.distance = result.m_closestHitFraction * distance;
    hit.position = FromBullet(result.m_hitPointWorld);
    btVector3 normal = result.m_hitNormalWorld;
    if (normal.length2() > 0.0f)
        normal.normalize();
    hit.normal = FromBullet(normal);
    return true;
}

// Scales the box about its centre: from 0 to 2 with inflation 1.01, the centre is 1 and the half
// size 1.01, giving -0.01 to 2.01. An axis of zero size stays at zero.
void ShapeWorldBounds(const PxShape& shape, const btTransform& world, float inflation, PxBounds3& bounds)
{
    // Without a Bullet shape the result is an empty box at the world origin, whatever the pose.
    btVector3 low(0, 0, 0), high(0, 0, 0);
    if (shape.getBulletShape() != nullptr)
        shape.getBulletShape()->getAabb(world, low, high);
    const btVector3 centre = (low + high) * 0.5f;
    const btVector3 half = (high - low) * 0.5f * inflation;
    bounds.minimum = FromBullet(centre - half);
    bounds.maximum = FromBullet(centre + half);
}
} // namespace physx::kit

// Particle collision through the ray-cast interface's batch operations: particles swept four at
// a time against the world (hits, triggers passed through, particles starting inside, pushes on
// bodies), pushes applied, particles tested against a given collider list, and the broad-phase
// gatherer's candidate list with its room for height fields.
#include <cmath>
#include <vector>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CastFilter.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Modules/Physics/PhysicsSimulation.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Runs particles, packed four to a group, through the ray-cast interface and compares hits, pushes
// and lane results with values worked out from simple boxes and spheres. At places a collider in
// the scene, GroupOf turns a readable list of segments into the group layout, and HitOf finds a
// hit by particle index, so the checks do not depend on the order in which hits are reported. The
// last test needs no scene query: it offers shapes to the broad-phase gatherer by hand and checks
// which ones stay, and in what order.
class ParticleQueryTest : public PhysicsObjectTest
{
protected:
    template <class T>
    T& At(const Vector3f& position)
    {
        T& collider = Make<T>("Collider");
        collider.GetGameObject().QueryTransform()->SetPosition(position);
        // Carries the new position over to the physics scene, which is what the batch queries
        // read; without it they would find the collider at its old pose.
        SyncTransforms();
        return collider;
    }
    IRaycast& Raycast() { return *GetRaycastInterface(); }
};

// One particle's sweep from start to end. The tests fill it by position in braces, so the order of
// the fields matters.
struct Segment
{
    // The number that a hit reports back, and the one held against the particle count; it need not
    // match the lane.
    int32_t index;
    Vector3f start;
    Vector3f end;
    float radius;
};

// Turns four segments into one array per component, with lane i taken from lanes[i]. Taking the
// array by reference fixes the length at four when compiling, and the template serves both group
// types because they share these field names.
template <class Group>
Group GroupOf(const Segment (&lanes)[4])
{
    Group group{};
    for (int i = 0; i < 4; ++i)
    {
        group.index[i] = lanes[i].index;
        group.startX[i] = lanes[i].start.x;
        group.startY[i] = lanes[i].start.y;
        group.startZ[i] = lanes[i].start.z;
        group.endX[i] = lanes[i].end.x;
        group.endY[i] = lanes[i].end.y;
        group.endZ[i] = lanes[i].end.z;
        group.radius[i] = lanes[i].radius;
    }
    return group;
}

// Four particles far from every collider, indices from `first` on.
template <class Group>
Group FarAwayGroup(int32_t first)
{
    Segment lanes[4];
    // The paths lie 2 apart in y, well beyond the radius of 0.1. With first = 3 the lanes get
    // indices 3 to 6 at y = 50, 52, 54 and 56.
    for (int i = 0; i < 4; ++i)
        lanes[i] = {first + i, Vector3f(50.0f, 50.0f + 2.0f * i, 50.0f), Vector3f(51.0f, 50.0f + 2.0f * i, 50.0f), 0.1f};
    return GroupOf<Group>(lanes);
}

// Returns null when the particle has no hit. The pointer goes into the array, so it must not be
// used after the array is cleared or grows.
const ParticleCollisionHit* HitOf(const dynamic_array<ParticleCollisionHit>& hits, int32_t index)
{
    for (const ParticleCollisionHit& hit : hits)
        if (hit.particleIndex == index)
            return &hit;
    return nullptr;
}
} // namespace

TEST_F(ParticleQueryTest, ParticlesHitTheWorldPassTriggersAndArePushedOutOfWhatTheyStartIn)
{
    BoxCollider& wall = At<BoxCollider>(Vector3f(2.0f, 0.0f, 0.0f));
    BoxCollider& zone = At<BoxCollider>(Vector3f(1.0f, 5.0f, 0.0f));
    zone.SetIsTrigger(true);
    // Its near face is at x = 2, while the trigger zone covers 0.5 to 1.5. The particle must cross
    // the whole zone to get here, so a hit on this box shows that the trigger was passed.
    BoxCollider& behindZone = At<BoxCollider>(Vector3f(2.5f, 5.0f, 0.0f));
    BoxCollider& around = At<BoxCollider>(Vector3f(0.0f, 10.0f, 0.0f));
    const float radius = 0.1f;
    // The fourth lane repeats the first one's path, so it would hit the wall if it were counted.
    // Only its index stops it: the count given below is 7, which admits 0 to 6, and the far group
    // uses 3 to 6.
    const Segment lanes[4] = {
        {0, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f), radius},   // into the wall
        {1, Vector3f(0.0f, 5.0f, 0.0f), Vector3f(3.0f, 5.0f, 0.0f), radius},   // through the trigger
        {2, Vector3f(0.3f, 10.0f, 0.0f), Vector3f(0.35f, 10.0f, 0.0f), radius}, // inside a box
        {7, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f), radius},   // beyond the count
    };
    dynamic_array<ParticleCollisionGroup> groups(kMemTempAlloc);
    groups.push_back(GroupOf<ParticleCollisionGroup>(lanes));
    groups.push_back(FarAwayGroup<ParticleCollisionGroup>(3));
    // One time step for each lane position; both groups use the same four values.
    const float steps[4] = {0.02f, 0.02f, 0.02f, 0.02f};
    ParticleCollisionQuery query;
    query.maxCandidateShapes = 16;
    dynamic_array<ParticleCollisionHit> hits(kMemTempAlloc);
    dynamic_array<ParticleColliderForce> forces(kMemTempAlloc);
    Raycast().BatchIntersect(GetDefaultPhysicsSceneHandle(), steps, groups, 7, query, hits, forces);

    ASSERT_EQ(3u, hits.size()) << "one per particle that met a collider, none past the particle count";
    struct Expected
    {
        int32_t index;
        const Collider* collider;
        Vector3f position;
        Vector3f normal;
    };
    // A swept particle stops with its centre one radius before the face: 1.5 - 0.1 = 1.4 for the
    // wall and 2.0 - 0.1 = 1.9 behind the zone. In the third row the two factors add up to one,
    // which gives 0.5 + 0.0849 + 0.0151 = 0.6.
    const Expected expected[] = {
        {0, &wall, Vector3f(1.5f - radius, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f)},
        {1, &behindZone, Vector3f(2.0f - radius, 5.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f)},
        // Pushed out through the nearest face (+x): its centre ends where the smaller swept
        // sphere no longer overlaps, the normal pointing back into the box.
        {2, &around, Vector3f(0.5f + 0.849f * radius + 0.151f * radius, 10.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f)},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.index);
        const ParticleCollisionHit* hit = HitOf(hits, e.index);
        ASSERT_NE(nullptr, hit);
        EXPECT_EQ(e.collider->GetInstanceID(), hit->colliderInstanceID);
        EXPECT_EQ(e.collider->GetInstanceID(), hit->bodyInstanceID) << "no body: the collider itself";
        EXPECT_NEAR(e.position.x, hit->position.x, 2e-3f);
        EXPECT_NEAR(e.position.y, hit->position.y, 2e-3f);
        EXPECT_NEAR(e.normal.x, hit->normal.x, 2e-3f);
        EXPECT_NEAR(e.normal.y, hit->normal.y, 2e-3f);
    }
    EXPECT_TRUE(forces.empty()) << "static colliders are not pushed";

    // Lanes whose time step is (almost) zero do not move.
    const float frozen[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Emptied first, so that a hit left from the earlier call cannot be mistaken for one of this
    // call.
    hits.clear();
    Raycast().BatchIntersect(GetDefaultPhysicsSceneHandle(), frozen, groups, 7, query, hits, forces);
    EXPECT_TRUE(hits.empty());
    // No candidates allowed, or no such scene: nothing.
    query.maxCandidateShapes = 0;
    Raycast().BatchIntersect(GetDefaultPhysicsSceneHandle(), steps, groups, 7, query, hits, forces);
    // Room for candidates is restored, so that the unknown scene handle alone explains why the
    // second call finds nothing.
    query.maxCandidateShapes = 16;
    Raycast().BatchIntersect(12345, steps, groups, 7, query, hits, forces);
    EXPECT_TRUE(hits.empty());
}

// Gives two boxes the same sweep at different heights, one on a dynamic body and one on a
// kinematic body, so that only the kind of body can explain a difference in the pushes.
TEST_F(ParticleQueryTest, HitBodiesArePushedUnlessKinematicAndThePushesApply)
{
    BoxCollider& free = At<BoxCollider>(Vector3f(2.0f, 0.0f, 0.0f));
    Rigidbody& freeBody = Add<Rigidbody>(free.GetGameObject());
    freeBody.SetUseGravity(false);
    BoxCollider& held = At<BoxCollider>(Vector3f(2.0f, 5.0f, 0.0f));
    Rigidbody& heldBody = Add<Rigidbody>(held.GetGameObject());
    heldBody.SetIsKinematic(true);
    const float radius = 0.1f;
    // The last two lanes run at y = 20 and 30, where there is nothing to meet; they only fill the
    // group.
    const Segment lanes[4] = {{0, Vector3f(0, 0, 0), Vector3f(3, 0, 0), radius},
                              {1, Vector3f(0, 5, 0), Vector3f(3, 5, 0), radius},
                              {2, Vector3f(0, 20, 0), Vector3f(3, 20, 0), radius},
                              {3, Vector3f(0, 30, 0), Vector3f(3, 30, 0), radius}};
    dynamic_array<ParticleCollisionGroup> groups(kMemTempAlloc);
    groups.push_back(GroupOf<ParticleCollisionGroup>(lanes));
    const float steps[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    ParticleCollisionQuery query;
    query.maxCandidateShapes = 8;
    query.includeDynamicColliders = true;
    query.colliderForce = 2.0f;
    query.multiplyForceBySpeed = true;
    query.multiplyForceByAngle = true;
    dynamic_array<ParticleCollisionHit> hits(kMemTempAlloc);
    dynamic_array<ParticleColliderForce> forces(kMemTempAlloc);
    Raycast().BatchIntersect(GetDefaultPhysicsSceneHandle(), steps, groups, 4, query, hits, forces);

    // The kinematic body is still reported as hit; it is left out of the pushes only.
    ASSERT_EQ(2u, hits.size());
    EXPECT_EQ(freeBody.GetInstanceID(), HitOf(hits, 0)->bodyInstanceID) << "the attached body's ID";
    ASSERT_EQ(1u, forces.size()) << "the kinematic body is not pushed";
    EXPECT_EQ(&freeBody, forces[0].body);
    // Speed 3 / 0.5 = 6, head on (angle factor 1): 2 x 6 along +x, at the hit position.
    EXPECT_NEAR(12.0f, forces[0].force.x, 1e-3f);
    EXPECT_NEAR(0.0f, forces[0].force.y, 1e-5f);
    // The push acts at the particle's centre at the moment of contact, 1.5 - 0.1 = 1.4, and not on
    // the box's face.
    EXPECT_NEAR(1.5f - radius, forces[0].point.x, 2e-3f);

    // Without dynamic colliders the bodies are not candidates at all.
    query.includeDynamicColliders = false;
    hits.clear();
    forces.clear();
    Raycast().BatchIntersect(GetDefaultPhysicsSceneHandle(), steps, groups, 4, query, hits, forces);
    EXPECT_TRUE(hits.empty());

    // Written by hand because forces was just cleared. The point has y = z = 0, in line with the
    // body's centre, so the push drives it straight along x without turning it.
    ParticleColliderForce push{Vector3f(12.0f, 0.0f, 0.0f), Vector3f(1.5f, 0.0f, 0.0f), &freeBody};
    dynamic_array<ParticleColliderForce> pushes(kMemTempAlloc);
    pushes.push_back(push);
    Raycast().BatchAddForceAtPosition(pushes);
    // The added force takes effect in this step. 12 over 0.1 s is an impulse of 1.2, so a body of
    // mass 1 would reach a speed of 1.2, well above the bound below.
    SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), 0.1f);
    EXPECT_GT(freeBody.GetVelocity().x, 0.1f) << "the force moved the body along +x";
}

TEST_F(ParticleQueryTest, ParticlesAreTestedAgainstTheListedCollidersOnly)
{
    SphereCollider& listed = At<SphereCollider>(Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& unlisted = At<BoxCollider>(Vector3f(0.0f, 5.0f, 0.0f));
    SphereCollider& inactive = At<SphereCollider>(Vector3f(0.0f, 10.0f, 0.0f));
    // Switched off after At had already placed it in the scene. It still goes into the list passed
    // below, so the call itself has to skip it.
    inactive.GetGameObject().Deactivate();
    (void)unlisted;
    const Segment lanes[4] = {
        {0, Vector3f(-3, 0, 0), Vector3f(3, 0, 0), 0.1f},       // through the listed sphere
        {1, Vector3f(-3, 5, 0), Vector3f(3, 5, 0), 0.1f},       // through the unlisted box
        {2, Vector3f(0.2f, 0, 0), Vector3f(0.2f, 0, 0), 0.1f},  // at rest inside the sphere
        {3, Vector3f(-3, 10, 0), Vector3f(3, 10, 0), 0.1f},     // through the inactive sphere
    };
    dynamic_array<ParticleTriggerGroup> groups(kMemTempAlloc);
    groups.push_back(GroupOf<ParticleTriggerGroup>(lanes));
    groups.push_back(FarAwayGroup<ParticleTriggerGroup>(4));
    // 7 is neither of the results the call writes, so afterwards 0 or 1 means that a lane was
    // decided and 7 that it was left untouched.
    for (ParticleTriggerGroup& group : groups)
        for (int32_t& result : group.result)
            result = 7;
    Collider* const colliders[] = {&listed, &inactive};
    Raycast().BatchTestColliders(groups, colliders, 2);
    EXPECT_EQ(1, groups[0].result[0]);
    // Written as 0 and not left at 7: in a group that comes near a listed collider, the lanes that
    // miss get a result too.
    EXPECT_EQ(0, groups[0].result[1]);
    EXPECT_EQ(1, groups[0].result[2]) << "a resting particle inside counts";
    EXPECT_EQ(0, groups[0].result[3]) << "inactive colliders are not tested";
    // Such a group is skipped without being set to 0, so a caller must give the results a starting
    // value before the call.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(7, groups[1].result[lane]) << "a group near none keeps its results";
}

TEST_F(ParticleQueryTest, TheBroadphaseGathererKeepsHeightFieldsAtTheEndOfItsRoom)
{
    physx::PxPhysics& physics = *GetPhysicsSDKRecord().physics;
    physx::PxMaterial* material = physics.createMaterial(0.5f, 0.5f, 0.0f);
    // Four samples make the smallest grid used here, two rows by two columns. Their heights do not
    // matter, because the gatherer only looks at the kind of shape.
    std::vector<physx::PxHeightFieldSample> samples(4);
    physx::PxHeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 2;
    desc.samples = {4, sizeof(physx::PxHeightFieldSample), samples.data()};
    physx::PxHeightField* field =
        GetPhysicsSDKRecord().cooking->createHeightField(desc, physics.getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, field);
    physx::PxRigidStatic* actor = physics.createRigidStatic(physx::PxTransform(physx::PxVec3(0, 0, 0)));
    std::vector<physx::PxShape*> others, terrain;
    for (int i = 0; i < 3; ++i)
    {
        others.push_back(physics.createShape(physx::PxBoxGeometry(physx::PxVec3(1, 1, 1)), material));
        terrain.push_back(physics.createShape(physx::PxHeightFieldGeometry(field, 1.0f, 1.0f, 1.0f), material));
    }
    struct Case
    {
        const char* name;
        uint32_t capacity;
        // The shapes in the order the gatherer is shown them; kept lists what the buffer must hold
        // afterwards, also in order.
        std::vector<physx::PxShape*> offered;
        std::vector<physx::PxShape*> kept;
    };
    physx::PxShape* o1 = others[0];
    physx::PxShape* o2 = others[1];
    physx::PxShape* o3 = others[2];
    physx::PxShape* t1 = terrain[0];
    physx::PxShape* t2 = terrain[1];
    // Other shapes fill the room from the front and height fields from the back, and a height
    // field may take the place of the last other shape. With room for 3, o1 and o2 take slots 0
    // and 1, t1 takes slot 2, t2 replaces o2 in slot 1, and o3 finds no room: o1, t2, t1.
    const Case cases[] = {
        {"room for all", 5, {o1, t1, o2}, {o1, o2, t1}},
        {"height fields over the last others", 3, {o1, t1, o2, t2, o3}, {o1, t2, t1}},
        {"only others", 2, {o1, o2, o3}, {o1, o2}},
        {"only height fields", 2, {t1, t2}, {t2, t1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<BroadphaseCandidate> buffer(c.capacity, BroadphaseCandidate{nullptr, nullptr});
        CollectBroadphaseTerrain gatherer(~0u, true, buffer.data(), c.capacity);
        physx::PxHitFlags flags = 0;
        // Collecting happens inside preFilter. Because it answers eNONE, no shape counts as a hit
        // that could end the search, and later shapes are still offered.
        for (physx::PxShape* shape : c.offered)
            EXPECT_EQ(physx::PxQueryHitType::eNONE, gatherer.preFilter(physx::PxFilterData(), shape, actor, flags))
                << "the kit is never told of a hit";
        // Closes the gap between the two ends and returns how many were kept. In the first case t1
        // sits in the last of five slots and has to follow o2 directly, at index 2.
        const uint32_t count = gatherer.Finish();
        ASSERT_EQ(c.kept.size(), count);
        for (uint32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(c.kept[i], buffer[i].shape) << i;
            EXPECT_EQ(actor, buffer[i].actor);
            EXPECT_EQ(-1, buffer[i].reserved);
        }
    }
    // The shapes go before the height field and the material they were made from. They were never
    // attached to the actor, so releasing the actor would not release them.
    for (physx::PxShape* shape : others)
        shape->release();
    for (physx::PxShape* shape : terrain)
        shape->release();
    actor->release();
    field->release();
    material->release();
}

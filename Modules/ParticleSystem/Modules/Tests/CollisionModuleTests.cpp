// Collisions: the plane test, the response (bounce, dampen, lifetime loss, kill speeds,
// events), world-collision windows and the frame budget of the quality levels, the cache, and
// the stored form with its old versions and limits.
#include <gtest/gtest.h>
#include <bit>
#include <vector>
#include "Modules/ParticleSystem/Modules/CollisionResponse.h"
#include "Modules/ParticleSystem/Modules/CollisionVoxelCache.h"
#include "Modules/ParticleSystem/Modules/Tests/ParticleModuleTestSystem.h"
#include "Modules/ParticleSystem/Modules/WorldCollisions.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
using namespace particle_module_test;

// The float just above 100 percent, which is the age a killed particle is given.
const float kDeadAge = std::bit_cast<float>(0x42C80001u);

// The tests share one pattern: make a system, set up plane or world collision on it, place
// particles, then run a step. Objects go into m_Made as they are created.
class CollisionModuleTest : public particle_module_test::ParticleObjectsTest
{
protected:
    ParticleSystem& MakeSystem() { return MakeModuleTestSystem(m_Made, "Colliding"); }
    // A plane transform at position with its up axis turned by rotation.
    Transform& MakePlane(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        GameObject* object = CreateGameObject("Plane", "Transform", nullptr);
        m_Made.push_back(object);
        Transform& transform = *object->QueryComponent<Transform>();
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        return transform;
    }
    // Fills the plane slots from 0 in the order given, which matters because the first listed
    // plane wins when a particle touches several. Slots past the list are left as they were.
    static CollisionModule& PlaneCollision(ParticleSystem& system, std::initializer_list<Transform*> planes)
    {
        CollisionModule& module = system.GetModules().collision;
        module.enabled = true;
        int i = 0;
        for (Transform* plane : planes)
            module.planes[i++] = PPtr<Transform>(plane);
        return module;
    }
    // Leaves the bounce, loss and kill speed settings at their defaults; a test that depends on
    // them sets them itself.
    static CollisionModule& WorldCollision(ParticleSystem& system, int32_t quality)
    {
        CollisionModule& module = system.GetModules().collision;
        module.enabled = true;
        module.type = kParticleCollisionWorld;
        module.quality = quality;
        return module;
    }
    // Runs the collision step alone, without moving the particles first. The positions a test sets
    // are therefore where the step ends, and the path is traced back from them along the velocity.
    static void Collide(ParticleSystem& system, float dt)
    {
        // A new job for each call, so that settings and particles changed since the last call are
        // picked up.
        ScopedJob job(system, dt);
        const float steps[4] = {dt, dt, dt, dt};
        CollisionModule::Update(*job.job, system.GetParticleBuffer(), 0, system.GetParticleBuffer().GetParticleCount(),
                                steps);
    }
};

TEST_F(CollisionModuleTest, PlanesWithoutAResolvableTransformFindNothing)
{
    ParticleSystem& system = MakeSystem();
    CollisionModule& module = PlaneCollision(system, {});
    module.planes[2] = PPtr<Transform>(); // an empty entry
    // Below y = 0 and moving down, this particle would hit a ground plane at the origin if one
    // were found.
    SetParticles(system, {{Vector3f(1.0f, -2.0f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f)}});
    ScopedJob job(system);
    EXPECT_EQ(job.job->collisionPlaneCount, 0u);
    Collide(system, 0.1f);
    // Compared exactly, because a particle without a collision must not be written to at all.
    EXPECT_EQ(PositionOf(system, 0), Vector3f(1.0f, -2.0f, 0.0f));
    EXPECT_EQ(VelocityOf(system, 0), Vector3f(0.0f, -5.0f, 0.0f));
}

TEST_F(CollisionModuleTest, ThePlaneTestFindsTheFirstListedPlaneAParticleTouches)
{
    ParticleSystem& system = MakeSystem();
    Transform& ground = MakePlane(Vector3f(0.0f, 0.0f, 0.0f));
    // A wall facing -x at x = 0.5.
    Transform& wall = MakePlane(Vector3f(0.5f, 0.0f, 0.0f), FromToRotation(Vector3f(0, 1, 0), Vector3f(-1, 0, 0)));
    // The ground comes first, so it should win for a particle that is behind both planes.
    PlaneCollision(system, {&ground, &wall});
    struct Case
    {
        const char* what;
        TestParticle particle;
        bool collides;
        Vector3f normal;
    };
    // The wall faces -x, so its distance to a particle is 0.5 - x: at x = -3 that is 3.5, and just
    // the ground is in reach. The first two cases touch the ground but do not move into it, and
    // the third ends at height 0.6, still outside the radius of 0.5.
    const Case cases[] = {
        // Size 1: collision radius 0.5.
        {"at distance r, moving along the plane", {Vector3f(-3.0f, 0.5f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f)}, false, {}},
        {"deeper inside, moving along the plane", {Vector3f(-3.0f, -1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)}, false, {}},
        {"above the plane", {Vector3f(-3.0f, 0.6f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)}, false, {}},
        {"behind both planes: the first listed", {Vector3f(2.0f, -1.0f, 0.0f), Vector3f(1.0f, -1.0f, 0.0f)}, true,
         Vector3f(0.0f, 1.0f, 0.0f)},
        {"behind the wall only", {Vector3f(2.0f, 3.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)}, true, Vector3f(-1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // One particle per case, so a hit is candidate 0 and lies in time lane 0.
        SetParticles(system, {c.particle});
        ScopedJob job(system);
        ASSERT_EQ(job.job->collisionPlaneCount, 2u);
        CollisionStepParams params;
        // Half of size 1 gives the radius of 0.5 that the cases are built around.
        params.radiusFactor = 0.5f;
        CollisionCandidates candidates(kMemTempAlloc);
        const float steps[4] = {0.1f, 0.1f, 0.1f, 0.1f};
        CollidePlanes(candidates, *job.job, system.GetParticleBuffer(), params, 0, 1, steps);
        const bool expected = c.collides;
        ASSERT_EQ(candidates.size(), expected ? 1u : 0u) << c.what;
        // With no candidate there is nothing to index below.
        if (!expected)
            continue;
        // The wall's normal comes out of a quaternion rotation, so it is compared with a
        // tolerance.
        EXPECT_NEAR(candidates[0].normal.x, c.normal.x, 1e-5f) << c.what;
        EXPECT_NEAR(candidates[0].normal.y, c.normal.y, 1e-5f) << c.what;
        // The ID shows which plane produced the hit; the normal's y is 1 for the ground and 0 for
        // the wall, so 0.5 separates them.
        EXPECT_EQ(candidates[0].colliderInstanceID, c.normal.y > 0.5f ? ground.GetInstanceID() : wall.GetInstanceID());
    }
    // A time lane below 1e-6 gets no collision.
    SetParticles(system, {{Vector3f(0.0f, -1.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)}});
    ScopedJob job(system);
    CollisionStepParams params;
    CollisionCandidates candidates(kMemTempAlloc);
    // Lane 0 alone is too short, and the single particle has index 0, so the normal steps in the
    // other lanes must not help it.
    const float tiny[4] = {0.0000005f, 0.1f, 0.1f, 0.1f};
    CollidePlanes(candidates, *job.job, system.GetParticleBuffer(), params, 0, 1, tiny);
    EXPECT_TRUE(candidates.empty());
}

// The numbers behind the cases: the step ends at y = -2 at speed 10 over 0.5 seconds, so it began
// at y = 3. The centre meets the contact plane at y = 0.5, one radius above the ground, and the
// path runs 2.5 past it. Mirrored with bounce 1, that ends at 0.5 + 2.5 = 3.
TEST_F(CollisionModuleTest, TheResponseMirrorsThePathPastTheContactWithBounceAndLifetimeLoss)
{
    struct Case
    {
        const char* what;
        float bounce;
        float energyLoss;
        float minKillSpeed;
        Vector3f position;
        Vector3f velocity;
        float age;
    };
    // Ages start at 20 percent. A loss of 0.5 adds half of the whole life, not half of what
    // remains, hence 70. The kill speed of 15 is above the particle's 10, so it dies, yet its
    // position and velocity are still updated.
    const Case cases[] = {
        {"bounce 1 reflects", 1.0f, 0.0f, 0.0f, Vector3f(1.0f, 3.0f, 0.0f), Vector3f(0.0f, 10.0f, 0.0f), 20.0f},
        {"bounce 0 rests on the contact plane", 0.0f, 0.0f, 0.0f, Vector3f(1.0f, 0.5f, 0.0f), Vector3f(0, 0, 0), 20.0f},
        {"energy loss 0.5 takes half the life", 1.0f, 0.5f, 0.0f, Vector3f(1.0f, 3.0f, 0.0f), Vector3f(0, 10, 0), 70.0f},
        {"slower than the kill speed dies but is moved", 1.0f, 0.0f, 15.0f, Vector3f(1.0f, 3.0f, 0.0f),
         Vector3f(0.0f, 10.0f, 0.0f), kDeadAge},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own system and ground, so no age, event or setting carries over from
        // the case before.
        ParticleSystem& system = MakeSystem();
        Transform& ground = MakePlane(Vector3f(0.0f, 0.0f, 0.0f));
        CollisionModule& module = PlaneCollision(system, {&ground});
        // The scalar mode makes the curves constant, so the expected values need no random draw or
        // age.
        module.m_Bounce.Reset(kMinMaxStateScalar, c.bounce);
        module.m_EnergyLossOnCollision.Reset(kMinMaxStateScalar, c.energyLoss);
        module.minKillSpeed = c.minKillSpeed;
        module.collisionMessages = true;
        // Radius 0.5; the step ends at (1, -2, 0) moving straight down.
        SetParticles(system, {{Vector3f(1.0f, -2.0f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f), 1.0f, 20.0f}});
        // The length of the step sets how far back the path starts; another dt would change the
        // expected heights.
        Collide(system, 0.5f);
        const ParticleBuffer& buffer = system.GetParticleBuffer();
        EXPECT_NEAR(PositionOf(system, 0).y, c.position.y, 1e-5f) << c.what;
        EXPECT_NEAR(PositionOf(system, 0).x, c.position.x, 1e-5f) << c.what;
        EXPECT_NEAR(VelocityOf(system, 0).y, c.velocity.y, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(buffer.agePercent[0], c.age) << c.what;
        // Alive before the candidate: the event is raised, at the contact point.
        ASSERT_EQ(buffer.collisionEvents.size(), 1u) << c.what;
        // The height of the particle's centre at contact, not the ground's own height of 0.
        EXPECT_NEAR(buffer.collisionEvents[0].intersection.y, 0.5f, 1e-5f);
        // The event reports the velocity before the bounce, although the particle already carries
        // the new one.
        EXPECT_EQ(buffer.collisionEvents[0].velocity, Vector3f(0.0f, -10.0f, 0.0f));
        EXPECT_EQ(buffer.collisionEvents[0].componentInstanceID, ground.GetInstanceID());
    }
}

// Runs three steps on one particle, at ages 20, 70 and dead, resetting its position and velocity
// by hand between them.
TEST_F(CollisionModuleTest, ASecondCollisionAfterHalfTheLifeKillsAndADeadParticleRaisesNoEvent)
{
    ParticleSystem& system = MakeSystem();
    Transform& ground = MakePlane(Vector3f(0.0f, 0.0f, 0.0f));
    CollisionModule& module = PlaneCollision(system, {&ground});
    // Each hit costs 50 points of age percent, so the first leaves the particle alive and the
    // second kills it.
    module.m_EnergyLossOnCollision.Reset(kMinMaxStateScalar, 0.5f);
    module.collisionMessages = true;
    SetParticles(system, {{Vector3f(1.0f, -2.0f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f), 1.0f, 20.0f}});
    Collide(system, 0.5f);
    ParticleBuffer& buffer = system.GetParticleBuffer();
    ASSERT_FLOAT_EQ(buffer.agePercent[0], 70.0f);
    // Back below the plane for the next step: 70 + 50 is past the end of life.
    buffer.position[1][0] = -2.0f;
    // The bounce left the velocity pointing up. Without this reset the particle would be moving
    // away from the plane and would not collide again.
    buffer.velocity[1][0] = -10.0f;
    // Emptied so that the count below comes from the second step alone.
    buffer.collisionEvents.clear();
    Collide(system, 0.5f);
    // The sum of 120 is not stored; a killed particle gets the fixed dead age, so the comparison
    // can be exact.
    EXPECT_EQ(buffer.agePercent[0], kDeadAge);
    // The particle was still alive when it hit, so the collision that kills it is reported.
    EXPECT_EQ(buffer.collisionEvents.size(), 1u);
    // Dead now: deflected again, but no event.
    buffer.position[1][0] = -2.0f;
    buffer.velocity[1][0] = -10.0f;
    buffer.collisionEvents.clear();
    Collide(system, 0.5f);
    // The same mirrored height as for a living particle, which shows that death stops the event
    // and not the response.
    EXPECT_NEAR(PositionOf(system, 0).y, 3.0f, 1e-5f);
    EXPECT_TRUE(buffer.collisionEvents.empty());
    // Messages off: the list is emptied at the next call.
    buffer.collisionEvents.push_back(ParticleCollisionEvent());
    // An event was put in the list by hand just before, so finding it empty afterwards shows that
    // the call cleared it, not merely that it raised none.
    module.collisionMessages = false;
    Collide(system, 0.5f);
    EXPECT_TRUE(buffer.collisionEvents.empty());
}

// The physics query, recording which particles each call sends.
class RecordingRaycast : public IRaycast
{
public:
    // Stands in for the physics scene: it notes which particles were sent, then answers each of
    // them with a hit on a flat floor.
    void BatchIntersect(int32_t, const float[4], const dynamic_array<ParticleCollisionGroup>& groups, uint32_t count,
                        const ParticleCollisionQuery& query, dynamic_array<ParticleCollisionHit>& hits,
                        dynamic_array<ParticleColliderForce>&) override
    {
        std::vector<int32_t> sent;
        // Groups always have four lanes. A lane that holds no particle carries an index of count
        // or more and is left out.
        for (const ParticleCollisionGroup& group : groups)
            for (int lane = 0; lane < 4; ++lane)
                if (group.index[lane] < static_cast<int32_t>(count))
                    sent.push_back(group.index[lane]);
        // Recorded even when nothing was sent, so the size of calls is the number of queries made.
        calls.push_back(sent);
        dynamic.push_back(query.includeDynamicColliders);
        // Every particle sent meets a floor at y = 0.
        for (int32_t index : sent)
        {
            // Finds a particle's lane from its distance to the first index sent, which relies on
            // the indices being contiguous and starting in lane 0. With 8 to 15 sent, index 13 is
            // 5 along: group 1, lane 1.
            const ParticleCollisionGroup& group = groups[static_cast<size_t>(index - sent.front()) / 4];
            const int lane = (index - sent.front()) & 3;
            const Vector3f start(group.startX[lane], group.startY[lane], group.startZ[lane]);
            const Vector3f end(group.endX[lane], group.endY[lane], group.endZ[lane]);
            // The contact lies straight below the start of the path, whatever its direction, and
            // the hit is given whether or not the path reaches the floor.
            hits.push_back(ParticleCollisionHit{index, start, Normalize(end - start), Vector3f(0, 1, 0),
                                                Vector3f(start.x, 0.0f, start.z), 11, 12});
        }
    }
    // The tests record and answer through BatchIntersect alone, so the rest of the interface does
    // nothing or reports no hit.
    void BatchAddForceAtPosition(const dynamic_array<ParticleColliderForce>&) override {}
    void BatchTestColliders(dynamic_array<ParticleTriggerGroup>&, Collider* const*, uint32_t) override {}
    bool Raycast(int32_t, const Vector3f&, const Vector3f&, uint32_t, int32_t, RaycastHit&, float) override
    {
        return false;
    }
    void RaycastAll(int32_t, const Vector3f&, const Vector3f&, uint32_t, int32_t, dynamic_array<RaycastHit>&,
                    float) override
    {
    }
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }

    // Entry n of calls and entry n of dynamic describe the same query.
    std::vector<std::vector<int32_t>> calls;
    std::vector<bool> dynamic;
};

// The indices from from up to but not including to, the form in which the expected windows are
// written.
std::vector<int32_t> Range(int32_t from, int32_t to)
{
    std::vector<int32_t> out;
    for (int32_t i = from; i < to; ++i)
        out.push_back(i);
    return out;
}

TEST_F(CollisionModuleTest, MediumQualityQueriesABudgetWindowThatMovesOnAndWraps)
{
    // Both qualities run on the same particles with the same budget, so the difference in what
    // they query comes from the quality.
    for (const int32_t quality : {kParticleCollisionHigh, kParticleCollisionMedium})
    {
        ParticleSystem& system = MakeSystem();
        CollisionModule& module = WorldCollision(system, quality);
        std::vector<TestParticle> particles;
        // Twenty is not a multiple of the budget of 8, so the third window is cut short and the
        // fourth has to wrap.
        for (int i = 0; i < 20; ++i)
            particles.push_back({Vector3f(float(i), 3.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)});
        SetParticles(system, particles);
        RecordingRaycast raycast;
        for (int step = 0; step < 4; ++step)
        {
            ScopedJob job(system);
            // Set by hand on each step, since this test calls the query directly and no manager
            // hands out a budget.
            system.GetRuntimeState().raycastBudget = 8;
            CollisionStepParams params;
            params.raycast = &raycast;
            params.budget = system.GetRuntimeState().raycastBudget;
            // The window's start lives in the runtime state, and the query moves it on. A start at
            // or past the 20 particles goes back to 0.
            const uint64_t w = system.GetRuntimeState().raycastWindowStart;
            params.windowStart = w < 20 ? w : 0;
            // High quality works without a cache and includes dynamic colliders; the other case is
            // the reverse on both counts.
            params.cache = quality == kParticleCollisionHigh ? nullptr : module.collisionCache.get();
            params.query.includeDynamicColliders = quality == kParticleCollisionHigh;
            // Created anew for each step; the test looks at what was sent to the raycast, not at
            // the candidates.
            CollisionCandidates candidates(kMemTempAlloc);
            const float steps[4] = {0.1f, 0.1f, 0.1f, 0.1f};
            QueryWorldCollisions(candidates, *job.job, system.GetParticleBuffer(), params, 0, 20, steps);
        }
        // One query per step, so the index into calls below is the step number.
        ASSERT_EQ(raycast.calls.size(), 4u);
        if (quality == kParticleCollisionHigh)
        {
            // All 20 are sent although the budget is 8, so the window does not apply at this
            // quality.
            for (const auto& call : raycast.calls)
                EXPECT_EQ(call, Range(0, 20)) << "high quality queries every particle every step";
            // The window and cache checks below hold for medium quality alone.
            continue;
        }
        EXPECT_EQ(raycast.calls[0], Range(0, 8));
        EXPECT_EQ(raycast.calls[1], Range(8, 16));
        // The window stops at the last particle instead of wrapping within one call, so this step
        // uses 4 of its 8 queries.
        EXPECT_EQ(raycast.calls[2], Range(16, 20));
        EXPECT_EQ(raycast.calls[3], Range(0, 8));
        // Shows that the query settings reach the raycast unchanged.
        EXPECT_FALSE(raycast.dynamic[0]);
        // Paths along x and along y through one cell are different cache entries.
        const CollisionVoxelCache& cache = *module.GetCache();
        // Particle 0 ended at y = 3 after falling 0.1, so its path began at 3.1. The point asked
        // for is slightly off in x and z but falls in the same cell, so its stored hit is found.
        EXPECT_NE(cache.Lookup(Vector3f(0.1f, 3.1f, 0.1f), Vector3f(0, -1, 0), 0.5f), nullptr);
        EXPECT_EQ(cache.Lookup(Vector3f(0.1f, 3.1f, 0.1f), Vector3f(1, 0, 0), 0.5f), nullptr);
    }
}

TEST_F(CollisionModuleTest, ALocalSpaceSystemQueriesTheWorldAndGetsItsContactsBackInLocalSpace)
{
    ParticleSystem& system = MakeSystem();
    WorldCollision(system, kParticleCollisionHigh);
    // Set before the job is built, so the job sees a local-space system.
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceLocal;
    SetParticles(system, {{Vector3f(1.0f, 2.0f, 3.0f), Vector3f(-1.0f, 0.0f, 0.0f)}});
    RecordingRaycast raycast;
    ScopedJob job(system);
    // The system 5 up, turned 90 degrees about z: local x lies along world y, local y along -x.
    ParticleRuntimeState& state = system.GetRuntimeState();
    // The matrix and its inverse are set as a pair: particles go out through the first and
    // contacts come back through the second, so changing one alone would give contacts in the
    // wrong place.
    state.simulationToWorld.SetTR(Vector3f(0, 5, 0), Quaternionf(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    InvertAffineMatrix(state.simulationToWorld, state.worldToSimulation);
    CollisionStepParams params;
    params.raycast = &raycast;
    params.budget = 4;
    params.query.includeDynamicColliders = true;
    CollisionCandidates candidates(kMemTempAlloc);
    const float steps[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    // Called directly instead of through Collide, so the candidate can be examined before any
    // response changes the particle.
    QueryWorldCollisions(candidates, *job.job, system.GetParticleBuffer(), params, 0, 1, steps);
    ASSERT_EQ(candidates.size(), 1u);
    // The query went out in world space: local (1, 2, 3) is world (-2, 6, 3), and the path
    // starts where the particle was a step back, moving along world -y.
    ASSERT_EQ(raycast.calls.size(), 1u);
    // The start of the path stays in world space, while position and normal are converted back.
    // Local velocity -x is world -y, so one step of 0.1 back from y = 6 gives 6.1.
    EXPECT_NEAR(candidates[0].start.x, -2.0f, 1e-5f);
    EXPECT_NEAR(candidates[0].start.y, 6.1f, 1e-5f);
    // The world floor's contact (-2, 0, 3) and up normal, back in the system's space.
    const Vector3f expected = state.worldToSimulation.MultiplyPoint3(Vector3f(-2.0f, 0.0f, 3.0f));
    // Steps through x, y and z as consecutive floats, starting from the address of x.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR((&candidates[0].position.x)[axis], (&expected.x)[axis], 1e-5f) << axis;
    // Worked by hand, independently of the matrix used above: the contact is 5 below the system's
    // origin in world y, and local x runs along world y, so local x is -5.
    EXPECT_NEAR(candidates[0].position.x, -5.0f, 1e-5f);
    // World up is the direction of local x, so the floor's normal comes back as (1, 0, 0).
    EXPECT_NEAR(candidates[0].normal.x, 1.0f, 1e-5f);
    EXPECT_NEAR(candidates[0].normal.y, 0.0f, 1e-5f);
    EXPECT_NEAR(candidates[0].normal.z, 0.0f, 1e-5f);
}

TEST_F(CollisionModuleTest, TheCacheAnswersOnlySurfacesThePathCrossesThisStep)
{
    ParticleSystem& system = MakeSystem();
    CollisionModule& module = WorldCollision(system, kParticleCollisionMedium);
    ScopedJob job(system);
    // The cache must exist before the test inserts into it through the pointer.
    ASSERT_TRUE(module.HasCache());
    // A floor at y = 0 under every cell the particles start in, for paths going down.
    for (float x : {0.1f, 2.1f})
        module.collisionCache->Insert(Vector3f(x, 0.9f, 0.1f), Vector3f(0, -1, 0), 0.5f,
                                      CollisionVoxelRecord{Vector3f(0, 1, 0), Vector3f(x, 0.5f, 0.1f), 5, 6});
    // One crosses y = 0.5 (its radius) this step, the other stops short.
    SetParticles(system, {{Vector3f(0.1f, 0.2f, 0.1f), Vector3f(0.0f, -7.0f, 0.0f)},
                          {Vector3f(2.1f, 0.8f, 0.1f), Vector3f(0.0f, -1.0f, 0.0f)}});
    // With no budget for physics queries, a bounce can come from the cache alone.
    system.GetRuntimeState().raycastBudget = 0;
    Collide(system, 0.1f);
    EXPECT_GT(VelocityOf(system, 0).y, 0.0f) << "the crossing particle bounced";
    // Exact, because a particle that gets no collision keeps its velocity untouched.
    EXPECT_EQ(VelocityOf(system, 1).y, -1.0f) << "a surface not reached this step causes nothing";
}

TEST_F(CollisionModuleTest, LowQualityGetsABudgetOnOneFrameInFive)
{
    // The settings manager is put in place before the budget is handed out.
    TestManagerSlot<QualitySettings> quality(ManagerContext::kQualitySettings);
    quality.Install();
    ParticleSystem& system = MakeSystem();
    CollisionModule& module = system.GetModules().collision;
    module.enabled = true;
    module.type = kParticleCollisionWorld;
    module.quality = kParticleCollisionLow;
    // The system is set playing before the manager is asked for budgets, and the particles are
    // placed afterwards so that the live count is exactly two.
    system.PlaySelf(false);
    SetParticles(system, {{Vector3f(0, 1, 0), Vector3f(0, -1, 0)}, {Vector3f(1, 1, 0), Vector3f(0, -1, 0)}});
    std::vector<int> budgeted;
    // Fifteen frames cover three full cycles, enough to check the spacing as well as the frame it
    // starts on.
    for (int frame = 0; frame < 15; ++frame)
    {
        GetParticleUpdateManager().DistributeRaycastBudget();
        // Just the frames with a share are noted; the amount is not checked at this quality.
        if (system.frameRaycastBudget > 0)
            budgeted.push_back(frame);
    }
    // Counting from 0, the first share comes on the fifth call and then every fifth one after
    // that.
    EXPECT_EQ(budgeted, (std::vector<int>{4, 9, 14}));
    // High quality: the whole live count every frame.
    module.quality = kParticleCollisionHigh;
    GetParticleUpdateManager().DistributeRaycastBudget();
    // Two particles are alive, so the budget is 2.
    EXPECT_EQ(system.frameRaycastBudget, 2);
}

TEST_F(CollisionModuleTest, TheStoredFormKeepsItsLimitsAndConvertsOldVersions)
{
    using namespace particle_test;
    // One set of bytes is used throughout: read with its own layout, read again as version 2, and
    // read as a plain stream.
    CollisionModule written;
    // World collision is chosen because the conversion of version 2 data checked below applies to
    // that type.
    written.type = kParticleCollisionWorld;
    // Quality, shape count, voxel size and bounce are all outside their limits, while the radius
    // scale of 0.3 is valid and should come through unchanged.
    written.quality = 7;
    written.maxCollisionShapes = -3;
    written.voxelSize = 0.0f;
    written.radiusScale = 0.3f;
    written.m_Bounce.Reset(kMinMaxStateScalar, 2.5f);
    TypeTree tree;
    // Describes the layout that the checked reads need to interpret the bytes.
    Generate(written, tree);
    const Bytes bytes = Write(written);
    // The written stream holds the values as they were; memory holds them clamped.
    EXPECT_EQ(written.quality, kParticleCollisionLow);
    // Writing clamps the object itself, so a negative count ends at 0 and a voxel size of 0 at a
    // small positive value.
    EXPECT_EQ(written.maxCollisionShapes, 0);
    EXPECT_FLOAT_EQ(written.voxelSize, 0.0001f);
    EXPECT_FLOAT_EQ(written.m_Bounce.scalar, 2.0f);
    CollisionModule current;
    ASSERT_TRUE(ReadChecked(tree, bytes, current));
    // At the current version the stored scale is taken as it is, which gives the value to compare
    // the old version with.
    EXPECT_FLOAT_EQ(current.radiusScale, 0.3f);
    // Version 2 data with world collisions in 3D took the radius as a fraction of the size.
    SetStoredVersion(tree, "CollisionModule", 2);
    // The bytes are the same as before and just the version in the layout differs, so any change
    // in the result comes from the conversion.
    CollisionModule old;
    ASSERT_TRUE(ReadChecked(tree, bytes, old));
    EXPECT_FLOAT_EQ(old.radiusScale, 0.01f);
    // The plain stream round-trips.
    CollisionModule plain;
    // Reads without a layout description, so the fields have to be read in exactly the order in
    // which they were written.
    ASSERT_TRUE(ReadBinary(bytes, plain));
    // The bytes still hold 7, so this shows that reading applies the limit as well as writing.
    EXPECT_EQ(plain.quality, kParticleCollisionLow);
    EXPECT_EQ(plain.type, kParticleCollisionWorld);
}
} // namespace

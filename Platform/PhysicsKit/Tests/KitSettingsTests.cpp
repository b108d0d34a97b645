// Settings of the kit that must change what Bullet does: material combination (static and
// dynamic friction), the bounce threshold, the maximum angular speed, contacts of kinematic
// bodies by the scene's pair flags, material reference counts and in-place shape poses.
#include <cmath>
#include <vector>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Platform/PhysicsKit/Tests/KitTestFixture.h"

using namespace physx;

namespace
{
// Solve every pair and report every touch.
PxFilterFlags SolveAndReport(PxFilterObjectAttributes a0, PxFilterData, PxFilterObjectAttributes a1, PxFilterData,
                             PxPairFlags& flags, const void*, uint32_t)
{
    flags = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    // A trigger on either side leaves the pair unsolved, reporting just the start and end of the
    // touch. Other pairs are also solved and report the touch for as long as it lasts.
    if (((a0 | a1) & PxFilterObjectFlag::eTRIGGER) == 0)
        flags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
    return PxFilterFlag::eDEFAULT;
}

class KitSettingsCountingCallback : public PxSimulationEventCallback
{
public:
    void onConstraintBreak(PxConstraintInfo*, uint32_t) override {}
    void onWake(PxRigidActor**, uint32_t) override {}
    void onSleep(PxRigidActor**, uint32_t) override {}
    // Adds up pairs, not calls, since one call may carry several.
    void onContact(const PxContactPairHeader&, const PxContactPair*, uint32_t count) override { contacts += count; }
    void onTrigger(PxTriggerPair*, uint32_t count) override { triggers += count; }
    void onAdvance(const PxRigidActor* const*, const PxTransform*, uint32_t) override {}
    uint32_t contacts = 0;
    uint32_t triggers = 0;
};

class KitSettingsTest : public KitTest
{
protected:
    void TearDown() override
    {
        // The scene is null if a test never made a world, or if it released its last one in a loop
        // and cleared the pointer.
        if (scene != nullptr)
            scene->release();
        KitTest::TearDown();
    }
    // Call this before adding actors or stepping, as the helpers below use `scene` unchecked. A
    // test that calls it again must release the previous scene first, because the pointer is
    // simply overwritten.
    void MakeWorld(uint32_t flags = 0)
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &SolveAndReport;
        desc.cpuDispatcher = &dispatcher;
        desc.flags = flags;
        scene = physics->createScene(desc);
        ASSERT_NE(nullptr, scene);
        scene->setSimulationEventCallback(&callback);
    }
    PxRigidStatic* AddStaticBox(const PxTransform& pose, const PxVec3& half, PxMaterial* material,
                                PxShapeFlags flags = PxShapeFlag::eSIMULATION_SHAPE)
    {
        PxRigidStatic* actor = physics->createRigidStatic(pose);
        actor->attachShape(*physics->createShape(PxBoxGeometry(half), material, false, flags));
        scene->addActor(*actor);
        return actor;
    }
    PxRigidDynamic* AddBox(const PxTransform& pose, const PxVec3& half, PxMaterial* material)
    {
        PxRigidDynamic* actor = physics->createRigidDynamic(pose);
        actor->attachShape(*physics->createShape(PxBoxGeometry(half), material));
        // Comes after the shape is attached, because the inertia is worked out from the actor's
        // shapes for the given mass of 1.
        PxRigidBodyExt::setMassAndUpdateInertia(*actor, 1.0f);
        scene->addActor(*actor);
        return actor;
    }
    // Each step is 0.02 s, so 50 steps make one second. fetchResults waits for the step to finish,
    // so poses and callback counts are up to date on return.
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            ASSERT_TRUE(scene->simulate(0.02f));
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }

    InlineDispatcher dispatcher;
    KitSettingsCountingCallback callback;
    PxScene* scene = nullptr;
};
} // namespace

TEST_F(KitSettingsTest, TheDefaultPairSlidesWithItsAveragedFriction)
{
    MakeWorld();
    PxMaterial* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    AddStaticBox(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)), PxVec3(50.0f, 0.5f, 50.0f), material);
    PxRigidDynamic* box = AddBox(PxTransform(PxVec3(0.0f, 0.5f, 0.0f)), PxVec3(0.5f, 0.5f, 0.5f), material);
    // Lets the resting contact form before the push, so that friction acts from the start of the
    // slide.
    Step(5);
    box->setLinearVelocity(PxVec3(5.0f, 0.0f, 0.0f));
    // Three seconds, well beyond the 5 / (0.6 * 9.81) = 0.85 s the box needs to stop, so the final
    // position is the whole slide.
    Step(150);
    // v^2 / (2 mu g): 2.12 m with friction 0.6; the product of the two (0.36) would give 3.5 m.
    EXPECT_NEAR(2.12f, box->getGlobalPose().p.x, 0.3f);
}

TEST_F(KitSettingsTest, StaticFrictionHoldsABoxOnASlopeItsDynamicFrictionWouldNot)
{
    struct Case
    {
        float staticFriction, dynamicFriction;
        bool holds;
    };
    // A slope holds while friction is at least its tangent, 0.365. Static 1.0 holds but dynamic
    // 0.1 alone would not, so the first case fails if static friction is ignored; with 0.2 for
    // both the box must slide.
    for (const Case& c : {Case{1.0f, 0.1f, true}, Case{0.2f, 0.2f, false}})
    {
        SCOPED_TRACE(c.staticFriction);
        MakeWorld();
        PxMaterial* material = physics->createMaterial(c.staticFriction, c.dynamicFriction, 0.0f);
        const float angle = 0.35f; // tan = 0.365
        // A turn about z, written with the half angle as quaternions require.
        const PxQuat tilt(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
        AddStaticBox(PxTransform(PxVec3(0.0f, 0.0f, 0.0f), tilt), PxVec3(20.0f, 0.5f, 5.0f), material);
        const PxVec3 up(-std::sin(angle), std::cos(angle), 0.0f);
        // Half the slab's thickness plus half the box, 0.5 + 0.5, along the slab's normal: the box
        // starts just touching, with no drop to disturb it.
        PxRigidDynamic* box = AddBox(PxTransform(PxVec3(up.x * 1.0f, up.y * 1.0f, 0.0f), tilt), PxVec3(0.5f, 0.5f, 0.5f),
                                     material);
        const PxVec3 start = box->getGlobalPose().p;
        // Two seconds. With friction 0.2 the box gains 9.81 * (0.343 - 0.2 * 0.939), about 1.5 m/s
        // each second, and slides some 3 m, far beyond the 0.5 asked for.
        Step(100);
        const PxVec3 end = box->getGlobalPose().p;
        const float moved = std::hypot(end.x - start.x, end.y - start.y);
        if (c.holds)
            EXPECT_LT(moved, 0.05f);
        else
            EXPECT_GT(moved, 0.5f);
        scene->release();
        // Cleared so that TearDown does not release the same scene again.
        scene = nullptr;
    }
}

TEST_F(KitSettingsTest, BouncesStopBelowTheBounceThreshold)
{
    for (const float threshold : {2.0f, 6.0f})
    {
        SCOPED_TRACE(threshold);
        MakeWorld();
        scene->setBounceThresholdVelocity(threshold);
        // Restitution 1 would return the ball almost to its starting height, so a missing bounce
        // can be put down to the threshold.
        PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 1.0f);
        AddStaticBox(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)), PxVec3(10.0f, 0.5f, 10.0f), material);
        PxRigidDynamic* ball = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 1.5f, 0.0f)));
        ball->attachShape(*physics->createShape(PxSphereGeometry(0.5f), material));
        scene->addActor(*ball);
        float highest = 0.0f;
        bool landed = false;
        for (int i = 0; i < 60; ++i)
        {
            Step(1);
            const float y = ball->getGlobalPose().p.y;
            // The ball rests at y = 0.5. Heights count only from the first landing on, as the
            // starting height of 1.5 would otherwise pass for a bounce.
            landed = landed || y < 0.55f;
            if (landed)
                highest = std::max(highest, y);
        }
        // Landing at about 4.4 m/s: a bounce above the 2 m/s threshold, none under 6 m/s.
        if (threshold < 4.0f)
            EXPECT_GT(highest, 1.0f);
        else
            EXPECT_LT(highest, 0.6f);
        scene->release();
        scene = nullptr;
    }
}

TEST_F(KitSettingsTest, AngularSpeedStaysWithinTheBodysLimit)
{
    MakeWorld();
    scene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    PxRigidDynamic* body = AddBox(PxTransform(PxVec3(0.0f, 0.0f, 0.0f)), PxVec3(0.5f, 0.5f, 0.5f), material);
    EXPECT_FLOAT_EQ(7.0f, body->getMaxAngularVelocity());
    for (const float limit : {7.0f, 50.0f})
    {
        body->setMaxAngularVelocity(limit);
        // Set above both limits, so the speed read after the step must be the limit itself. The
        // second round also shows that the limit can be raised and not just lowered.
        body->setAngularVelocity(PxVec3(0.0f, 100.0f, 0.0f));
        Step(1);
        EXPECT_NEAR(limit, body->getAngularVelocity().y, limit * 1e-4f);
    }
    body->setMaxAngularVelocity(-1.0f);
    // A negative limit leaves the previous value of 50 in place.
    EXPECT_FLOAT_EQ(50.0f, body->getMaxAngularVelocity()) << "refused";
}

TEST_F(KitSettingsTest, KinematicContactsAreReportedOnlyWhenTheSceneAsksForThem)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        bool secondKinematic; // else static
        bool trigger;
        bool reported;
    };
    // The boxes' centres are 0.8 apart and each is 1 wide, so they overlap by 0.2 in all cases and
    // silence must come from the flags. The two scene flags are independent: enabling static pairs
    // does not enable kinematic ones. The trigger is reported with neither flag set.
    const Case cases[] = {
        {"kinematic-static", 0, false, false, false},
        {"kinematic-static enabled", PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS, false, false, true},
        {"kinematic-kinematic", 0, true, false, false},
        {"kinematic-kinematic enabled", PxSceneFlag::eENABLE_KINEMATIC_PAIRS, true, false, true},
        {"kinematic-kinematic enabled for statics only", PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS, true, false,
         false},
        {"kinematic in a static trigger", 0, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeWorld(c.flags);
        // Zeroes the counts in place, because the scene keeps a pointer to this same object.
        callback = KitSettingsCountingCallback();
        PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 0.0f);
        PxRigidDynamic* mover = AddBox(PxTransform(PxVec3(0.0f, 0.0f, 0.0f)), PxVec3(0.5f, 0.5f, 0.5f), material);
        // Set once the actor is already in the scene, so the change must reach the live Bullet
        // body.
        mover->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
        if (c.secondKinematic)
        {
            PxRigidDynamic* other = AddBox(PxTransform(PxVec3(0.8f, 0.0f, 0.0f)), PxVec3(0.5f, 0.5f, 0.5f), material);
            other->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
        }
        else
            AddStaticBox(PxTransform(PxVec3(0.8f, 0.0f, 0.0f)), PxVec3(0.5f, 0.5f, 0.5f), material,
                         c.trigger ? PxShapeFlag::eTRIGGER_SHAPE : PxShapeFlag::eSIMULATION_SHAPE);
        Step(3);
        // The two counts are added so that one check serves both contact and trigger cases.
        EXPECT_EQ(c.reported, callback.contacts + callback.triggers > 0);
        scene->release();
        scene = nullptr;
    }
}

TEST_F(KitSettingsTest, AMaterialLivesWhileAShapeNamesIt)
{
    const uint32_t before = physics->getNbMaterials();
    PxMaterial* material = physics->createMaterial(0.3f, 0.2f, 0.1f);
    PxShape* shape = physics->createShape(PxSphereGeometry(1.0f), material);
    // One for the creator and one for the shape.
    EXPECT_EQ(2u, material->getReferenceCount());
    material->release(); // the creator (a scene going away) lets go
    EXPECT_EQ(before + 1, physics->getNbMaterials()) << "the shape still names it";
    EXPECT_EQ(material, shape->getMaterial(0));
    EXPECT_FLOAT_EQ(0.3f, shape->getMaterial(0)->getStaticFriction());
    // The creator has no reference left to give up. The call must be reported and must not take
    // the shape's, or the shape would be left with a dead material.
    material->release();
    ASSERT_FALSE(errors.reports.empty()) << "a second release is refused";

    PxMaterial* other = physics->createMaterial(0.5f, 0.5f, 0.0f);
    shape->setMaterials(&other, 1);
    // The total is unchanged because the old material left as `other` came in; had the old one
    // stayed, there would be two more than before.
    EXPECT_EQ(before + 1, physics->getNbMaterials()) << "the first one went with its last shape";
    shape->release();
    EXPECT_EQ(1u, other->getReferenceCount());
    other->release();
    EXPECT_EQ(before, physics->getNbMaterials());
}

TEST_F(KitSettingsTest, AShapeMovesWithinItsActorWithoutLeavingTheWorld)
{
    MakeWorld();
    PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    PxRigidDynamic* body = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
    PxShape* first = physics->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), material);
    PxShape* second = physics->createShape(PxSphereGeometry(0.5f), material);
    second->setLocalPose(PxTransform(PxVec3(0.0f, 1.0f, 0.0f)));
    body->attachShape(*first);
    body->attachShape(*second);
    scene->addActor(*body);
    // The id belongs to the body's broadphase entry. Taking the body out and adding it again would
    // give it a new one, so an equal id later shows that it was updated in place.
    const int id = body->getBulletBody()->getBroadphaseHandle()->m_uniqueId;

    second->setLocalPose(PxTransform(PxVec3(0.0f, 1.0f, 0.0f))); // unchanged
    second->setLocalPose(PxTransform(PxVec3(2.0f, 1.0f, 0.0f)));
    EXPECT_EQ(id, body->getBulletBody()->getBroadphaseHandle()->m_uniqueId);
    // The sphere's centre is now at x = 2 and its radius is 0.5, giving 2.5. Stale bounds would
    // still end near 0.5.
    EXPECT_NEAR(2.5f, scene->getContentBounds().maximum.x, 0.1f) << "the world sees the new pose";
    body->setCMassLocalPose(PxTransform(PxVec3(0.0f, 0.5f, 0.0f)));
    EXPECT_EQ(id, body->getBulletBody()->getBroadphaseHandle()->m_uniqueId);
    // Moving the centre of mass shifts the Bullet body's origin, so the shapes must be shifted
    // back by as much to stay put in the world.
    EXPECT_NEAR(2.5f, scene->getContentBounds().maximum.x, 0.1f) << "the actor kept its pose";
}

// Rigid bodies over the kit: their actors and the colliders they carry, mass and inertia with
// constraints, forces and impulses in every mode, kinematic bodies, sleeping, and refusals of
// non-finite poses.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsPairFilter.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsSimulation.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Transform/Transform.h"

using namespace physx;

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Looks the scene up afresh on each call, so the result belongs to the running test's own physics
// module. Neither pointer is checked, so call it only after PhysicsObjectTest::SetUp() has run.
PxScene& DefaultKitScene()
{
    return *GetPhysicsScene(GetDefaultPhysicsSceneHandle())->kitScene;
}

class RigidbodyTest : public PhysicsObjectTest
{
protected:
    // The base class goes first because the default scene has to exist before its gravity can be
    // set. With gravity at zero, a velocity read after a step comes from what the test applied; a
    // test that needs gravity turns it back on itself.
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        DefaultKitScene().setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    }
    // A body with a unit box collider on its own game object.
    Rigidbody& MakeBody(const char* name = "Body")
    {
        // The collider exists before the body does, so each body made here takes over a shape that
        // already had a static actor. No size is set, so the unit box is the collider's own
        // default.
        BoxCollider& box = Make<BoxCollider>(name);
        return Add<Rigidbody>(box.GetGameObject());
    }
    // ASSERT_TRUE inside a helper returns from the helper alone: a failed step marks the test as
    // failed, but the caller carries on. At the default length, 50 calls make one second.
    void Step(float length = 0.02f) { ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), length)); }
};
} // namespace

// Follows the shapes from static actor to body and back. The actor counts matter as much as the
// attached body: they show that an emptied static actor leaves the scene instead of lingering
// there, and that a destroyed body takes its dynamic actor with it.
TEST_F(RigidbodyTest, CollidersMoveOntoTheBodyAndBackToStaticActors)
{
    BoxCollider& box = Make<BoxCollider>("Body");
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody()) << "before the body: a static actor of its own";

    Rigidbody& body = Add<Rigidbody>(box.GetGameObject());
    ASSERT_NE(nullptr, body.GetActor());
    EXPECT_EQ(&DefaultKitScene(), body.GetActor()->getScene());
    EXPECT_EQ(&body, box.GetAttachedRigidbody()) << "an existing collider moves onto a new body";
    EXPECT_EQ(physicsfilter::kDynamicActor, box.GetShape()->getSimulationFilterData().word2);
    EXPECT_EQ(0u, DefaultKitScene().getNbActors(PxActorTypeFlag::eRIGID_STATIC));

    SphereCollider& child = Make<SphereCollider>("Child");
    child.GetGameObject().QueryTransform()->SetParent(box.GetGameObject().QueryTransform());
    // The sphere already got a shape when it was made, so this call rebuilds it under the new
    // parent. The count of 2 below (box and sphere) also shows that the rebuild replaces the old
    // shape instead of adding a third.
    child.CreateShape();
    EXPECT_EQ(&body, child.GetAttachedRigidbody()) << "a child collider joins its parent's body";
    EXPECT_EQ(2u, body.GetActor()->getNbShapes());

    // Destroys the component and not its game object, so both colliders outlive the body and each
    // needs an actor of its own again: two static actors, not one shared between them.
    DestroyObjectHighLevel(&body);
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());
    ASSERT_NE(nullptr, box.GetShape()) << "the colliders left behind get static actors";
    ASSERT_NE(nullptr, child.GetShape());
    EXPECT_EQ(2u, DefaultKitScene().getNbActors(PxActorTypeFlag::eRIGID_STATIC));
    EXPECT_EQ(0u, DefaultKitScene().getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC));
}

TEST_F(RigidbodyTest, ReparentingMovesTheShapeToTheNearestBody)
{
    Rigidbody& first = MakeBody("First");
    Rigidbody& second = MakeBody("Second");
    SphereCollider& loose = Make<SphereCollider>("Loose");
    Transform& looseTransform = *loose.GetGameObject().QueryTransform();
    ASSERT_EQ(nullptr, loose.GetAttachedRigidbody());

    // SetParent alone has to move the shape here, with no CreateShape call and no step in between.
    // The boxes and the sphere overlap at the origin, which does no harm because this test never
    // steps the scene.
    looseTransform.SetParent(first.QueryTransform());
    EXPECT_EQ(&first, loose.GetAttachedRigidbody());
    looseTransform.SetParent(second.QueryTransform());
    EXPECT_EQ(&second, loose.GetAttachedRigidbody());
    EXPECT_EQ(1u, first.GetActor()->getNbShapes()) << "the old body kept only its own collider";
    looseTransform.SetParent(nullptr);
    EXPECT_EQ(nullptr, loose.GetAttachedRigidbody());
    ASSERT_NE(nullptr, loose.GetShape());
    EXPECT_EQ(PxActorType::eRIGID_STATIC, loose.GetShape()->getActor()->getType());
}

// Out-of-range masses are clamped without being refused: zero, negative and NaN take the lower
// bound 1e-7, while 1e12 and infinity take the upper bound 1e9. The comparisons are exact, and the
// kit's actor is read as well, so the component and the kit cannot hold different values.
TEST_F(RigidbodyTest, MassIsClampedAndReachesTheKit)
{
    Rigidbody& body = MakeBody();
    const struct
    {
        float given;
        float stored;
    } cases[] = {{0.0f, 1e-7f}, {-3.0f, 1e-7f}, {1e12f, 1e9f}, {kNaN, 1e-7f}, {kInf, 1e9f}, {2.5f, 2.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        body.SetMass(c.given);
        EXPECT_EQ(c.stored, body.GetMass());
        EXPECT_EQ(c.stored, body.GetActor()->getMass());
    }
}

// The constraints are set before the velocities, so the rows show that the setters drop locked
// components at once, without a step: with kFreezePositionY, (1, 2, 3) is stored as (1, 0, 3).
// Position bits leave the inertia alone; a rotation bit makes the inertia of its axis read as
// zero. The bodies pile up at the origin, which is harmless as nothing is stepped.
TEST_F(RigidbodyTest, FreezeTable)
{
    const struct
    {
        int32_t constraints;
        Vector3f velocity;
        Vector3f angular;
        bool inertiaZero[3];
    } cases[] = {
        {0, {1, 2, 3}, {1, 2, 3}, {false, false, false}},
        {Rigidbody::kFreezePositionY, {1, 0, 3}, {1, 2, 3}, {false, false, false}},
        {Rigidbody::kFreezePosition, {0, 0, 0}, {1, 2, 3}, {false, false, false}},
        {Rigidbody::kFreezeRotationX, {1, 2, 3}, {0, 2, 3}, {true, false, false}},
        {Rigidbody::kFreezeRotation, {1, 2, 3}, {0, 0, 0}, {true, true, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.constraints);
        Rigidbody& body = MakeBody();
        body.SetConstraints(c.constraints);
        body.SetVelocity(Vector3f(1, 2, 3));
        body.SetAngularVelocity(Vector3f(1, 2, 3));
        EXPECT_EQ(c.velocity, body.GetVelocity());
        EXPECT_EQ(c.angular, body.GetAngularVelocity());
        const Vector3f inertia = body.GetInertiaTensor();
        // Comparing two booleans checks both directions: a locked axis must read exactly zero and
        // a free axis must not.
        EXPECT_EQ(c.inertiaZero[0], inertia.x == 0.0f) << "a locked axis has a zero inverse inertia";
        EXPECT_EQ(c.inertiaZero[1], inertia.y == 0.0f);
        EXPECT_EQ(c.inertiaZero[2], inertia.z == 0.0f);
    }
}

TEST_F(RigidbodyTest, FrozenRotationHoldsThroughSteps)
{
    Rigidbody& body = MakeBody();
    body.SetConstraints(Rigidbody::kFreezeRotation);
    // SetAngularVelocity would drop the locked components before they reached the kit, so the spin
    // is put straight on the actor. That leaves the step as the one place that can remove it.
    body.GetActor()->setAngularVelocity(PxVec3(0.0f, 5.0f, 0.0f)); // behind the body's back
    Step();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), body.GetAngularVelocity()) << "the step's write-back locks the axes";
    // Taken after the first step, so the check below is that ten more steps add no drift; it says
    // nothing about a turn made during the first one.
    const Quaternionf rotation = body.GetGameObject().QueryTransform()->GetRotation();
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(CompareApproximately(rotation, body.GetGameObject().QueryTransform()->GetRotation(), 1e-6f));

    body.SetConstraints(0);
    EXPECT_GT(body.GetInertiaTensor().y, 0.0f) << "clearing the bits recomputes the inertia from the shapes";
}

// A push of 1 along x on mass 2 gives these speeds: kForce 1 * 0.1 / 2 = 0.05, kImpulse 1 / 2 =
// 0.5, kVelocityChange 1 whatever the mass, kAcceleration 1 * 0.1 = 0.1 whatever the mass. The two
// modes that depend on the step's length show nothing until the step has run.
TEST_F(RigidbodyTest, ForceModeTable)
{
    // Mass 2, no gravity, one step of 0.1 s.
    const struct
    {
        int32_t mode;
        float immediate;
        float afterStep;
    } cases[] = {
        {Rigidbody::kForce, 0.0f, 0.05f},
        {Rigidbody::kImpulse, 0.5f, 0.5f},
        {Rigidbody::kVelocityChange, 1.0f, 1.0f},
        {Rigidbody::kAcceleration, 0.0f, 0.1f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Rigidbody& body = MakeBody();
        body.GetGameObject().QueryTransform()->SetPosition(Vector3f(10.0f * static_cast<float>(c.mode), 0.0f, 0.0f));
        // Hands the edited transform to the actor now, so the step starts from the new place.
        body.SyncFromTransform(true);
        body.SetMass(2.0f);
        body.AddForce(Vector3f(1.0f, 0.0f, 0.0f), c.mode);
        EXPECT_NEAR(c.immediate, body.GetVelocity().x, 1e-5f);
        Step(0.1f);
        EXPECT_NEAR(c.afterStep, body.GetVelocity().x, 1e-4f);
        // Removes the whole object, so a body from an earlier row is not stepped again with the
        // next one.
        DestroyObjectHighLevel(&body.GetGameObject());
    }
}

// Gravity is switched on again for this test; with the fixture's zero gravity, a body that stays
// put would prove nothing about kinematic bodies.
TEST_F(RigidbodyTest, KinematicBodiesIgnoreForcesAndFollowTheirTargets)
{
    Rigidbody& body = MakeBody();
    DefaultKitScene().setGravity(PxVec3(0.0f, -9.81f, 0.0f));
    LogEntryRecorder log;
    // Continuous detection is accepted while the body is dynamic. The recorder is already
    // listening, so the count of one shows that the single warning comes from the switch to
    // kinematic, which then replaces the kit's CCD flag with the speculative one.
    body.SetCollisionDetectionMode(Rigidbody::kContinuous);
    body.SetIsKinematic(true);
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ("Kinematic body only supports Speculative Continuous collision detection", log.entries[0].message);
    EXPECT_NE(0, body.GetActor()->getRigidBodyFlags() & PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD);
    EXPECT_EQ(0, body.GetActor()->getRigidBodyFlags() & PxRigidBodyFlag::eENABLE_CCD);

    body.AddForce(Vector3f(0.0f, 100.0f, 0.0f), Rigidbody::kImpulse);
    Step();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), body.GetGameObject().QueryTransform()->GetPosition())
        << "no gravity, no impulse on a kinematic body";

    body.ClearKinematicTargetPending();
    body.SetPosition(Vector3f(0.0f, 2.0f, 0.0f), false);
    Step();
    EXPECT_NEAR(2.0f, body.GetPosition().y, 1e-5f) << "the step reached the target";
}

// Five refused calls give five entries, one each and in call order, which is why entries[2]
// belongs to the quaternion of length 2 and entries[4] to the inertia tensor. A call added or
// moved here shifts those indices. Afterwards the pose must still be the initial one, so a refusal
// changes nothing.
TEST_F(RigidbodyTest, NonFinitePositionsAndNonUnitRotationsAreRefused)
{
    Rigidbody& body = MakeBody();
    LogEntryRecorder log;
    body.SetPosition(Vector3f(kNaN, 0.0f, 0.0f));
    body.SetPosition(Vector3f(0.0f, kInf, 0.0f));
    body.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 2.0f));
    body.SetRotation(Quaternionf(kNaN, 0.0f, 0.0f, 1.0f));
    // One zero component is enough to refuse the whole tensor, even though GetInertiaTensor itself
    // returns zero for an axis locked by a constraint. A value read from a frozen body can
    // therefore not be fed back here.
    body.SetInertiaTensor(Vector3f(1.0f, 0.0f, 1.0f));
    ASSERT_EQ(5u, log.entries.size());
    EXPECT_EQ("Rotation quaternions must be unit length.", log.entries[2].message);
    EXPECT_EQ("Inertia tensor must be larger then zero in all coordinates.", log.entries[4].message);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), body.GetPosition());
    EXPECT_EQ(1.0f, body.GetRotation().w);
    EXPECT_TRUE(IsFinite(body.GetInertiaTensor()));
}

TEST_F(RigidbodyTest, SleepingAndWaking)
{
    Rigidbody& body = MakeBody();
    EXPECT_FALSE(body.IsSleeping());
    body.Sleep();
    EXPECT_TRUE(body.IsSleeping());
    // An impulse acts at once, so the body must be awake straight after the call, with no step in
    // between.
    body.AddForce(Vector3f(1.0f, 0.0f, 0.0f), Rigidbody::kImpulse);
    EXPECT_FALSE(body.IsSleeping()) << "a push wakes the body";
    body.Sleep();
    body.WakeUp();
    EXPECT_FALSE(body.IsSleeping());
}

TEST_F(RigidbodyTest, StateSurvivesDeactivation)
{
    Rigidbody& body = MakeBody();
    body.SetMass(3.0f);
    // Three different values, so a swapped axis would show as well as a lost tensor.
    body.SetInertiaTensor(Vector3f(2.0f, 3.0f, 4.0f));
    body.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    // Deactivation takes the actor out of its scene but keeps it, so the body can still be read
    // while inactive. Activation must bring back the mass, inertia and velocity set beforehand.
    body.GetGameObject().SetActive(false);
    ASSERT_NE(nullptr, body.GetActor());
    EXPECT_EQ(nullptr, body.GetActor()->getScene()) << "inactive: an actor in no scene";
    body.GetGameObject().SetActive(true);
    EXPECT_EQ(&DefaultKitScene(), body.GetActor()->getScene());
    EXPECT_EQ(3.0f, body.GetActor()->getMass());
    EXPECT_EQ(Vector3f(2.0f, 3.0f, 4.0f), body.GetInertiaTensor());
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), body.GetVelocity());
}

TEST_F(RigidbodyTest, CenterOfMassSurvivesDeactivationAndKeepsThePose)
{
    Rigidbody& body = MakeBody();
    Transform& transform = *body.GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    body.SyncFromTransform(true);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), body.GetCenterOfMass()) << "automatic: the body's origin";

    // Moving the centre must not move the body: the position stays (1, 2, 3), while the world
    // centre becomes (1, 2, 3) + (0, 0.5, 0) = (1, 2.5, 3). Mixing up the two frames would shift
    // one by the other's offset.
    body.SetCenterOfMass(Vector3f(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), body.GetPosition()) << "the body stays where it is";
    body.GetGameObject().SetActive(false);
    body.GetGameObject().SetActive(true);
    EXPECT_EQ(Vector3f(0.0f, 0.5f, 0.0f), body.GetCenterOfMass());
    EXPECT_EQ(Vector3f(1.0f, 2.5f, 3.0f), body.GetWorldCenterOfMass());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), body.GetPosition());

    // Spinning about the centre of mass, not about the origin: the centre stays put while the
    // origin circles it.
    body.SetAngularVelocity(Vector3f(0.0f, 0.0f, 3.14159265f));
    // 50 steps of 0.02 s at pi radians per second make half a turn. The origin starts 0.5 below
    // the centre, at y = 2, and ends 0.5 above it, at y = 3. Near the top of the circle the height
    // hardly depends on the angle, so small integration errors stay within the tolerance.
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_NEAR(2.5f, body.GetWorldCenterOfMass().y, 1e-3f);
    EXPECT_NEAR(3.0f, transform.GetPosition().y, 0.02f) << "half a turn later the origin is above the centre";

    LogEntryRecorder log;
    body.SetCenterOfMass(Vector3f(kNaN, 0.0f, 0.0f));
    EXPECT_EQ(1u, log.entries.size());
    EXPECT_TRUE(IsFinite(body.GetCenterOfMass()));
}

// The third row shows the weighting: a box of side 2 has volume 8 and a unit box volume 1, so the
// centre lies at z = (8 * 0 + 1 * 3) / 9 = 1/3. An unweighted mean would give 1.5.
TEST_F(RigidbodyTest, AutomaticCenterOfMassIsTheShapesVolumeWeightedCentroid)
{
    // Boxes on one body, each (centre, size); one density, so volume weighs.
    const struct
    {
        std::vector<std::pair<Vector3f, Vector3f>> boxes;
        Vector3f centerOfMass;
    } cases[] = {
        {{{{0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}}, {0.0f, 1.0f, 0.0f}},
        {{{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, {{2.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}}, {1.0f, 0.0f, 0.0f}},
        {{{{0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}}, {{0.0f, 0.0f, 3.0f}, {1.0f, 1.0f, 1.0f}}}, {0.0f, 0.0f, 1.0f / 3.0f}},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        GameObject& object = Make<BoxCollider>("Body").GetGameObject();
        for (size_t i = 0; i < c.boxes.size(); ++i)
        {
            const auto& [center, size] = c.boxes[i];
            // Make has already put one box on the object, so the first entry reuses it. Adding a
            // box for every entry would leave an extra unit box at the origin and pull the
            // centroid towards it.
            BoxCollider& box = i == 0 ? *object.QueryComponent<BoxCollider>() : Add<BoxCollider>(object);
            box.SetCenter(center);
            box.SetSize(size);
        }
        // Added after the colliders are placed, so the centre tested here is the one computed when
        // the body is created; later shape changes have a test of their own.
        Rigidbody& body = Add<Rigidbody>(object);
        const Vector3f got = body.GetCenterOfMass();
        EXPECT_NEAR(c.centerOfMass.x, got.x, 1e-5f) << "case " << index;
        EXPECT_NEAR(c.centerOfMass.y, got.y, 1e-5f) << "case " << index;
        EXPECT_NEAR(c.centerOfMass.z, got.z, 1e-5f) << "case " << index;
        ++index;
    }
}

TEST_F(RigidbodyTest, AutomaticCenterOfMassFollowsShapeChangesUntilSetExplicitly)
{
    Rigidbody& body = MakeBody();
    BoxCollider& box = *body.GetGameObject().QueryComponent<BoxCollider>();
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), body.GetCenterOfMass()) << "a moved collider moves the centre";

    BoxCollider& second = Add<BoxCollider>(body.GetGameObject());
    // Two equal boxes at y = 1 and y = -1 average to 0, and destroying the second brings the
    // centre back to 1.
    second.SetCenter(Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(0.0f, body.GetCenterOfMass().y, 1e-5f) << "an added collider weighs in";
    DestroyObjectHighLevel(&second);
    EXPECT_NEAR(1.0f, body.GetCenterOfMass().y, 1e-5f) << "a removed one no longer does";

    body.SetCenterOfMass(Vector3f(0.5f, 0.0f, 0.0f));
    // An automatic centre would jump to (0, 3, 0) here, so an unchanged value shows that
    // SetCenterOfMass has switched the automatic one off.
    box.SetCenter(Vector3f(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(Vector3f(0.5f, 0.0f, 0.0f), body.GetCenterOfMass()) << "an explicit centre stays";
}

TEST_F(RigidbodyTest, OffsetShapeTurnsAboutItsCenterOfMassAndIsFoundWhereItIs)
{
    Rigidbody& body = MakeBody();
    Transform& transform = *body.GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    body.SyncFromTransform(true);
    body.GetGameObject().QueryComponent<BoxCollider>()->SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(Vector3f(4.0f, 1.0f, 0.0f), body.GetWorldCenterOfMass());
    EXPECT_EQ(Vector3f(4.0f, 0.0f, 0.0f), body.GetPosition()) << "the body's origin stays where it was";

    // Pushed along x at its origin, one unit below the centre: it turns about +z.
    body.AddForceAtPosition(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(4.0f, 0.0f, 0.0f), Rigidbody::kImpulse);
    // The linear change is impulse / mass, whatever the lever. The lever from the centre is (0,
    // -1, 0), and (0, -1, 0) x (1, 0, 0) = (0, 0, 1), hence the turn about +z. The mass is read
    // back because this test never sets it.
    EXPECT_NEAR(1.0f / body.GetMass(), body.GetVelocity().x, 1e-5f);
    EXPECT_GT(body.GetAngularVelocity().z, 0.1f);

    // Queries find the box around the centre of mass, not around the body's origin.
    body.SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    body.SetAngularVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    RaycastHit hit{};
    // The box is centred at y = 1 with half size 0.5, so a ray coming down from y = 5 meets its
    // top at 1.5. A shape placed around the origin would be hit at 0.5, and one offset twice at
    // 2.5.
    ASSERT_TRUE(GetPhysicsManagerPtr()->GetPhysicsQuery().Raycast(GetDefaultPhysicsSceneHandle(),
                                                                  Vector3f(4.0f, 5.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f),
                                                                  INFINITY, hit, ~0u, 0));
    EXPECT_NEAR(1.5f, hit.point.y, 1e-4f);
}

TEST_F(RigidbodyTest, ForceAtPositionPushesLikeAForceAndTurnsByItsLever)
{
    // An impulse of (0, 0, 1) at the body's centre plus a lever: the same linear velocity change
    // as a central one, and a turn about lever x impulse.
    const struct
    {
        Vector3f lever;
        Vector3f turnAxis; // the sign of the angular velocity per component
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(index);
        Rigidbody& body = MakeBody();
        // The index moves on here, after SCOPED_TRACE has taken its value, so the trace still
        // names the current row.
        body.GetGameObject().QueryTransform()->SetPosition(Vector3f(10.0f * static_cast<float>(index++), 0.0f, 0.0f));
        body.SyncFromTransform(true);
        body.SetMass(2.0f);
        body.AddForceAtPosition(Vector3f(0.0f, 0.0f, 1.0f), body.GetWorldCenterOfMass() + c.lever, Rigidbody::kImpulse);
        // An impulse of 1 on mass 2 gives 0.5 in every row: the lever adds spin and takes nothing
        // from the linear part.
        EXPECT_NEAR(0.5f, body.GetVelocity().z, 1e-5f);
        const Vector3f spin = body.GetAngularVelocity();
        for (int axis = 0; axis < 3; ++axis)
        {
            // An axis with no expected turn must stay at zero. On the others, multiplying by the
            // expected sign makes a turn the right way positive: for the lever (1, 0, 0), (1, 0,
            // 0) x (0, 0, 1) = (0, -1, 0), so a negative y spin passes.
            if (c.turnAxis[axis] == 0.0f)
                EXPECT_NEAR(0.0f, spin[axis], 1e-5f) << "axis " << axis;
            else
                EXPECT_GT(spin[axis] * c.turnAxis[axis], 0.1f) << "axis " << axis;
        }
        DestroyObjectHighLevel(&body.GetGameObject());
    }
}

TEST_F(RigidbodyTest, MoveRotationTurnsDynamicBodiesAtOnceAndKinematicOnesByTheStep)
{
    const Quaternionf quarter(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)); // a quarter turn about y
    Rigidbody& dynamic = MakeBody("Dynamic");
    dynamic.MoveRotation(quarter);
    EXPECT_NEAR(quarter.y, dynamic.GetRotation().y, 1e-5f);

    Rigidbody& kinematic = MakeBody("Kinematic");
    kinematic.GetGameObject().QueryTransform()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f)); // apart: no touch
    SyncTransforms(); // the edit is in the kit before the body turns kinematic
    kinematic.SetIsKinematic(true);
    kinematic.MoveRotation(quarter);
    EXPECT_NEAR(0.0f, kinematic.GetRotation().y, 1e-6f) << "a target, reached by the step";
    // False straight after MoveRotation although the step has not turned the body yet, so this
    // flag cannot be read as "target not reached".
    EXPECT_FALSE(kinematic.IsKinematicTargetPending());
    Step();
    EXPECT_NEAR(quarter.y, kinematic.GetRotation().y, 1e-5f);

    LogEntryRecorder log;
    dynamic.MoveRotation(Quaternionf(0.0f, 0.0f, 0.0f, 2.0f));
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ("Rotation quaternions must be unit length.", log.entries[0].message);
    EXPECT_NEAR(quarter.y, dynamic.GetRotation().y, 1e-5f);
}

namespace
{
// A body as an older version stored it: the rotation switch in place of the constraints.
struct StoredBody
{
    // Chooses the branch in Transfer and is also the version written into the type tree, so the
    // data and its description agree. The order of the fields matters: the test's table fills them
    // by position.
    int16_t version = 1;
    float mass = 3.0f;
    // When false, a version 1 body is written without its rotation switch at all, which is not the
    // same as a switch stored as false.
    bool storeFreeze = true;
    bool freezeRotation = false;
    int32_t constraints = 0;

    // Runs once over the type tree generator and once over the writer. Both passes must take the
    // same branch, or the tree would describe a layout the bytes do not have; so no field may
    // change between them.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mass, "m_Mass");
        if (version >= 2)
            transfer.Transfer(constraints, "m_Constraints");
        else if (storeFreeze)
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
        transfer.Align();
    }
    // Builds the type tree of the old layout, writes the bytes in that layout, then lets the body
    // read them through SafeBinaryRead, which goes by the tree and not by the body's current
    // layout. Returns false if the reader reports an error.
    bool ReadInto(Rigidbody& body)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        generate.BeginTransfer("Base", "Rigidbody", kMetaNone);
        generate.SetVersion(version);
        Transfer(generate);
        generate.EndTransfer();
        BinaryWrite writer;
        Transfer(writer);
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), kTransferNoOptions);
        body.VirtualTransfer(reader);
        return !reader.HasError();
    }
};
} // namespace

TEST_F(RigidbodyTest, OlderStoredBodiesReadTheirRotationSwitchAsConstraints)
{
    const struct
    {
        const char* name;
        StoredBody stored;
        int32_t constraints;
    } cases[] = {
        {"version 1, frozen", {1, 3.0f, true, true, 0}, Rigidbody::kFreezeRotation},
        {"version 1, free", {1, 3.0f, true, false, 0}, 0},
        {"version 1 without the switch", {1, 3.0f, false, false, 0}, Rigidbody::kFreezeRotation},
        {"version 2", {2, 3.0f, false, false, Rigidbody::kFreezePositionY}, Rigidbody::kFreezePositionY},
    };
    // Copied per row because ReadInto is not const, while the table is.
    for (auto c : cases)
    {
        SCOPED_TRACE(c.name);
        // This body has no game object, so it is destroyed singly at the end of the row.
        Rigidbody* body = CreateObjectFromCode<Rigidbody>();
        // Starting from a third value means that a read which left the constraints untouched would
        // fail in every row.
        body->SetConstraints(Rigidbody::kFreezePositionX); // neither expected value
        ASSERT_TRUE(c.stored.ReadInto(*body));
        EXPECT_EQ(c.constraints, body->GetConstraints());
        EXPECT_EQ(3.0f, body->GetMass());
        DestroySingleObject(body);
    }
}

TEST_F(RigidbodyTest, NonFiniteMotionIsRefusedAndNeverReachesTheTransform)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    Rigidbody& body = MakeBody();
    body.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    const struct
    {
        const char* what;
        // A plain function pointer, so the lambdas below must not capture. They can still use kNaN
        // and kInf because those are compile-time constants.
        void (*call)(Rigidbody& body);
    } cases[] = {
        {"velocity", [](Rigidbody& b) { b.SetVelocity(Vector3f(kNaN, 0.0f, 0.0f)); }},
        {"angular velocity", [](Rigidbody& b) { b.SetAngularVelocity(Vector3f(0.0f, kInf, 0.0f)); }},
        {"force", [](Rigidbody& b) { b.AddForce(Vector3f(0.0f, 0.0f, -kInf), Rigidbody::kImpulse); }},
        {"force at a point", [](Rigidbody& b) { b.AddForceAtPosition(Vector3f(kNaN, 1.0f, 0.0f), Vector3f(), 0); }},
        {"point of a force", [](Rigidbody& b) { b.AddForceAtPosition(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(kInf, 0, 0), 1); }},
        {"kinematic target", [](Rigidbody& b) { b.SetKinematicTarget(Vector3f(kNaN, 0, 0), Quaternionf(0, 0, 0, 1)); }},
    };
    // The rows share one body, so each refusal must leave the velocity at (1, 0, 0) for the next.
    // The recorder is made anew per row, which keeps the count at one. AddForceAtPosition has to
    // check both arguments: a finite force at an infinite point is refused too.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogEntryRecorder log;
        c.call(body);
        EXPECT_EQ(1u, log.entries.size()) << "refused with a log entry";
        EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), body.GetVelocity());
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), body.GetAngularVelocity());
    }
    // Some force modes take effect in the step and would not show in the velocities read above, so
    // a step is run to bring out any bad value that was kept.
    Step();
    EXPECT_TRUE(IsFinite(body.GetGameObject().QueryTransform()->GetPosition()));
}

TEST_F(RigidbodyTest, SolverCountsInertiaRotationAndVelocityLimitsSurviveARecreation)
{
    Rigidbody& body = MakeBody();
    EXPECT_EQ(6, body.GetSolverIterations()) << "the manager's defaults";
    EXPECT_EQ(1, body.GetSolverVelocityIterations());
    EXPECT_FLOAT_EQ(50.0f, body.GetMaxAngularVelocity()) << "the manager's maximum angular speed";
    // Counts are clamped to 1..255 and not refused: 0 becomes 1 and 300 becomes 255. The kit takes
    // both counts in one call, so each setter has to pass the other's current value along.
    body.SetSolverIterations(0);
    EXPECT_EQ(1, body.GetSolverIterations());
    body.SetSolverVelocityIterations(300);
    EXPECT_EQ(255, body.GetSolverVelocityIterations());
    EXPECT_EQ(1, body.GetSolverIterations()) << "each setter keeps the other count";
    body.SetSolverIterations(12);
    body.SetMaxAngularVelocity(20.0f);
    body.SetMaxDepenetrationVelocity(3.0f);
    const Quaternionf quarter(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    body.SetInertiaTensorRotation(quarter);
    EXPECT_NEAR(quarter.y, body.GetInertiaTensorRotation().y, 1e-6f);

    // The values set so far differ from the defaults checked at the top (6, 1 and 50), so a body
    // that fell back to them on activation would be caught.
    body.GetGameObject().SetActive(false);
    body.GetGameObject().SetActive(true);
    EXPECT_EQ(12, body.GetSolverIterations());
    EXPECT_EQ(255, body.GetSolverVelocityIterations());
    EXPECT_FLOAT_EQ(20.0f, body.GetMaxAngularVelocity());
    EXPECT_FLOAT_EQ(3.0f, body.GetMaxDepenetrationVelocity());
    EXPECT_NEAR(quarter.y, body.GetInertiaTensorRotation().y, 1e-6f) << "an explicit tensor frame stays";

    LogEntryRecorder log;
    // Unlike the solver counts, a zero speed is refused with a log entry and the earlier 3 stays.
    body.SetMaxDepenetrationVelocity(0.0f);
    body.SetInertiaTensorRotation(Quaternionf(0.0f, 0.0f, 0.0f, 3.0f));
    EXPECT_EQ(2u, log.entries.size());
    EXPECT_FLOAT_EQ(3.0f, body.GetMaxDepenetrationVelocity());
}

// Which pairs the simulation keeps, simulated: ignored collider pairs neither collide nor
// trigger, filter changes reach pairs whose objects do not move, continuous detection stops
// fast bodies at thin walls, kinematic bodies moved by animation sweep to their targets, and
// bodies keep their broad-phase entry while their colliders keep their poses.
#include <cmath>
#include <limits>
#include <string>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsSimulation.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/SimulationCallbackReceiver.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include <BulletDynamics/Dynamics/btRigidBody.h>

using namespace physx;

namespace
{
// Steps small scenes at 0.02 s a step and reads poses, velocities and trigger counts back to see
// which pairs took effect. A test makes boxes and balls, changes a rule or a transform, then calls
// Step, or SyncTransforms when the edit should arrive without any time passing. The tests work in
// the default scene, so those that loop over cases destroy their objects before the next case. The
// step length is also part of expected values: a kinematic move of 0.2 in one step means a speed
// of 0.2 / 0.02 = 10.
constexpr float kFilteringStep = 0.02f;

// Looks the scene up anew on each call and does not check the result, so it may be used only while
// the default scene exists.
PhysicsScene& FilteringScene()
{
    return *GetPhysicsScene(GetDefaultPhysicsSceneHandle());
}

class PhysicsFilteringTest : public PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        // Set for each test, because some tests switch gravity off on the scene itself while
        // others need bodies to fall or rest.
        FilteringScene().kitScene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
    }
    // A failed step ends only this helper, not the test that called it; the failure is recorded
    // and the test runs on.
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), kFilteringStep));
    }
    // Has no body, so the box stands still as a static collider unless the test adds a Rigidbody
    // to it.
    BoxCollider& MakeBox(const char* name, const Vector3f& position, const Vector3f& size)
    {
        BoxCollider& box = Make<BoxCollider>(name);
        box.GetGameObject().QueryTransform()->SetPosition(position);
        box.SetSize(size);
        return box;
    }
    // The collider comes first and the body is added to the same object; callers get the body and
    // look the collider up when they need it.
    Rigidbody& MakeBall(const char* name, const Vector3f& position, float radius = 0.5f)
    {
        SphereCollider& ball = Make<SphereCollider>(name);
        ball.SetRadius(radius);
        ball.GetGameObject().QueryTransform()->SetPosition(position);
        return Add<Rigidbody>(ball.GetGameObject());
    }
    // The trigger overlaps the scene keeps after its deliveries (each began with "OnTriggerEnter").
    size_t TriggerPairs() const
    {
        const SimulationCallbackReceiver& receiver = *FilteringScene().callbackReceiver;
        // The receiver keeps its pairs in two groups; the sum does not depend on which of them a
        // pair was put in.
        return receiver.GetQuietPairCount() + receiver.GetStayPairCount();
    }
    float HeightOf(const Component& component) const { return component.GetGameObject().QueryTransform()->GetPosition().y; }
};
} // namespace

TEST_F(PhysicsFilteringTest, AnIgnoredPairNeitherCollidesNorTriggers)
{
    // The first round is the control: it shows that the same objects do collide and trigger when
    // nothing is ignored.
    for (const bool ignored : {false, true})
    {
        SCOPED_TRACE(ignored ? "ignored" : "not ignored");
        // One unit high and centred at -0.5, so its top is at y = 0 and a ball of radius 0.5 rests
        // with its centre at 0.5.
        BoxCollider& ground = MakeBox("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f));
        Rigidbody& ball = MakeBall("Ball", Vector3f(0.0f, 1.0f, 0.0f));
        Collider& ballCollider = *ball.GetGameObject().QueryComponent<Collider>();
        ballCollider.IgnoreCollision(ground, ignored);
        BoxCollider& zone = MakeBox("Zone", Vector3f(20.0f, 0.0f, 0.0f), Vector3f(4.0f, 4.0f, 4.0f));
        zone.SetIsTrigger(true);
        Rigidbody& visitor = MakeBall("Visitor", Vector3f(20.0f, 0.0f, 0.0f));
        // Kinematic, so it stays in the middle of the zone; a dynamic ball would fall out during
        // the 60 steps.
        visitor.SetIsKinematic(true);
        visitor.GetGameObject().QueryComponent<Collider>()->IgnoreCollision(zone, ignored);

        // 60 steps are 1.2 s. A free fall over that time is about 0.5 x 9.81 x 1.44 = 7 units, so
        // an unstopped ball ends near y = -6, far below the bound of -1.5.
        Step(60);
        if (ignored)
            EXPECT_LT(HeightOf(ball), -1.5f) << "the ball falls through the ground it ignores";
        else
            EXPECT_NEAR(0.5f, HeightOf(ball), 0.05f) << "the ball rests on the ground";
        EXPECT_EQ(ignored ? 0u : 1u, TriggerPairs()) << "an ignored pair sends no \"OnTriggerEnter\"";

        for (Component* component : {static_cast<Component*>(&ground), static_cast<Component*>(&ball),
                                     static_cast<Component*>(&zone), static_cast<Component*>(&visitor)})
            DestroyObjectHighLevel(&component->GetGameObject());
        // Lets the scene deal with the destroyed objects before the next round builds in the same
        // place and counts trigger pairs again.
        Step();
    }
}

TEST_F(PhysicsFilteringTest, AFilterChangeReachesAPairWhoseObjectsStandStill)
{
    // A unit standing in a zone it may not touch; then the rule changes and nothing moves.
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything and
        // receive all they change as arguments.
        void (*change)(PhysicsManager& manager, GameObject& unit, Collider& zone, Collider& unitCollider);
    };
    const Case cases[] = {
        {"the layer matrix lets the layers meet",
         [](PhysicsManager& manager, GameObject&, Collider&, Collider&) { manager.IgnoreLayerCollision(8, 9, false); }},
        {"the unit moves to a layer that meets the zone's",
         [](PhysicsManager&, GameObject& unit, Collider&, Collider&) { unit.SetLayer(10); }},
        {"the pair is no longer ignored",
         [](PhysicsManager& manager, GameObject&, Collider& zone, Collider& unitCollider)
         {
             // This case starts with two refusals, the layer rule and the ignored pair; lifting
             // just one would still keep the pair apart.
             manager.IgnoreLayerCollision(8, 9, false);
             unitCollider.IgnoreCollision(zone, false);
         }},
    };
    PhysicsManager& manager = *GetPhysicsManagerPtr();
    for (const Case& c : cases)
        for (const bool kinematic : {true, false})
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(kinematic ? "a kinematic unit" : "a resting dynamic unit");
            // Set again for each run, because two of the changes lift this rule and the next run
            // would otherwise start with the pair already allowed.
            manager.IgnoreLayerCollision(8, 9, true);
            BoxCollider& zone = MakeBox("Zone", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 4.0f, 4.0f));
            zone.SetIsTrigger(true);
            zone.GetGameObject().SetLayer(8);
            // Made away from the zone: the two first overlap under the rule that refuses them.
            Rigidbody& unit = MakeBall("Unit", Vector3f(0.0f, 50.0f, 0.0f));
            unit.SetIsKinematic(kinematic);
            unit.SetUseGravity(false);
            unit.GetGameObject().SetLayer(9);
            Collider& unitCollider = *unit.GetGameObject().QueryComponent<Collider>();
            // Picks the case by its text, so this string must stay the same as the one in the
            // table.
            if (std::string(c.what) == "the pair is no longer ignored")
                unitCollider.IgnoreCollision(zone, true);
            Step();
            unit.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
            // Long enough for the broad phase to settle and a still dynamic body to fall asleep.
            Step(150);
            // The control: unit and zone overlap by now, yet no pair is kept. Without this check,
            // the single pair found later could have been there before the change.
            ASSERT_EQ(0u, TriggerPairs());
            if (!kinematic)
            {
                // A sleeping body is the harder case, since the changed rule must reach a pair
                // while neither object gives the simulation a reason to look at it again.
                ASSERT_TRUE(unit.IsSleeping());
            }

            c.change(manager, unit.GetGameObject(), zone, unitCollider);
            // A single step, so a change that took effect only later would fail the test.
            Step();
            EXPECT_EQ(1u, TriggerPairs()) << "\"OnTriggerEnter\" on the next step";
            EXPECT_FLOAT_EQ(0.0f, unit.GetGameObject().QueryTransform()->GetPosition().x) << "nothing moved";

            DestroyObjectHighLevel(&zone.GetGameObject());
            DestroyObjectHighLevel(&unit.GetGameObject());
            Step();
        }
}

TEST_F(PhysicsFilteringTest, ContinuousModesStopAFastBodyAtAThinWall)
{
    for (const int32_t mode : {0, 1, 2, 3})
    {
        SCOPED_TRACE(mode);
        // Without gravity the bullet flies straight along x, and its x position alone tells
        // whether it passed the wall.
        FilteringScene().kitScene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
        BoxCollider& wall = MakeBox("Wall", Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.05f, 4.0f, 4.0f));
        Rigidbody& bullet = MakeBall("Bullet", Vector3f(0.0f, 0.0f, 0.0f), 0.1f);
        bullet.SetCollisionDetectionMode(mode);
        bullet.SetVelocity(Vector3f(150.0f, 0.0f, 0.0f)); // 3 m a step: far beyond its own size
        // At 3 units a step a discrete bullet goes from 3 straight to 6. The wall covers 4.975 to
        // 5.025 and the ball reaches only 0.1 from its centre, so no step ends with the two
        // touching.
        Step(10);
        const float x = bullet.GetGameObject().QueryTransform()->GetPosition().x;
        if (mode == 0)
            EXPECT_GT(x, 5.0f) << "discrete detection lets it through";
        else
            EXPECT_LT(x, 5.0f) << "continuous detection stops it at the wall";
        DestroyObjectHighLevel(&wall.GetGameObject());
        DestroyObjectHighLevel(&bullet.GetGameObject());
    }
}

TEST_F(PhysicsFilteringTest, AnimationMovesAKinematicBodyByItsTargetAndScriptsPlaceIt)
{
    const PhysicsTransformSystems& systems = GetPhysicsTransformSystems();
    // The index is used as a shift count below, and a negative shift is undefined in C++.
    ASSERT_GE(systems.bodyAnimation, 0);
    Rigidbody& animated = MakeBall("Animated", Vector3f(0.0f, 0.0f, 0.0f));
    animated.SetIsKinematic(true);
    Rigidbody& scripted = MakeBall("Scripted", Vector3f(0.0f, 10.0f, 0.0f));
    scripted.SetIsKinematic(true);
    Step();

    // Passes a mask with the animation system's bit alone, so the change is marked as coming from
    // animation and not as an ordinary edit like the scripted body's below.
    animated.GetGameObject().QueryTransform()->SetLocalPositionNotifying(Vector3f(0.2f, 0.0f, 0.0f),
                                                                          uint64_t(1) << systems.bodyAnimation);
    // Animation writes its hierarchies in jobs and queues them afterwards.
    GetTransformChangeDispatch().QueueHierarchyIfChanged(
        *animated.GetGameObject().QueryTransform()->GetTransformAccess().hierarchy);
    scripted.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.2f, 10.0f, 0.0f));
    SyncTransforms();
    EXPECT_FLOAT_EQ(0.0f, animated.GetActor()->getGlobalPose().p.x) << "not teleported";
    PxTransform target;
    // The kit reports a target only when one has been set, so success here shows that the sync
    // turned the animated position into a move for the next step.
    ASSERT_TRUE(animated.GetActor()->getKinematicTarget(target));
    EXPECT_FLOAT_EQ(0.2f, target.p.x);
    EXPECT_FLOAT_EQ(0.2f, scripted.GetActor()->getGlobalPose().p.x) << "a script's edit places the body";

    Step();
    EXPECT_NEAR(0.2f, animated.GetActor()->getGlobalPose().p.x, 1e-5f);
    EXPECT_NEAR(0.2f / kFilteringStep, animated.GetActor()->getLinearVelocity().x, 1e-2f)
        << "the target was reached by moving there";
    EXPECT_NEAR(0.0f, scripted.GetActor()->getLinearVelocity().x, 1e-4f) << "a teleport carries no velocity";
}

TEST_F(PhysicsFilteringTest, MovePositionSweepsAKinematicBodyAndPlacesADynamicOne)
{
    FilteringScene().kitScene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    Rigidbody& pusher = MakeBall("Pusher", Vector3f(0.0f, 0.0f, 0.0f));
    pusher.SetIsKinematic(true);
    // Both balls have a radius of 0.5, so centres 1.05 apart leave a gap of 0.05. They do not
    // touch at first, and the pusher's move of 0.2 closes the gap and goes 0.15 further.
    Rigidbody& pushed = MakeBall("Pushed", Vector3f(1.05f, 0.0f, 0.0f));
    Step();
    pusher.MovePosition(Vector3f(0.2f, 0.0f, 0.0f));
    // MovePosition on a kinematic body only sets a target; the pose stays where it was until the
    // next step.
    EXPECT_FLOAT_EQ(0.0f, pusher.GetActor()->getGlobalPose().p.x);
    Step();
    EXPECT_NEAR(0.2f, pusher.GetActor()->getGlobalPose().p.x, 1e-5f);
    EXPECT_GT(pushed.GetVelocity().x, 1.0f) << "the kinematic body pushed what it met";

    pushed.MovePosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(5.0f, pushed.GetActor()->getGlobalPose().p.x) << "a dynamic body is placed at once";

    // Made only now, so that the count covers the refused position and nothing logged earlier.
    LogEntryRecorder log;
    pusher.MovePosition(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f));
    EXPECT_EQ(1u, log.entries.size());
    Step();
    // A NaN that got as far as the body would be copied to the transform by the step, so a finite
    // position shows that it was refused before that.
    EXPECT_TRUE(std::isfinite(pusher.GetGameObject().QueryTransform()->GetPosition().x));
}

TEST_F(PhysicsFilteringTest, ABodyKeepsItsBroadPhaseEntryWhileItsCollidersKeepTheirPoses)
{
    BoxCollider& ground = MakeBox("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f));
    (void)ground;
    BoxCollider& box = MakeBox("Box", Vector3f(0.0f, 0.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    Rigidbody& body = Add<Rigidbody>(box.GetGameObject());
    GameObject* child = CreateGameObjectWithHideFlags("Child", true, 0, "Transform", nullptr);
    // This child is made directly and not through Make, so its ID is entered by hand among the
    // objects the fixture has made.
    m_Made.push_back(child->GetInstanceID());
    child->QueryTransform()->SetParent(box.GetGameObject().QueryTransform(), false);
    child->QueryTransform()->SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    // The child has no body of its own, so this collider becomes a second shape of the parent's
    // body.
    BoxCollider& hat = Add<BoxCollider>(*child);
    hat.SetSize(Vector3f(0.5f, 0.5f, 0.5f));
    Step(5);
    const btBroadphaseProxy* proxy = body.GetActor()->getBulletBody()->getBroadphaseHandle();
    ASSERT_NE(nullptr, proxy);
    // Bullet gives each new broad-phase entry its own number, so taking the body out of the world
    // and adding it again would change it. The number is copied because the entry could be freed,
    // and a new one might even reuse its address.
    const int id = proxy->m_uniqueId;

    box.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.5f, 0.1f)); // the body moves, the hat with it
    Step();
    EXPECT_EQ(id, body.GetActor()->getBulletBody()->getBroadphaseHandle()->m_uniqueId)
        << "no collider pose changed: the body stayed in the world";

    child->QueryTransform()->SetLocalPosition(Vector3f(0.3f, 1.0f, 0.0f)); // the hat moves on the body
    SyncTransforms();
    EXPECT_EQ(id, body.GetActor()->getBulletBody()->getBroadphaseHandle()->m_uniqueId)
        << "the compound took the new pose in place";
    // Shows that the edit did arrive: an unchanged entry would prove nothing if the new pose had
    // been lost. The pose is relative to the body, hence 0.3 wherever the box stands.
    EXPECT_NEAR(0.3f, hat.GetShape()->getLocalPose().p.x, 1e-5f);
}

// The physics step through the engine: bodies falling onto colliders and resting, refusals, the
// deferred warnings, write-back, interpolation and extrapolation, and determinism over worker
// counts.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsPlayerLoop.h"
#include "Modules/Physics/PhysicsSimulation.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Transform/Transform.h"

using namespace physx;

// A component that follows its body's velocity the way an audio listener would: it records each
// velocity it is told of and where its transform stood at that moment.
class VelocityListener : public Component
{
    DECLARE_OBJECT_CLASS(VelocityListener, Component)
public:
    VelocityListener(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    ~VelocityListener() override = default;
    // A bit mask with one bit per message id; the velocity change is the one message this
    // component asks for.
    uint32_t GetSupportedMessages() override { return 1u << kOnDidVelocityChange.GetMessageID(); }

    struct Heard
    {
        Vector3f velocity;
        Vector3f position;
    };
    std::vector<Heard> heard;
    // Optional hook, run after the message has been recorded, so a test can act in the middle of
    // the write-back.
    std::function<void()> onHeard;
};

template <class TransferFunction>
void VelocityListener::Transfer(TransferFunction& transfer)
{
    // Passes on the base class's data alone. The recorded messages and the hook are test state and
    // are not serialized.
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(VelocityListener, 950100, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(VelocityListener)

namespace
{
void OnDidVelocityChange(Object* receiver, int, MessageData& data)
{
    VelocityListener& listener = *static_cast<VelocityListener*>(receiver);
    // The message carries a pointer to the velocity, so the value is copied. The position is read
    // now, not later, because the tests check what the transform held when the message arrived.
    listener.heard.push_back({*data.GetData<const Vector3f*>(), listener.QueryTransform()->GetPosition()});
    // Runs a copy of the hook, so the hook may replace onHeard or destroy the listener without
    // pulling away the function being executed. An empty hook tests false and is skipped.
    if (std::function hook = listener.onHeard)
        hook();
}

void InitVelocityListener()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<VelocityListener>(), kOnDidVelocityChange, &OnDidVelocityChange,
                                    kOnDidVelocityChange.parameterType);
    // Built after the registration, since a table built earlier could not take the new callback
    // into account.
    handler.BuildSupportTable();
}

ObjectModelTestStep s_VelocityListenerStep(13, &InitVelocityListener, nullptr);

// Fifty steps make one second, so 150 steps in a test cover 3 seconds.
constexpr float kStep = 0.02f;

PhysicsScene& DefaultScene()
{
    // Looks the scene up on every call and dereferences the result unchecked, so the physics
    // manager must be installed first.
    return *GetPhysicsScene(GetDefaultPhysicsSceneHandle());
}

class PhysicsSimulationTest : public PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        // Set here so the falling tests do not rest on a default. The base SetUp has to run first,
        // because the scene comes from the manager it installs. Tests that want bodies to drift
        // freely set gravity back to zero.
        DefaultScene().kitScene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
    }
    // A ground box (top at y = 0) and a ball of radius 0.5 dropped from y = 3.
    Rigidbody& DropBallOnBox()
    {
        BoxCollider& ground = Make<BoxCollider>("Ground");
        ground.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        ground.SetSize(Vector3f(10.0f, 1.0f, 10.0f));
        SphereCollider& ball = Make<SphereCollider>("Ball");
        ball.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.3f, 3.0f, -0.2f));
        // The ball's new position is not synced here; the step does that before it simulates. Ball
        // and ground then touch when the ball's centre is at y = 0.5.
        Rigidbody& body = Add<Rigidbody>(ball.GetGameObject());
        return body;
    }
};
} // namespace

TEST_F(PhysicsSimulationTest, SphereDroppedOnABoxRestsOnTop)
{
    Rigidbody& body = DropBallOnBox();
    const Transform& transform = *body.QueryTransform();
    float lowest = 3.0f;
    // Falling the 2.5 units to contact takes about 0.71 seconds, or 36 steps. The rest of the 150
    // gives the ball time to settle.
    for (int i = 0; i < 150; ++i)
    {
        ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), kStep));
        // Tracked on every step, because a brief dip at impact would not show in the final pose.
        // The ball lands at about 7 units per second, which is 0.14 per step, so a dip to roughly
        // 0.36 is to be expected.
        lowest = std::min(lowest, transform.GetPosition().y);
    }
    EXPECT_NEAR(0.5f, transform.GetPosition().y, 0.03f) << "the transform got the body's pose";
    // Discrete steps: the impact step may push the ball a little into the box, never through it.
    EXPECT_GT(lowest, 0.3f) << "the ball never sank through the box";
    EXPECT_NEAR(0.3f, transform.GetPosition().x, 1e-3f);
    EXPECT_NEAR(0.0f, body.GetVelocity().y, 0.05f);
}

TEST_F(PhysicsSimulationTest, AwakeBodiesTellTheirListenersTheVelocityAfterThePoseIsWritten)
{
    Rigidbody& falling = DropBallOnBox();
    VelocityListener& listener = Add<VelocityListener>(falling.GetGameObject());
    int steps = 0;
    for (; steps < 3; ++steps)
    {
        ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), kStep));
        ASSERT_EQ(static_cast<size_t>(steps + 1), listener.heard.size()) << "one message per step";
        const VelocityListener::Heard& heard = listener.heard.back();
        // Compared exactly: the message must carry the very velocity the body reports after the
        // step, not a recomputed one.
        EXPECT_EQ(falling.GetVelocity(), heard.velocity);
        EXPECT_LT(heard.velocity.y, 0.0f);
        EXPECT_EQ(falling.GetPosition(), heard.position) << "the pose is written before the message";
    }
    // Once the ball has come to rest and fallen asleep its velocity no longer changes: no more
    // messages.
    while (!falling.IsSleeping() && steps < 1000)
    {
        ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), kStep));
        ++steps;
    }
    ASSERT_TRUE(falling.IsSleeping());
    const size_t heard = listener.heard.size();
    // Every awake step sends one message, so a smaller count than the steps taken means that at
    // least one step was already silent.
    EXPECT_LT(heard, static_cast<size_t>(steps));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), kStep));
    EXPECT_EQ(heard, listener.heard.size());

    falling.WakeUp();
    falling.SetVelocity(Vector3f(0.0f, 2.0f, 0.0f));
    ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), kStep));
    ASSERT_EQ(heard + 1, listener.heard.size()) << "woken, it is heard again";
    EXPECT_EQ(falling.GetVelocity(), listener.heard.back().velocity);
}

TEST_F(PhysicsSimulationTest, AVelocityListenerMayDestroyBodiesStillToBeWritten)
{
    // Without gravity the two bodies move only by the velocities set below.
    DefaultScene().kitScene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    Rigidbody& first = Add<Rigidbody>(Make<SphereCollider>("First").GetGameObject());
    VelocityListener& listener = Add<VelocityListener>(first.GetGameObject());
    Rigidbody& second = Add<Rigidbody>(Make<SphereCollider>("Second").GetGameObject());
    second.QueryTransform()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    second.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    first.SetVelocity(Vector3f(0.0f, 1.0f, 0.0f));
    GameObject* victim = &second.GetGameObject();
    // The hook runs on every message, so std::exchange clears the pointer before the destruction
    // starts. The second body is thus destroyed once, and the cleared pointer later proves that
    // the hook ran.
    listener.onHeard = [&victim]() {
        if (victim != nullptr)
            DestroyObjectHighLevel(std::exchange(victim, nullptr));
    };
    ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), kStep));
    ASSERT_EQ(1u, listener.heard.size());
    EXPECT_EQ(nullptr, victim);
    // The destroyed body's actor must have left the kit's scene too, leaving the first body's
    // actor alone.
    EXPECT_EQ(1u, DefaultScene().kitScene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC));
    // A second step shows that nothing kept from the first one still refers to the destroyed body.
    ASSERT_TRUE(SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), kStep));
    EXPECT_EQ(2u, listener.heard.size());
}

TEST_F(PhysicsSimulationTest, TransformEditsReachTheKitInOneBatch)
{
    BoxCollider& wall = Make<BoxCollider>("Wall");
    Rigidbody& body = Add<Rigidbody>(Make<SphereCollider>("Ball").GetGameObject());
    DefaultScene().kitScene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    Transform& wallTransform = *wall.GetGameObject().QueryTransform();
    wallTransform.SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    // Scale 2 on a box of size 1 gives half extents of 1, so the check below covers scale as well
    // as position.
    wallTransform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    body.QueryTransform()->SetPosition(Vector3f(0.0f, 7.0f, 0.0f));
    EXPECT_EQ(0.0f, wall.GetShape()->getActor()->getGlobalPose().p.x) << "nothing before the sync";

    // Has to be on before the next call, which syncs only while automatic synchronisation is
    // enabled.
    GetPhysicsManagerPtr()->SetAutoSyncTransforms(true);
    SyncTransformsIfAutoSync();
    EXPECT_EQ(4.0f, wall.GetShape()->getActor()->getGlobalPose().p.x);
    EXPECT_EQ(PxVec3(1.0f, 1.0f, 1.0f), wall.GetShape()->getGeometry().box().halfExtents);
    EXPECT_EQ(7.0f, body.GetPosition().y) << "a moved body is teleported";

    ASSERT_TRUE(SimulatePhysicsScene(0, kStep));
    wallTransform.SetPosition(Vector3f(-4.0f, 0.0f, 0.0f));
    ASSERT_TRUE(SimulatePhysicsScene(0, kStep));
    EXPECT_EQ(-4.0f, wall.GetShape()->getActor()->getGlobalPose().p.x) << "the step syncs first";
    EXPECT_EQ(7.0f, body.QueryTransform()->GetPosition().y) << "the write-back is not pushed back as an edit";

    // Reading a body's pose syncs first while automatic synchronisation is on, and only then.
    for (bool autoSync : {false, true})
    {
        SCOPED_TRACE(autoSync);
        GetPhysicsManagerPtr()->SetAutoSyncTransforms(autoSync);
        const float edited = autoSync ? 9.0f : 8.0f;
        body.QueryTransform()->SetPosition(Vector3f(0.0f, edited, 0.0f));
        EXPECT_EQ(autoSync ? edited : 7.0f, body.GetPosition().y);
        SyncTransforms();
        // Brings body and transform together again, so that the next pass starts without a
        // leftover difference.
        body.SyncFromTransform(true);
    }
}

TEST_F(PhysicsSimulationTest, RefusedSteps)
{
    // An empty scene is not stepped either, so a body has to be present for the refusals to mean
    // anything.
    DropBallOnBox();
    // A step length must be positive and finite. Zero, NaN and infinity are refused with the same
    // text as a negative time, and an unknown handle has its own.
    const struct
    {
        int32_t handle;
        float step;
        const char* message;
    } cases[] = {
        {77, kStep,
         "Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run."},
        {0, 0.0f,
         "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was "
         "not run."},
        {0, -1.0f,
         "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was "
         "not run."},
        {0, std::numeric_limits<float>::quiet_NaN(),
         "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was "
         "not run."},
        {0, std::numeric_limits<float>::infinity(),
         "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was "
         "not run."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        // A fresh recorder for each case, so the count of one refers to that call alone.
        LogEntryRecorder log;
        EXPECT_FALSE(SimulatePhysicsScene(c.handle, c.step));
        ASSERT_EQ(1u, log.entries.size());
        EXPECT_EQ(c.message, log.entries[0].message);
        EXPECT_EQ(kLogModeWarning, log.entries[0].mode);
    }
    EXPECT_EQ(0.0f, DefaultScene().lastStepLength) << "nothing was stepped";

    // Set by hand to put the scene in the state it has during a step, without needing a real
    // callback.
    DefaultScene().simulating = true;
    LogEntryRecorder log;
    EXPECT_FALSE(SimulatePhysicsScene(0, kStep));
    // Cleared before the assertions, since a failing ASSERT returns at once and would leave the
    // scene marked as simulating.
    DefaultScene().simulating = false;
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_NE(std::string::npos, log.entries[0].message.find("was called from a physics callback"));
}

TEST_F(PhysicsSimulationTest, EmptySceneIsNotStepped)
{
    // An empty scene is no refusal: the call succeeds, but the last step length stays 0 because
    // nothing was simulated.
    EXPECT_TRUE(SimulatePhysicsScene(0, kStep));
    EXPECT_EQ(0.0f, DefaultScene().lastStepLength);
}

TEST_F(PhysicsSimulationTest, NegativeSizeWarningIsLoggedByTheNextStep)
{
    BoxCollider& box = Make<BoxCollider>("Box");
    // The shape takes the absolute size: -4 becomes 4, so the half extents are 1, 2 and 0.5.
    box.SetSize(Vector3f(2.0f, -4.0f, 1.0f));
    const PxVec3 half = box.GetShape()->getGeometry().box().halfExtents;
    EXPECT_EQ(PxVec3(1.0f, 2.0f, 0.5f), half);
    // Created after SetSize, so a warning logged straight away would be missed. Finding one in
    // here shows that it waited for the step.
    LogEntryRecorder log;
    ASSERT_TRUE(SimulatePhysicsScene(0, kStep));
    ASSERT_TRUE(SimulatePhysicsScene(0, kStep));
    ASSERT_EQ(1u, log.entries.size()) << "one warning, at the first step only";
    EXPECT_EQ(box.GetInstanceID(), log.entries[0].instanceID);
}

TEST_F(PhysicsSimulationTest, InterpolationFactorClamps)
{
    // The factor is elapsed time over step length, held to 0..1: 0.01 / 0.02 = 0.5, and 0.5 / 0.02
    // = 25 becomes 1. A zero length gives 1 instead of a division by zero, and a NaN time gives 0.
    const struct
    {
        double elapsed;
        float length;
        float t;
    } cases[] = {{0.01, 0.02f, 0.5f}, {0.5, 0.02f, 1.0f}, {-0.01, 0.02f, 0.0f},
                 {0.0, 0.02f, 0.0f},  {0.01, 0.0f, 1.0f}, {std::numeric_limits<double>::quiet_NaN(), 0.02f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        EXPECT_FLOAT_EQ(c.t, ComputeInterpolationFactor(c.elapsed, c.length));
    }
}

TEST_F(PhysicsSimulationTest, InterpolationBlendsBetweenTheLastTwoPoses)
{
    DefaultScene().kitScene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(Make<SphereCollider>("Ball").GetGameObject());
    body.SetInterpolation(Rigidbody::kInterpolate);
    body.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(SimulatePhysicsScene(0, kStep)); // the first step only clears the reset flag
    ASSERT_TRUE(SimulatePhysicsScene(0, kStep));
    const double start = DefaultScene().lastStepTime;
    const float after = body.GetPosition().x;
    // At one unit per second, without gravity, a step moves the body by exactly the step length,
    // here 0.02.
    const float before = after - kStep;
    const Transform& transform = *body.QueryTransform();

    InterpolateBodies(start + kStep * 0.5);
    EXPECT_NEAR(0.5f * (before + after), transform.GetPosition().x, 1e-5f);
    // Ten seconds are 500 steps past the last one, so the factor stops at 1 and the body is not
    // carried beyond its newest pose.
    InterpolateBodies(start + 10.0);
    EXPECT_NEAR(after, transform.GetPosition().x, 1e-5f) << "t clamps to 1";
    InterpolateBodies(start - 1.0);
    EXPECT_NEAR(before, transform.GetPosition().x, 1e-5f) << "t clamps to 0";
    // The call before left the transform at the older pose; this puts it back where the body
    // really is.
    ResetInterpolatedTransformPositions();
    EXPECT_NEAR(after, transform.GetPosition().x, 1e-5f);

    body.SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    InterpolateBodies(start + kStep * 0.5);
    // The body is now at 5 but the transform stays at its last value. Blending from the old poses
    // would draw a path the body never took.
    EXPECT_NEAR(after, transform.GetPosition().x, 1e-5f) << "a body placed from outside is left alone";
}

TEST_F(PhysicsSimulationTest, ExtrapolationTurnsASpinningBodyAhead)
{
    DefaultScene().kitScene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(Make<SphereCollider>("Spinner").GetGameObject());
    body.SetInterpolation(Rigidbody::kExtrapolate);
    // Without drag the spin stays constant, so the expected angle is simply speed times time.
    body.SetAngularDrag(0.0f);
    ASSERT_TRUE(SimulatePhysicsScene(0, kStep));
    // One full turn per second, set on the actor after the step; 0.25 seconds ahead is then a
    // quarter turn. That is 12.5 step lengths, so extrapolation is not held to one step.
    body.GetActor()->setAngularVelocity(PxVec3(0.0f, 2.0f * static_cast<float>(M_PI), 0.0f));
    const Quaternionf start = body.GetRotation();
    InterpolateBodies(DefaultScene().lastStepTime + 0.25);
    const Quaternionf quarter = EulerToQuaternion(Vector3f(0.0f, 0.5f * static_cast<float>(M_PI), 0.0f));
    // The turn is about the world's y axis, so it is multiplied on the left of the starting
    // rotation.
    EXPECT_TRUE(CompareApproximately(quarter * start, body.QueryTransform()->GetRotation(), 1e-4f));
}

TEST_F(PhysicsSimulationTest, SameSceneSteppedTwiceGivesBitIdenticalPoses)
{
    const bool hadJobSystem = IsJobSystemCreated();
    std::vector<std::vector<float>> runs;
    // The two runs with one worker show that a run repeats itself; the one with four shows that
    // the number of threads does not change the result.
    for (int workers : {1, 4, 1})
    {
        SCOPED_TRACE(workers);
        if (IsJobSystemCreated())
            DestroyJobSystem();
        CreateJobSystem(workers);
        Rigidbody& first = DropBallOnBox();
        Rigidbody& second = Add<Rigidbody>(Make<BoxCollider>("Crate").GetGameObject());
        second.SyncFromTransform(true);
        // The crate starts above the ball in nearly the same column, so the bodies have contacts
        // to solve and do not just fall freely.
        second.SetPosition(Vector3f(0.2f, 5.0f, 0.1f));
        second.SetAngularVelocity(Vector3f(0.3f, 1.0f, -0.2f));
        for (int i = 0; i < 120; ++i)
            ASSERT_TRUE(SimulatePhysicsScene(0, kStep));
        std::vector<float> poses;
        for (Rigidbody* body : {&first, &second})
        {
            const Vector3f p = body->QueryTransform()->GetPosition();
            const Quaternionf q = body->QueryTransform()->GetRotation();
            // Seven floats per body, 14 per run: position, then rotation.
            poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        runs.push_back(poses);
        // Each run must begin with an empty scene, or the objects of the run before would take
        // part in it. The list is then cleared so it holds only the next run's objects.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        m_Made.clear();
    }
    // The last run's job system goes first; one with the default settings is then created if the
    // test found one at the start.
    DestroyJobSystem();
    if (hadJobSystem)
        CreateJobSystem();
    // Compares bytes rather than values, so even a difference in the last bit, or between 0 and
    // -0, counts as a failure.
    for (size_t r = 1; r < runs.size(); ++r)
        EXPECT_EQ(0, std::memcmp(runs[0].data(), runs[r].data(), runs[0].size() * sizeof(float))) << "run " << r;
}

TEST_F(PhysicsSimulationTest, TheFixedUpdateSystemStepsTheDefaultSceneByTheFixedStepWhenAutoSimulating)
{
    EXPECT_EQ(&PhysicsFixedUpdate,
              GetPlayerLoopSystemFunction(static_cast<size_t>(FindPlayerLoopSystemSlot("FixedUpdate/PhysicsFixedUpdate"))))
        << "the module's start-up filled the slot";
    TestManagerSlot<TimeManager> time{ManagerContext::kTimeManager};
    // Differs from kStep on purpose for the check: a last step length of 0.05 can only have come
    // from the time manager.
    time.Install().SetFixedDeltaTime(0.05f);
    Rigidbody& body = DropBallOnBox();
    const struct
    {
        bool autoSimulation;
        // The case without simulation has to come first. It expects the initial step length of 0,
        // which the other case overwrites with 0.05.
        float stepLength;
    } cases[] = {{false, 0.0f}, {true, 0.05f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.autoSimulation);
        GetPhysicsManagerPtr()->SetAutoSimulation(c.autoSimulation);
        const float before = body.GetPosition().y;
        PhysicsFixedUpdate();
        EXPECT_EQ(c.stepLength, DefaultScene().lastStepLength);
        EXPECT_EQ(c.autoSimulation, body.GetPosition().y < before) << "the ball fell by one step";
    }
}

TEST_F(PhysicsSimulationTest, ShutdownEmptiesOnlyThePhysicsSlots)
{
    const int fixed = FindPlayerLoopSystemSlot("FixedUpdate/PhysicsFixedUpdate");
    const int preUpdate = FindPlayerLoopSystemSlot("PreUpdate/PhysicsUpdate");
    ASSERT_GE(fixed, 0);
    ASSERT_GE(preUpdate, 0);
    // A host that put its own function in a slot keeps it.
    auto own = [] {};
    // The unary plus turns the captureless lambda into a plain function pointer, which the slot
    // can store and the test can compare later.
    SetPlayerLoopSystemFunction("PreUpdate/PhysicsUpdate", +own);
    // Empties a slot only if it still holds the module's own function, so the fixed update slot
    // becomes null and the host's function stays.
    RemovePhysicsPlayerLoopSystems();
    EXPECT_EQ(nullptr, GetPlayerLoopSystemFunction(static_cast<size_t>(fixed)));
    EXPECT_EQ(+own, GetPlayerLoopSystemFunction(static_cast<size_t>(preUpdate)));
    // Installing, unlike removing, does replace the host's function. It also leaves the slots
    // filled again at the end of the test.
    InstallPhysicsPlayerLoopSystems();
    EXPECT_EQ(&PhysicsUpdate, GetPlayerLoopSystemFunction(static_cast<size_t>(preUpdate)));
}

// Particles against a Bullet scene: a thousand particles falling on a box bounce off it and none
// passes through, the game objects hear "OnParticleCollision" with each other, and the trigger
// module lists and kills particles by the colliders they touch.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/ParticleSystem/Modules/Tests/ParticleModuleTestSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsPlayerLoop.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/ScopedTestJobWorkers.h"

// A script-side listener: records the game object each "OnParticleCollision" names.
class ParticleCollisionListener : public Component
{
    DECLARE_OBJECT_CLASS(ParticleCollisionListener, Component)
public:
    ParticleCollisionListener(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    ~ParticleCollisionListener() override = default;
    // One entry per message in order of arrival, repeats included, so the size counts messages and
    // the first entry tells who was heard first.
    std::vector<int32_t> heardFrom;
    int triggerMessages = 0;
};

template <class TransferFunction>
void ParticleCollisionListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(ParticleCollisionListener, 950163, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ParticleCollisionListener)

namespace
{
using namespace particle_module_test;

// The cast needs no type check because the handler is registered for this listener type alone. A
// message that carries no object is recorded as 0 rather than dropped, so the entry count still
// matches the message count.
void OnParticleCollisionHeard(Object* receiver, int, MessageData& data)
{
    Object* other = data.GetObject();
    static_cast<ParticleCollisionListener*>(receiver)->heardFrom.push_back(other != nullptr ? other->GetInstanceID() : 0);
}

void OnParticleTriggerHeard(Object* receiver, int, MessageData&)
{
    ++static_cast<ParticleCollisionListener*>(receiver)->triggerMessages;
}

// Ties the two message identifiers to the free functions above. The support table is built last,
// once both callbacks are registered, so a callback added here belongs before that call.
void InitParticleCollisionListener()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<ParticleCollisionListener>(), kOnParticleCollision,
                                    &OnParticleCollisionHeard, kOnParticleCollision.parameterType);
    handler.RegisterMessageCallback(TypeOf<ParticleCollisionListener>(), kOnParticleTrigger, &OnParticleTriggerHeard,
                                    kOnParticleTrigger.parameterType);
    handler.BuildSupportTable();
}

// A static object, so the registration function is handed over during static initialisation,
// before any test body runs.
ObjectModelTestStep s_ParticleCollisionListenerStep(13, &InitParticleCollisionListener, nullptr);

class ParticlePhysicsSceneTest : public PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last. The play flag is saved before it is
        // overwritten so that TearDown can put it back for later tests.
        PhysicsObjectTest::SetUp();
        InitializeParticlesModule();
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
        // A frame with a step: the messages of an update are sent only then.
        TimeManager& time = m_Time.Install();
        // The capture step is set before the two updates, so both of them run with it in place.
        time.SetCaptureStep(0.02f);
        time.UpdateTime();
        time.UpdateTime();
    }
    void TearDown() override
    {
        // This fixture does not derive from ParticleObjectsTest, so it has to destroy the systems
        // it made itself. That happens while the time manager and the physics fixture are still in
        // place.
        for (GameObject* object : m_Systems)
            DestroyObjectHighLevel(object);
        SetIsPlaying(m_WasPlaying);
        m_Time.Remove();
        PhysicsObjectTest::TearDown();
    }
    ParticleSystem& MakeSystem(const char* name) { return MakeModuleTestSystem(m_Systems, name); }
    // The position is the centre of the box, so its top lies at position.y + size.y / 2.
    // Transforms are synced after the move so that scene queries find the collider at its new
    // place.
    BoxCollider& MakeBox(const Vector3f& position, const Vector3f& size)
    {
        BoxCollider& box = Make<BoxCollider>("Box");
        box.GetGameObject().QueryTransform()->SetPosition(position);
        box.SetSize(size);
        SyncTransforms();
        return box;
    }
    // Runs one whole update: schedules the work with the same value for both steps, then ends it.
    // Tests read the particle buffers only after this returns, when the update has been ended.
    static void Frame(float dt)
    {
        GetParticleUpdateManager().ScheduleUpdatesWithSteps(dt, dt);
        GetParticleUpdateManager().EndUpdateAll();
    }
    std::vector<GameObject*> m_Systems;
    bool m_WasPlaying = false;
    TestManagerSlot<TimeManager> m_Time{ManagerContext::kTimeManager};
};

TEST_F(ParticlePhysicsSceneTest, AThousandParticlesFallingOnABoxBounceAndNonePassesThrough)
{
    ScopedTestJobWorkers workers(2);
    // The box's top is at y = 0.
    BoxCollider& box = MakeBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f));
    ParticleCollisionListener& boxListener = Add<ParticleCollisionListener>(box.GetGameObject());
    ParticleSystem& system = MakeSystem("Rain");
    ParticleCollisionListener& systemListener = Add<ParticleCollisionListener>(system.GetGameObject());
    CollisionModule& collision = system.GetModules().collision;
    collision.enabled = true;
    collision.type = kParticleCollisionWorld;
    collision.quality = kParticleCollisionHigh;
    collision.m_Bounce.Reset(kMinMaxStateScalar, 0.8f);
    collision.collisionMessages = true;
    // MakeModuleTestSystem leaves the emission rate at zero, so the thousand particles written
    // below are the only ones and their count can be compared exactly.
    system.GetModules().initial.gravityModifier.Reset(kMinMaxStateScalar, 1.0f);
    system.PlaySelf(false);
    std::vector<TestParticle> rain;
    for (int i = 0; i < 1000; ++i)
    {
        // A grid of 40 by 25: x runs from -8 to 7.6 and z from -5 to 4.6, all within the box's 10
        // units to each side. The start velocity has no sideways part, so no particle begins by
        // drifting towards an edge.
        const float x = float(i % 40) * 0.4f - 8.0f, z = float(i / 40) * 0.4f - 5.0f;
        // At 6 units per second a particle drops 0.12 per frame before gravity adds to it, so it
        // covers the 0.9 units down to contact within about eight of the 60 frames. The lifetime
        // of 20 seconds far outlasts the 1.2 seconds simulated, so none dies of age.
        rain.push_back({Vector3f(x, 1.0f + 0.002f * float(i % 7), z), Vector3f(0.0f, -6.0f, 0.0f), 0.2f, 0.0f, 20.0f,
                        uint32_t(i + 1)});
    }
    SetParticles(system, rain);
    // Half the particle size of 0.2.
    const float radius = 0.1f;
    std::vector<bool> bounced(1000, false);
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame(0.02f);
        // An assert, not an expect: the loop below indexes 1000 entries and must not run on a
        // shorter buffer.
        ASSERT_EQ(system.GetParticleCount(), 1000) << frame;
        const ParticleBuffer& buffer = system.GetParticleBuffer();
        for (size_t i = 0; i < 1000; ++i)
        {
            // The limit works out at 0.1 * 0.8 - 0.01 = 0.07, which lets a particle sink a little
            // into the surface but stays above the box's top at 0.
            ASSERT_GE(buffer.position[1][i], radius * 0.8f - 0.01f) << "particle " << i << " frame " << frame;
            // Particles start downwards and gravity pulls the same way, so an upward velocity can
            // only come from a bounce. The flag is kept once set because the particle falls again
            // later.
            if (buffer.velocity[1][i] > 0.0f)
                bounced[i] = true;
        }
    }
    EXPECT_EQ(std::count(bounced.begin(), bounced.end(), true), 1000) << "every particle bounced";
    // Both sides heard of each other: the box's game object and the system's.
    ASSERT_FALSE(systemListener.heardFrom.empty());
    EXPECT_EQ(systemListener.heardFrom[0], box.GetGameObject().GetInstanceID());
    ASSERT_FALSE(boxListener.heardFrom.empty());
    EXPECT_EQ(boxListener.heardFrom[0], system.GetGameObject().GetInstanceID());
    // Once per receiving object per update.
    EXPECT_LE(systemListener.heardFrom.size(), 60u);
}

TEST_F(ParticlePhysicsSceneTest, SeveralSystemsQueryTheSceneAtOnceOnTheJobWorkers)
{
    ScopedTestJobWorkers workers(3);
    MakeBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f));
    BoxCollider& wall = MakeBox(Vector3f(0.0f, 1.0f, 3.0f), Vector3f(20.0f, 2.0f, 0.5f));
    std::vector<ParticleSystem*> systems;
    for (int s = 0; s < 4; ++s)
    {
        ParticleSystem& system = MakeSystem(s % 2 == 0 ? "Colliding" : "Triggered");
        if (s % 2 == 0)
        {
            CollisionModule& collision = system.GetModules().collision;
            collision.enabled = true;
            collision.type = kParticleCollisionWorld;
            collision.quality = kParticleCollisionHigh;
        }
        else
        {
            system.GetModules().trigger.enabled = true;
            // The enter, inside and exit actions keep their defaults, which kill a particle
            // touching the shape. These systems have no collision enabled, so they fall through
            // the ground.
            system.GetModules().trigger.collisionShapes[0] = PPtr<Component>(&wall);
        }
        system.GetModules().initial.gravityModifier.Reset(kMinMaxStateScalar, 1.0f);
        system.PlaySelf(false);
        std::vector<TestParticle> particles;
        // Ten rows of 20, with z from 0 to 4.5 in steps of 0.5. The row at z = 3 starts inside the
        // wall, while its neighbours at 2.5 and 3.5 stay clear even with their radius of 0.1.
        for (int i = 0; i < 200; ++i)
            particles.push_back({Vector3f(float(i % 20) * 0.5f - 5.0f, 1.0f, float(i / 20) * 0.5f), Vector3f(0, -4, 0),
                                 0.2f, 0.0f, 20.0f, uint32_t(i + 7)});
        SetParticles(system, particles);
        systems.push_back(&system);
    }
    for (int frame = 0; frame < 20; ++frame)
        Frame(0.02f);
    // Triggered systems lost the particles inside the wall (z from 2.75 to 3.25); the colliding
    // ones kept all theirs above the ground.
    for (int s = 0; s < 4; ++s)
    {
        const ParticleBuffer& buffer = systems[s]->GetParticleBuffer();
        if (s % 2 == 1)
        {
            EXPECT_LT(systems[s]->GetParticleCount(), 200) << s;
            continue;
        }
        ASSERT_EQ(systems[s]->GetParticleCount(), 200) << s;
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
            ASSERT_GE(buffer.position[1][i], 0.0f) << s << " particle " << i;
    }
}

TEST_F(ParticlePhysicsSceneTest, ParticlesPushTheBodiesTheyHitWithTheColliderForce)
{
    BoxCollider& crate = MakeBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 1.0f, 4.0f));
    Rigidbody& body = Add<Rigidbody>(crate.GetGameObject());
    // Without gravity on the body, a downward velocity at the end has to come from the particles.
    body.SetUseGravity(false);
    ParticleSystem& system = MakeSystem("Hail");
    CollisionModule& collision = system.GetModules().collision;
    collision.enabled = true;
    collision.type = kParticleCollisionWorld;
    collision.colliderForce = 50.0f;
    system.PlaySelf(false);
    std::vector<TestParticle> hail;
    // The crate's top is at 0.5 and each particle's underside at 0.6. One frame moves it 0.2 down,
    // to 0.4, so the hit falls within the single frame run below. The grid is symmetric about the
    // crate's centre.
    for (int i = 0; i < 16; ++i)
        hail.push_back({Vector3f(float(i % 4) - 1.5f, 0.7f, float(i / 4) - 1.5f), Vector3f(0.0f, -10.0f, 0.0f), 0.2f,
                        0.0f, 5.0f, uint32_t(i + 3)});
    SetParticles(system, hail);
    Frame(0.02f);
    // Applied at the end of the begin pass: the queue is empty and the body moves down at the next
    // physics step.
    EXPECT_TRUE(system.GetRuntimeState().raycastBatch.empty());
    m_Time.Get()->SetFixedDeltaTime(0.02f);
    PhysicsFixedUpdate();
    EXPECT_LT(body.GetVelocity().y, -0.01f);
}

TEST_F(ParticlePhysicsSceneTest, TheTriggerModuleActsOnTheParticlesInsideItsColliders)
{
    BoxCollider& box = MakeBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f));
    // The box reaches from -1 to 1 on each axis, so particle 0 is at its centre and particle 1 is
    // well outside as the control. Both keep the default agePercent of 20.
    const std::vector<TestParticle> particles = {{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.2f},
                                                 {Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.2f}};
    // Calls the trigger module directly, without the manager, so nothing else ages or moves the
    // particles between calls. An agePercent that changes from 20 is therefore the module's doing.
    // The job record lives for one call only.
    const auto update = [](ParticleSystem& system) {
        ScopedJob job(system);
        const float steps[4] = {0.02f, 0.02f, 0.02f, 0.02f};
        TriggerModule::Update(*job.job, system.GetParticleBuffer(), 0, system.GetParticleBuffer().GetParticleCount(),
                              steps);
    };
    {
        // The defaults kill what touches the collider.
        ParticleSystem& system = MakeSystem("Killed");
        TriggerModule& trigger = system.GetModules().trigger;
        trigger.enabled = true;
        trigger.collisionShapes[0] = PPtr<Component>(&box);
        SetParticles(system, particles);
        update(system);
        // A kill shows as an agePercent of 100; the particle keeps its place in the buffer, so
        // index 0 is still valid.
        EXPECT_FLOAT_EQ(system.GetParticleBuffer().agePercent[0], 100.0f);
        EXPECT_FLOAT_EQ(system.GetParticleBuffer().agePercent[1], 20.0f);
    }
    {
        // Entering is listed once, however long the particle stays.
        ParticleSystem& system = MakeSystem("Entering");
        TriggerModule& trigger = system.GetModules().trigger;
        trigger.enabled = true;
        trigger.inside = kParticleTriggerIgnore;
        trigger.enter = kParticleTriggerCallback;
        // Slot 3 is set while slots 0 to 2 are left as they were, so a shape must be found beyond
        // the first slot.
        trigger.collisionShapes[3] = PPtr<Component>(&box);
        SetParticles(system, particles);
        for (int step = 0; step < 3; ++step)
            update(system);
        // The list holds particle indices. Three updates with particle 0 inside leave the single
        // entry 0, and particle 1 never appears.
        EXPECT_EQ(std::vector<int32_t>(system.GetParticleBuffer().triggerLists[ParticleBuffer::kTriggerEnter].begin(),
                                       system.GetParticleBuffer().triggerLists[ParticleBuffer::kTriggerEnter].end()),
                  std::vector<int32_t>{0});
    }
    {
        // Exit kills once the shapes are gone, without the trigger sub-emitters.
        ParticleSystem& system = MakeSystem("Leaving");
        ParticleSystem& sparks = MakeSystem("Sparks");
        ParticleSystemEmissionData& data = sparks.GetModules().emission.GetEmissionData();
        // A burst of three long-lived particles, so a sub-emitter that did fire would leave a
        // count above zero in the last check.
        data.m_BurstCount = 1;
        data.m_Bursts[0].countCurve.Reset(kMinMaxStateScalar, 3.0f);
        sparks.GetModules().initial.startLifetime.Reset(kMinMaxStateScalar, 5.0f);
        SubModule& sub = system.GetModules().sub;
        sub.enabled = true;
        sub.ResizeSubEmitters(1);
        sub.subEmitters[0].emitter = PPtr<ParticleSystem>(&sparks);
        sub.subEmitters[0].type = kSubEmitterTrigger;
        TriggerModule& trigger = system.GetModules().trigger;
        trigger.enabled = true;
        trigger.inside = kParticleTriggerIgnore;
        trigger.exit = kParticleTriggerKill;
        trigger.collisionShapes[0] = PPtr<Component>(&box);
        SetParticles(system, particles);
        // This first update has to see particle 0 inside, since leaving is judged against the
        // earlier state. With inside set to ignore it survives, at 20.
        update(system);
        EXPECT_FLOAT_EQ(system.GetParticleBuffer().agePercent[0], 20.0f);
        // Clearing every slot makes particle 0 count as having left although it has not moved.
        for (PPtr<Component>& shape : trigger.collisionShapes)
            shape = PPtr<Component>();
        update(system);
        EXPECT_FLOAT_EQ(system.GetParticleBuffer().agePercent[0], 100.0f);
        EXPECT_FLOAT_EQ(system.GetParticleBuffer().agePercent[1], 20.0f);
        EXPECT_EQ(sparks.GetParticleCount(), 0);
    }
}

TEST_F(ParticlePhysicsSceneTest, TheTriggerMessageReachesTheSystemAfterEveryUpdate)
{
    MakeBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f));
    ParticleSystem& system = MakeSystem("Listening");
    ParticleCollisionListener& listener = Add<ParticleCollisionListener>(system.GetGameObject());
    system.GetModules().trigger.enabled = true;
    // Replaces the zero rate from MakeModuleTestSystem. Ten per second over two frames of 0.05
    // seconds comes to about one particle.
    system.GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 10.0f);
    system.PlaySelf(false);
    Frame(0.05f);
    Frame(0.05f);
    // One message per update, not per particle, and no collider was assigned to the trigger module
    // here.
    EXPECT_EQ(listener.triggerMessages, 2);
}
} // namespace

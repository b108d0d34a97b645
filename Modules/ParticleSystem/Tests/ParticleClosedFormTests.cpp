// The closed-form update: which settings allow it, the prewarm it serves (particles placed from
// their emission batches instead of stepped), the batches it drops once spent, and the bounds a
// closed-form system takes from its settings.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// A system read and written as the node of its stored type.
struct ClosedFormSystemNode
{
    ParticleSystem& system;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        system.Transfer(transfer);
    }
};

// Data from before the simulation speed took its name.
struct SpeedNamedSystem
{
    float speed;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(speed, "speed");
    }
};

class ParticleClosedFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeParticlesModule();
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetIsPlaying(m_WasPlaying);
    }
    // A looping system emitting rate particles a second, each living lifetime seconds and
    // moving along z at 5 units a second, no gravity.
    ParticleSystem& MakeSystem(const char* name, float rate, float lifetime)
    {
        GameObject* object = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(object);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        settings.playOnAwake = false;
        settings.autoRandomSeed = false;
        settings.randomSeed = 77;
        settings.looping = true;
        settings.lengthInSec = 2.0f;
        system.GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, rate);
        system.GetModules().initial.startSpeed.Reset(kMinMaxStateScalar, 5.0f);
        system.GetModules().initial.startLifetime.Reset(kMinMaxStateScalar, lifetime);
        return system;
    }
    static std::vector<float> SortedAges(const ParticleSystem& system)
    {
        const ParticleBuffer& buffer = system.GetParticleBuffer();
        std::vector<float> ages;
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
            ages.push_back(buffer.agePercent[i]);
        std::sort(ages.begin(), ages.end());
        return ages;
    }

    std::vector<GameObject*> m_Objects;
    bool m_WasPlaying = false;
};
} // namespace

TEST_F(ParticleClosedFormTest, OnlySettingsThatNeedNoStepAllowIt)
{
    struct Case
    {
        const char* what;
        std::function<void(ParticleSystem&)> change;
        bool allowed;
    };
    const Case cases[] = {
        {"the defaults", [](ParticleSystem&) {}, true},
        {"a shape", [](ParticleSystem& s) { s.GetModules().shape.enabled = true; }, true},
        {"a constant gravity modifier",
         [](ParticleSystem& s) { s.GetModules().initial.gravityModifier.Reset(kMinMaxStateScalar, 1.0f); }, true},
        {"a stop action", [](ParticleSystem& s) { s.GetReadOnlyState().stopAction = kParticleSystemStopActionDisable; },
         false},
        {"a ring buffer that holds particles", [](ParticleSystem& s) { s.GetReadOnlyState().ringBufferMode = 1; },
         false},
        {"a ring buffer that loops ages", [](ParticleSystem& s) { s.GetReadOnlyState().ringBufferMode = 2; }, false},
        {"world space",
         [](ParticleSystem& s) { s.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld; },
         false},
        {"a gravity-modifier curve",
         [](ParticleSystem& s) { s.GetModules().initial.gravityModifier.Reset(kMinMaxStateCurve, 1.0f); }, false},
        {"two gravity modifiers",
         [](ParticleSystem& s) { s.GetModules().initial.gravityModifier.Reset(kMinMaxStateTwoScalars, 1.0f); }, false},
        {"an endless lifetime",
         [](ParticleSystem& s) { s.GetModules().initial.startLifetime.Reset(kMinMaxStateScalar, INFINITY); }, false},
        {"rate over distance",
         [](ParticleSystem& s) {
             s.GetModules().emission.GetEmissionData().rateOverDistance.Reset(kMinMaxStateScalar, 1.0f);
         },
         false},
        {"noise", [](ParticleSystem& s) { s.GetModules().noise.enabled = true; }, false},
        {"external forces", [](ParticleSystem& s) { s.GetModules().externalForces.enabled = true; }, false},
        {"sub-emitters", [](ParticleSystem& s) { s.GetModules().sub.enabled = true; }, false},
        {"collisions", [](ParticleSystem& s) { s.GetModules().collision.enabled = true; }, false},
        {"triggers", [](ParticleSystem& s) { s.GetModules().trigger.enabled = true; }, false},
        {"a velocity limit", [](ParticleSystem& s) { s.GetModules().clampVelocity.enabled = true; }, false},
        {"rotation by speed", [](ParticleSystem& s) { s.GetModules().rotationBySpeed.enabled = true; }, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem(c.what, 10.0f, 2.0f);
        c.change(system);
        EXPECT_EQ(system.CanSimulateProcedurally(), c.allowed) << c.what;
    }
}

TEST_F(ParticleClosedFormTest, APrewarmPlacesEveryParticleFromItsBatch)
{
    // Rate 10, lifetime 2: the prewarm's window is the lifetime, so the particles of one
    // lifetime are alive, their ages spread over it, each 5 units along z per second of age.
    ParticleSystem& system = MakeSystem("Prewarmed", 10.0f, 2.0f);
    system.GetReadOnlyState().prewarm = true;
    system.PlaySelf(true);
    ASSERT_TRUE(system.GetRuntimeState().procedural);
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    // One every 0.1 s, the newest 0.1 s old; the one born at the window's very start is as old
    // as its lifetime and gone.
    ASSERT_EQ(buffer.GetParticleCount(), 19u);
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float age = buffer.agePercent[i] / 100.0f * 2.0f;
        EXPECT_NEAR(buffer.position[2][i], 5.0f * age, 1e-3f) << i;
        EXPECT_NEAR(buffer.position[0][i], 0.0f, 1e-6f);
        EXPECT_NEAR(buffer.velocity[2][i], 5.0f, 1e-5f);
    }
    const std::vector<float> ages = SortedAges(system);
    for (size_t i = 0; i < ages.size(); ++i)
        EXPECT_NEAR(ages[i], 5.0f * static_cast<float>(i + 1), 0.01f) << "ages spread evenly over the lifetime";
    // The window ends at the start of the cycle (up to the float sum of its steps).
    const float time = system.GetRuntimeState().time;
    EXPECT_LT(std::min(time, 2.0f - time), 1e-3f) << time;
    EXPECT_EQ(system.GetRuntimeState().playState, kParticlePlayStatePlaying);
}

TEST_F(ParticleClosedFormTest, TheClosedFormAgreesWithTheStepsItReplaces)
{
    // The same prewarm in closed form and stepped (a stop action, which a looping system never
    // reaches, keeps the second one stepped): the same particles at the same ages, and the
    // closed form's fall under gravity exact where the steps only approach it.
    ParticleSystem& closed = MakeSystem("Closed", 25.0f, 1.5f);
    ParticleSystem& stepped = MakeSystem("Stepped", 25.0f, 1.5f);
    stepped.GetReadOnlyState().stopAction = kParticleSystemStopActionCallback;
    for (ParticleSystem* system : {&closed, &stepped})
    {
        system->GetModules().initial.gravityModifier.Reset(kMinMaxStateScalar, 0.5f);
        system->GetReadOnlyState().prewarm = true;
        system->Simulate(3, 0.0f);
    }
    ASSERT_TRUE(closed.GetRuntimeState().procedural);
    ASSERT_FALSE(stepped.GetRuntimeState().procedural);
    const std::vector<float> a = SortedAges(closed), b = SortedAges(stepped);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 30u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 0.01f) << i;
    const ParticleBuffer& buffer = closed.GetParticleBuffer();
    const float g = -9.81f * 0.5f;
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float age = buffer.agePercent[i] / 100.0f * 1.5f;
        EXPECT_NEAR(buffer.position[1][i], 0.5f * g * age * age, 1e-3f) << i;
        EXPECT_NEAR(buffer.velocity[1][i], g * age, 1e-3f) << i;
        EXPECT_NEAR(buffer.position[2][i], 5.0f * age, 1e-3f) << i;
    }
    EXPECT_EQ(closed.GetRuntimeState().playState, kParticlePlayStatePaused);
}

TEST_F(ParticleClosedFormTest, SpentBatchesAreDroppedAndTheLimitHolds)
{
    ParticleSystem& system = MakeSystem("Long", 10.0f, 1.0f);
    system.PlaySelf(false);
    ParticleSystem::UpdateImmediate(system, kParticleUpdateFixedSteps | kParticleUpdateProcedural, 0, 3.0f);
    const ParticleRuntimeState& state = system.GetRuntimeState();
    EXPECT_NEAR(static_cast<float>(system.GetParticleCount()), 10.0f, 1.0f) << "one lifetime of particles";
    // Three seconds of 0.02 s steps made about 150 batches; only those still holding particles
    // stay.
    EXPECT_LE(state.emissionQueue.size(), 60u);
    EXPECT_GE(state.emissionQueue.size(), 9u);

    // The limit counts the queued particles.
    ParticleSystem& limited = MakeSystem("Limited", 100.0f, 5.0f);
    limited.GetModules().initial.maxNumParticles = 7;
    limited.PlaySelf(false);
    ParticleSystem::UpdateImmediate(limited, kParticleUpdateFixedSteps | kParticleUpdateProcedural, 0, 1.0f);
    EXPECT_EQ(limited.GetParticleCount(), 7);
}

TEST_F(ParticleClosedFormTest, AClosedFormSystemsBoundsComeFromItsSettings)
{
    // Start lifetime 2 to 5, start speed 1 to 3, no other module: z from 0 to 15, x and y 0,
    // then the size margin of 0.71.
    ParticleSystem& system = MakeSystem("Bounded", 10.0f, 2.0f);
    system.GetModules().initial.startLifetime.Reset(kMinMaxStateTwoScalars, 5.0f);
    system.GetModules().initial.startLifetime.minScalar = 2.0f;
    system.GetModules().initial.startSpeed.Reset(kMinMaxStateTwoScalars, 3.0f);
    system.GetModules().initial.startSpeed.minScalar = 1.0f;
    system.PlaySelf(false);
    const ParticleRuntimeState& state = system.GetRuntimeState();
    ASSERT_TRUE(state.procedural && !state.settingsDirty);
    EXPECT_NEAR(state.boundsMin.z, -0.71f, 1e-5f);
    EXPECT_NEAR(state.boundsMax.z, 15.71f, 1e-4f);
    EXPECT_NEAR(state.boundsMin.x, -0.71f, 1e-5f);
    EXPECT_NEAR(state.boundsMax.y, 0.71f, 1e-5f);
}

TEST_F(ParticleClosedFormTest, OldDataCullsByWhetherTheSystemRunsInClosedForm)
{
    // Data of version 5 had no culling mode of its own: a closed-form system pauses and catches
    // up when invisible, any other always simulates; version 6 data keeps its mode.
    struct Case
    {
        int32_t stopAction;
        int16_t version;
        int32_t expected;
    };
    const Case cases[] = {{kParticleSystemStopActionNone, 5, 1}, {kParticleSystemStopActionDisable, 5, 3},
                          {kParticleSystemStopActionNone, 6, 2}};
    for (const Case& c : cases)
    {
        ParticleSystem& stored = MakeSystem("Stored", 10.0f, 1.0f);
        stored.GetReadOnlyState().stopAction = c.stopAction;
        stored.GetReadOnlyState().cullingMode = 2;
        ClosedFormSystemNode out{stored};
        TypeTree tree;
        particle_test::Generate(out, tree);
        particle_test::SetStoredVersion(tree, "ParticleSystem", c.version);
        // Read back into the same component, so that its own references stay what they are.
        const particle_test::Bytes bytes = particle_test::Write(out);
        ASSERT_TRUE(particle_test::ReadChecked(tree, bytes, out));
        EXPECT_EQ(stored.GetReadOnlyState().cullingMode, c.expected) << c.stopAction << " v" << c.version;
        EXPECT_EQ(stored.GetRuntimeState().procedural, c.stopAction == kParticleSystemStopActionNone);
    }
}

TEST_F(ParticleClosedFormTest, TheSimulationSpeedIsReadUnderItsOldName)
{
    SpeedNamedSystem old{2.5f};
    TypeTree tree;
    particle_test::Generate(old, tree);
    ParticleSystem& system = MakeSystem("Renamed", 10.0f, 1.0f);
    ClosedFormSystemNode node{system};
    ASSERT_TRUE(particle_test::ReadChecked(tree, particle_test::Write(old), node));
    EXPECT_EQ(system.GetReadOnlyState().simulationSpeed, 2.5f);
}

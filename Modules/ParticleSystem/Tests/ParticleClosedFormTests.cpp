// The closed-form update: which settings allow it (the curves it can integrate), the prewarm it
// serves (particles placed from their emission batches and the modules' integrals instead of
// stepped), the batches it drops once spent, and the bounds a closed-form system takes from its
// settings.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include "Modules/ParticleSystem/Modules/ForceModule.h"
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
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

// A curve that starts after 0 and ping-pongs before its first key: no segmented form can hold it.
void SetPingPongCurve(MinMaxCurve& value, bool minCurve = false)
{
    Keyframe keys[2] = {Keyframe(0.1f, 0.0f), Keyframe(1.0f, 1.0f)};
    AnimationCurve& curve = minCurve ? value.GetMinCurve().curve : value.GetMaxCurve().curve;
    curve.Assign(keys, keys + 2);
    curve.SetPreInfinityInternal(kInfinityPingPong);
    value.RebuildOptimized();
}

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
        system.GetModules().shape.enabled = false;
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
        {"a sphere looping round its arc",
         [](ParticleSystem& s) {
             s.GetModules().shape.enabled = true;
             s.GetModules().shape.type = kShapeSphere;
             s.GetModules().shape.arc.mode = kShapeModeLoop;
         },
         true},
        {"a mesh shape",
         [](ParticleSystem& s) {
             s.GetModules().shape.enabled = true;
             s.GetModules().shape.type = kShapeMesh;
         },
         false},
        {"a mesh renderer shape",
         [](ParticleSystem& s) {
             s.GetModules().shape.enabled = true;
             s.GetModules().shape.type = kShapeMeshRenderer;
         },
         false},
        {"a mesh shape that is off",
         [](ParticleSystem& s) { s.GetModules().shape.type = kShapeSkinnedMeshRenderer; }, true},
        {"lights", [](ParticleSystem& s) { s.GetModules().lights.enabled = true; }, false},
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
        {"rotation over lifetime by a curve",
         [](ParticleSystem& s) {
             s.GetModules().rotation.enabled = true;
             s.GetModules().rotation.curve.Reset(kMinMaxStateTwoCurves, 2.0f);
         },
         true},
        {"rotation over lifetime with a curve that wraps inside the lifetime",
         [](ParticleSystem& s) {
             s.GetModules().rotation.enabled = true;
             s.GetModules().rotation.separateAxes = true;
             s.GetModules().rotation.x.Reset(kMinMaxStateCurve, 2.0f);
             SetPingPongCurve(s.GetModules().rotation.x);
         },
         false},
        {"a wrapping curve on an axis the rotation does not use",
         [](ParticleSystem& s) {
             s.GetModules().rotation.enabled = true;
             s.GetModules().rotation.x.Reset(kMinMaxStateCurve, 2.0f);
             SetPingPongCurve(s.GetModules().rotation.x);
         },
         true},
        {"linear velocity over lifetime",
         [](ParticleSystem& s) {
             s.GetModules().velocity.enabled = true;
             s.GetModules().velocity.y.Reset(kMinMaxStateScalar, 1.0f);
         },
         true},
        {"a velocity curve that wraps",
         [](ParticleSystem& s) {
             VelocityModule& v = s.GetModules().velocity;
             v.enabled = true;
             v.x.Reset(kMinMaxStateCurve, 1.0f);
             v.y.Reset(kMinMaxStateCurve, 1.0f);
             v.z.Reset(kMinMaxStateCurve, 1.0f);
             SetPingPongCurve(v.z);
         },
         false},
        {"an orbit",
         [](ParticleSystem& s) {
             s.GetModules().velocity.enabled = true;
             s.GetModules().velocity.orbitalY.Reset(kMinMaxStateScalar, 1.0f);
         },
         false},
        {"a radial push",
         [](ParticleSystem& s) {
             s.GetModules().velocity.enabled = true;
             s.GetModules().velocity.radial.Reset(kMinMaxStateScalar, -1.0f);
         },
         false},
        {"a random orbit between constants",
         [](ParticleSystem& s) {
             s.GetModules().velocity.enabled = true;
             s.GetModules().velocity.orbitalX.Reset(kMinMaxStateTwoScalars, 0.0f);
             s.GetModules().velocity.orbitalX.minScalar = 1.0f;
         },
         false},
        {"a speed modifier",
         [](ParticleSystem& s) {
             s.GetModules().velocity.enabled = true;
             s.GetModules().velocity.speedModifier.Reset(kMinMaxStateScalar, 2.0f);
         },
         false},
        {"force over lifetime",
         [](ParticleSystem& s) {
             s.GetModules().force.enabled = true;
             s.GetModules().force.z.Reset(kMinMaxStateCurve, 1.0f);
         },
         true},
        {"a force picked anew every step",
         [](ParticleSystem& s) {
             s.GetModules().force.enabled = true;
             s.GetModules().force.randomizePerFrame = true;
         },
         false},
        {"a force curve that wraps",
         [](ParticleSystem& s) {
             s.GetModules().force.enabled = true;
             s.GetModules().force.y.Reset(kMinMaxStateTwoCurves, 1.0f);
             SetPingPongCurve(s.GetModules().force.y, true);
         },
         false},
        {"trails per particle", [](ParticleSystem& s) { s.GetModules().trail.enabled = true; }, false},
        {"trail ribbons",
         [](ParticleSystem& s) {
             s.GetModules().trail.enabled = true;
             s.GetModules().trail.mode = 1;
         },
         true},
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

TEST(ParticleClosedFormCurves, WhichValuesTheClosedFormCanIntegrate)
{
    MinMaxCurve value;
    EXPECT_TRUE(value.IsIntegrable()) << "a constant";
    value.Reset(kMinMaxStateTwoScalars, 3.0f);
    EXPECT_TRUE(value.IsIntegrable()) << "two constants";
    value.Reset(kMinMaxStateCurve, 3.0f);
    EXPECT_TRUE(value.IsIntegrable()) << "the ramp";
    SetPingPongCurve(value);
    EXPECT_FALSE(value.IsIntegrable()) << "a wrap before the first key";
    // The mode decides which curves count: the wrapping max curve is out of use as constants.
    value.minMaxState = kMinMaxStateTwoScalars;
    EXPECT_TRUE(value.IsIntegrable());
    MinMaxCurve two;
    two.Reset(kMinMaxStateTwoCurves, 1.0f);
    EXPECT_TRUE(two.IsIntegrable());
    SetPingPongCurve(two, true);
    EXPECT_FALSE(two.IsIntegrable()) << "the lower curve counts in the two-curve mode";
    two.minMaxState = kMinMaxStateCurve;
    EXPECT_TRUE(two.IsIntegrable()) << "the lower curve is out of use";
    // More keys than the eight segments hold.
    MinMaxCurve many;
    many.Reset(kMinMaxStateCurve, 1.0f);
    std::vector<Keyframe> keys;
    for (int i = 0; i < 10; ++i)
        keys.push_back(Keyframe(static_cast<float>(i) / 9.0f, static_cast<float>(i % 2)));
    many.GetMaxCurve().curve.Assign(keys.data(), keys.data() + keys.size());
    many.RebuildOptimized();
    EXPECT_FALSE(many.IsIntegrable());
}

TEST_F(ParticleClosedFormTest, TheModulesIntegralsPlaceAPrewarmAsTheStepsDo)
{
    // Rotation over lifetime by the ramp 3 t (t the normalised age), a linear velocity of 1
    // along x and a force of 2 along y, all local: after a prewarm in closed form each particle
    // of age a (lifetime L = 1.5) has turned by L * 1.5 t^2, moved a along x, a^2 along y and
    // 5 a along z. The stepped prewarm of the same system (a stop action keeps it stepped)
    // lands at the same places within the steps' error.
    ParticleSystem& closed = MakeSystem("ClosedModules", 20.0f, 1.5f);
    ParticleSystem& stepped = MakeSystem("SteppedModules", 20.0f, 1.5f);
    stepped.GetReadOnlyState().stopAction = kParticleSystemStopActionCallback;
    for (ParticleSystem* system : {&closed, &stepped})
    {
        ParticleSystemModules& m = system->GetModules();
        m.rotation.enabled = true;
        m.rotation.curve.Reset(kMinMaxStateCurve, 3.0f);
        m.velocity.enabled = true;
        m.velocity.x.Reset(kMinMaxStateScalar, 1.0f);
        m.velocity.y.Reset(kMinMaxStateScalar, 0.0f);
        m.velocity.z.Reset(kMinMaxStateScalar, 0.0f);
        m.force.enabled = true;
        m.force.y.Reset(kMinMaxStateScalar, 2.0f);
        system->GetReadOnlyState().prewarm = true;
        system->Simulate(3, 0.0f);
    }
    ASSERT_TRUE(closed.GetRuntimeState().procedural);
    ASSERT_FALSE(stepped.GetRuntimeState().procedural);
    struct Tolerances
    {
        const ParticleSystem* system;
        float exact; // rotation and the linear terms
        float force; // the steps' first-order error of the force
    };
    for (const Tolerances& c : {Tolerances{&closed, 1e-3f, 1e-3f}, Tolerances{&stepped, 0.05f, 0.05f}})
    {
        const ParticleBuffer& buffer = c.system->GetParticleBuffer();
        ASSERT_GT(buffer.GetParticleCount(), 20u);
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        {
            const float t = buffer.agePercent[i] / 100.0f, a = t * 1.5f;
            EXPECT_NEAR(buffer.rotation[2][i], 1.5f * 1.5f * t * t, c.exact) << i;
            EXPECT_NEAR(buffer.position[0][i], a, c.exact) << i;
            EXPECT_NEAR(buffer.animatedVelocity[0][i], 1.0f, 1e-5f) << i;
            EXPECT_NEAR(buffer.position[1][i], a * a, c.force) << i;
            EXPECT_NEAR(buffer.velocity[1][i], 2.0f * a, c.force) << i;
            EXPECT_NEAR(buffer.position[2][i], 5.0f * a, c.exact) << i;
        }
    }
    EXPECT_EQ(SortedAges(closed).size(), SortedAges(stepped).size());
}

TEST_F(ParticleClosedFormTest, TheVelocityAndForceModulesWidenTheClosedFormBounds)
{
    // Lifetime 2, speed 5: z from 0 to 10. A velocity of 2 along y moves up to 4 in a lifetime;
    // a force of -1 along z pulls back by up to 0.5 * 1 * 2^2 = 2. Then the margin of 0.71.
    ParticleSystem& system = MakeSystem("Widened", 10.0f, 2.0f);
    ParticleSystemModules& m = system.GetModules();
    m.velocity.enabled = true;
    m.velocity.x.Reset(kMinMaxStateScalar, 0.0f);
    m.velocity.y.Reset(kMinMaxStateScalar, 2.0f);
    m.velocity.z.Reset(kMinMaxStateScalar, 0.0f);
    m.force.enabled = true;
    m.force.z.Reset(kMinMaxStateScalar, -1.0f);
    system.PlaySelf(false);
    const ParticleRuntimeState& state = system.GetRuntimeState();
    ASSERT_TRUE(state.procedural && !state.settingsDirty);
    EXPECT_NEAR(state.boundsMin.z, -2.71f, 1e-4f);
    EXPECT_NEAR(state.boundsMax.z, 10.71f, 1e-4f);
    EXPECT_NEAR(state.boundsMin.y, -0.71f, 1e-5f);
    EXPECT_NEAR(state.boundsMax.y, 4.71f, 1e-4f);
    EXPECT_NEAR(state.boundsMax.x, 0.71f, 1e-5f);
}

TEST(ParticleClosedFormCurves, AWorldSpaceForcesBoxIsTurnedNotMoved)
{
    ForceModule force;
    force.x.Reset(kMinMaxStateScalar, 2.0f);
    Vector3f lo, hi;
    // Local: L^2 times the double integral's range, 0 to 1 per unit of force.
    force.CalculateBoundsExpansion(lo, hi, Matrix4x4f::identity, 3.0f);
    EXPECT_EQ(lo, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(hi, Vector3f(9.0f, 0.0f, 0.0f));
    // World space through a matrix turning x onto y and moving far away: the box turns only.
    force.inWorldSpace = true;
    Matrix4x4f m;
    m.SetTR(Vector3f(100.0f, 50.0f, -20.0f), EulerToQuaternion(Vector3f(0.0f, 0.0f, 1.5707964f)));
    force.CalculateBoundsExpansion(lo, hi, m, 3.0f);
    EXPECT_NEAR(lo.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hi.x, 0.0f, 1e-5f);
    EXPECT_NEAR(lo.y, 0.0f, 1e-5f);
    EXPECT_NEAR(hi.y, 9.0f, 1e-4f);
    EXPECT_NEAR(hi.z, 0.0f, 1e-5f);
}

namespace
{
// Where a particle of a shaped closed-form system was born and in which direction it left: its
// position less its travel at its start speed over its age (no gravity or other module here).
struct ShapedBirth
{
    Vector3f origin, direction;
    float age;
};

std::vector<ShapedBirth> Births(const ParticleSystem& system, float lifetime)
{
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    std::vector<ShapedBirth> births;
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const Vector3f p(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        const Vector3f v(buffer.velocity[0][i], buffer.velocity[1][i], buffer.velocity[2][i]);
        const float age = buffer.agePercent[i] / 100.0f * lifetime;
        births.push_back(ShapedBirth{p - v * age, v / std::sqrt(Dot(v, v)), age});
    }
    std::sort(births.begin(), births.end(), [](const ShapedBirth& a, const ShapedBirth& b) { return a.age < b.age; });
    return births;
}

bool Inside(const ParticleSystem& system, size_t i)
{
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    const ParticleRuntimeState& state = system.GetRuntimeState();
    for (int axis = 0; axis < 3; ++axis)
    {
        const float p = buffer.position[axis][i];
        if (!(p >= (&state.boundsMin.x)[axis] && p <= (&state.boundsMax.x)[axis]))
            return false;
    }
    return true;
}
} // namespace

TEST_F(ParticleClosedFormTest, AShapedPrewarmPlacesParticlesOnTheShapeAsTheStepsDo)
{
    // A cone (radius 2, angle 30, emitting from its whole base) and a sphere shell (radius 1.5),
    // each prewarmed in closed form and stepped: every particle starts on its shape and leaves
    // along one of its directions at the start speed of 5, at the ages the steps give.
    struct Case
    {
        const char* what;
        int32_t type;
        std::function<void(const ShapedBirth&)> check;
    };
    const float angle = 30.0f * 0.01745329f;
    const Case cases[] = {
        {"cone", kShapeCone,
         [angle](const ShapedBirth& b) {
             EXPECT_NEAR(b.origin.z, 0.0f, 1e-3f);
             const float r = std::sqrt(b.origin.x * b.origin.x + b.origin.y * b.origin.y);
             EXPECT_LE(r, 2.0f + 1e-3f);
             // Outward in proportion to the radial fraction: at r the angle from +z is r / 2 of A.
             const float fromAxis = std::acos(std::clamp(b.direction.z, -1.0f, 1.0f));
             EXPECT_LE(fromAxis, angle + 1e-3f);
             EXPECT_NEAR(std::sin(fromAxis), std::sin(angle) * r / 2.0f /
                                                 std::sqrt(std::pow(std::sin(angle) * r / 2.0f, 2.0f) +
                                                           std::pow(std::cos(angle), 2.0f)),
                         2e-3f);
         }},
        {"sphere", kShapeSphere,
         [](const ShapedBirth& b) {
             EXPECT_NEAR(std::sqrt(Dot(b.origin, b.origin)), 1.5f, 2e-3f);
             EXPECT_GT(Dot(b.origin, b.direction) / 1.5f, 0.999f) << "straight out of the sphere";
         }},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& closed = MakeSystem("ClosedShape", 30.0f, 1.5f);
        ParticleSystem& stepped = MakeSystem("SteppedShape", 30.0f, 1.5f);
        stepped.GetReadOnlyState().stopAction = kParticleSystemStopActionCallback;
        for (ParticleSystem* system : {&closed, &stepped})
        {
            ShapeModule& shape = system->GetModules().shape;
            shape.enabled = true;
            shape.type = c.type;
            shape.radius.value = c.type == kShapeCone ? 2.0f : 1.5f;
            shape.angle = 30.0f;
            shape.radiusThickness = c.type == kShapeCone ? 1.0f : 0.0f;
            system->GetReadOnlyState().prewarm = true;
            system->Simulate(3, 0.0f);
        }
        ASSERT_TRUE(closed.GetRuntimeState().procedural) << c.what;
        ASSERT_FALSE(stepped.GetRuntimeState().procedural) << c.what;
        const std::vector<ShapedBirth> a = Births(closed, 1.5f), b = Births(stepped, 1.5f);
        ASSERT_EQ(a.size(), b.size()) << c.what;
        ASSERT_GT(a.size(), 40u) << c.what;
        float spreadX = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << c.what << " particle " << i);
            EXPECT_NEAR(a[i].age, b[i].age, 2e-3f);
            c.check(a[i]);
            c.check(b[i]);
            spreadX = std::max(spreadX, std::fabs(a[i].origin.x));
        }
        EXPECT_GT(spreadX, 1.0f) << c.what << ": the births spread over the shape";
        const ParticleBuffer& buffer = closed.GetParticleBuffer();
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
            EXPECT_NEAR(Dot(Vector3f(buffer.velocity[0][i], buffer.velocity[1][i], buffer.velocity[2][i]),
                            Vector3f(buffer.velocity[0][i], buffer.velocity[1][i], buffer.velocity[2][i])),
                        25.0f, 1e-2f)
                << c.what << " " << i;
    }
}

TEST_F(ParticleClosedFormTest, AShapeLoopingRoundItsArcGivesEachBatchItsOwnStepsAngles)
{
    // A circle whose arc loops once a second in quarter turns: each particle's angle is the
    // quarter its sub-step's loop position stood at, as the steps place it; placing every batch
    // at the loop's final position would give all of them one angle.
    ParticleSystem& closed = MakeSystem("ClosedLoop", 20.0f, 1.5f);
    ParticleSystem& stepped = MakeSystem("SteppedLoop", 20.0f, 1.5f);
    stepped.GetReadOnlyState().stopAction = kParticleSystemStopActionCallback;
    for (ParticleSystem* system : {&closed, &stepped})
    {
        ShapeModule& shape = system->GetModules().shape;
        shape.enabled = true;
        shape.type = kShapeCircle;
        shape.radiusThickness = 0.0f;
        shape.arc.mode = kShapeModeLoop;
        shape.arc.spread = 0.25f;
        shape.arc.speed.Reset(kMinMaxStateScalar, 1.0f);
        system->GetReadOnlyState().prewarm = true;
        system->Simulate(3, 0.0f);
    }
    ASSERT_TRUE(closed.GetRuntimeState().procedural);
    const std::vector<ShapedBirth> a = Births(closed, 1.5f), b = Births(stepped, 1.5f);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 20u);
    auto quarter = [](const ShapedBirth& birth) {
        const float turns = std::atan2(birth.origin.y, birth.origin.x) / 6.2831853f;
        return static_cast<int>(std::lround((turns < 0.0f ? turns + 1.0f : turns) * 4.0f)) % 4;
    };
    int quarters[4] = {};
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NEAR(std::sqrt(Dot(a[i].origin, a[i].origin)), 1.0f, 2e-3f) << i;
        EXPECT_EQ(quarter(a[i]), quarter(b[i])) << i << " at age " << a[i].age;
        ++quarters[quarter(a[i])];
    }
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(quarters[q], 3) << "quarter " << q;
}

TEST_F(ParticleClosedFormTest, AShapedSystemsBoundsHoldItsParticlesWhilePlaying)
{
    // The bounds of a closed-form system come from its settings, the shape's box and directions
    // among them, while it plays by stepping: every particle it steps stays inside them. A
    // negative scale turns the shape over on its axis, and the box keeps its corners in order.
    struct Case
    {
        const char* what;
        int32_t type;
        Vector3f scale;
    };
    const Case cases[] = {{"cone", kShapeCone, Vector3f(1.0f, 1.0f, 1.0f)},
                          {"sphere", kShapeSphere, Vector3f(1.0f, 1.0f, 1.0f)},
                          {"turned-over box", kShapeBox, Vector3f(-2.0f, 1.0f, 1.0f)}};
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem(c.what, 40.0f, 1.0f);
        system.GetReadOnlyState().scalingMode = 1;
        system.QueryComponent<Transform>()->SetLocalScale(c.scale);
        ShapeModule& shape = system.GetModules().shape;
        shape.enabled = true;
        shape.type = c.type;
        shape.radius.value = 3.0f;
        if (c.type == kShapeBox)
            shape.m_Scale = Vector3f(4.0f, 1.0f, 2.0f);
        shape.randomDirectionAmount = c.type == kShapeBox ? 0.5f : 0.0f;
        system.GetModules().initial.startSpeed.Reset(kMinMaxStateTwoScalars, 4.0f);
        system.GetModules().initial.startSpeed.minScalar = 1.0f;
        system.PlaySelf(false);
        ASSERT_TRUE(system.GetRuntimeState().procedural && !system.GetRuntimeState().settingsDirty) << c.what;
        const ParticleRuntimeState& state = system.GetRuntimeState();
        EXPECT_LE(state.boundsMin.x, state.boundsMax.x) << c.what;
        // The shape's reach plus the travel: a 3 sphere with 4 of travel reaches 7 (and the margin).
        if (c.type == kShapeSphere)
        {
            EXPECT_NEAR(state.boundsMax.x, 7.71f, 1e-3f);
        }
        size_t seen = 0;
        for (int frame = 0; frame < 60; ++frame)
        {
            ParticleSystem::UpdateImmediate(system, kParticleUpdateFixedSteps, 0, 0.05f);
            const ParticleBuffer& buffer = system.GetParticleBuffer();
            for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
                EXPECT_TRUE(Inside(system, i)) << c.what << " frame " << frame << " particle " << i << " at "
                                               << buffer.position[0][i] << " " << buffer.position[1][i] << " "
                                               << buffer.position[2][i];
            seen += buffer.GetParticleCount();
        }
        EXPECT_GT(seen, 500u) << c.what;
    }
}

TEST_F(ParticleClosedFormTest, BurstsArePlacedAtTheAgesTheStepsGiveThem)
{
    // Three particles every quarter second and a slow rate besides: the steps start a burst's
    // particles at the end of the sub-step that reaches its time, as the rate's last particle.
    ParticleSystem& closed = MakeSystem("ClosedBursts", 2.0f, 1.5f);
    ParticleSystem& stepped = MakeSystem("SteppedBursts", 2.0f, 1.5f);
    stepped.GetReadOnlyState().stopAction = kParticleSystemStopActionCallback;
    for (ParticleSystem* system : {&closed, &stepped})
    {
        ParticleSystemEmissionData& data = system->GetModules().emission.GetEmissionData();
        data.m_BurstCount = 1;
        data.m_Bursts[0].countCurve.Reset(kMinMaxStateScalar, 3.0f);
        data.m_Bursts[0].cycleCount = 0;
        data.m_Bursts[0].repeatInterval = 0.25f;
        system->GetReadOnlyState().prewarm = true;
        system->Simulate(3, 0.0f);
    }
    ASSERT_TRUE(closed.GetRuntimeState().procedural);
    const std::vector<float> a = SortedAges(closed), b = SortedAges(stepped);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 15u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 0.01f) << i;
}

// Noise and outside forces through the engine's own path: playing systems updated by the update
// manager's jobs, with the noise fanned out on the job workers and force fields collected before
// each update.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/ForceFieldParameters.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/ScopedTestJobWorkers.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The fixture keeps two things that outlast a single frame: the objects a test creates and the
// play flag it overrides. An object stays alive until TearDown, so in a test that makes two
// systems the first one still exists while the second is stepped.
class NoiseSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeParticlesModule();
        // Read before the flag is overwritten on the next line, because TearDown puts this value
        // back for whatever runs next.
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        // The objects go first, while the play flag is still the one they were created and played
        // under.
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetIsPlaying(m_WasPlaying);
    }
    // A system that bursts count particles at once, spread by start speeds, with noise on.
    ParticleSystem& MakeNoisySystem(const char* name, float count)
    {
        GameObject* object = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(object);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        settings.playOnAwake = false;
        // A fixed seed in place of an automatic one gives two systems from this function the same
        // random draws, so a difference between them comes from what the test changed.
        settings.autoRandomSeed = false;
        settings.randomSeed = 4321;
        ParticleSystemModules& modules = system.GetModules();
        // The cap lies above the largest burst used here, 10000, so no burst is cut short.
        modules.initial.maxNumParticles = 20000;
        // The longest run is 0.25 s, so with 5 s to live no particle dies and the counts stay
        // exact.
        modules.initial.startLifetime.Reset(kMinMaxStateScalar, 5.0f);
        modules.initial.startSpeed.Reset(kMinMaxStateTwoScalars, 6.0f);
        modules.initial.startSpeed.minScalar = 0.5f;
        ParticleSystemEmissionData& emission = modules.emission.GetEmissionData();
        // With no emission over time the burst is the only source, and the particle count equals
        // the count passed in.
        emission.rateOverTime.Reset(kMinMaxStateScalar, 0.0f);
        emission.m_BurstCount = 1;
        emission.m_Bursts[0].countCurve.Reset(kMinMaxStateScalar, count);
        NoiseModule& noise = modules.noise;
        noise.enabled = true;
        noise.strength.Reset(kMinMaxStateScalar, 2.0f);
        noise.octaves = 2;
        noise.scrollSpeed.Reset(kMinMaxStateScalar, 0.5f);
        noise.sizeAmount.Reset(kMinMaxStateScalar, 0.5f);
        return system;
    }
    static void Frame(float dt)
    {
        // Both step arguments get the same value. The updates are ended before returning, so a
        // test may read the buffers straight after a call.
        GetParticleUpdateManager().ScheduleUpdatesWithSteps(dt, dt);
        GetParticleUpdateManager().EndUpdateAll();
    }
    static std::vector<float> Positions(const ParticleSystem& system)
    {
        const ParticleBuffer& buffer = system.GetParticleBuffer();
        std::vector<float> out;
        // Copies all x, then all y, then all z, and stops at the particle count because an array
        // can be longer than that. 10000 particles give 30000 floats.
        for (int axis = 0; axis < 3; ++axis)
            out.insert(out.end(), buffer.position[axis].begin(), buffer.position[axis].begin() + buffer.GetParticleCount());
        return out;
    }

    std::vector<GameObject*> m_Objects;
    bool m_WasPlaying = false;
};
} // namespace

TEST_F(NoiseSystemTest, TenThousandParticlesMoveTheSameWithAndWithoutWorkers)
{
    // Returns a copy of the positions, taken after six frames, because the system itself lives on
    // through the second run.
    auto run = [this](int workers) {
        ScopedTestJobWorkers scoped(workers);
        ParticleSystem& system = MakeNoisySystem(workers == 0 ? "Noise0" : "Noise4", 10000.0f);
        system.Play(false);
        for (int frame = 0; frame < 6; ++frame)
            Frame(0.04f);
        EXPECT_EQ(system.GetParticleCount(), 10000);
        EXPECT_TRUE(system.GetParticleBuffer().hasNoiseSample);
        return Positions(system);
    };
    const std::vector<float> serial = run(0);
    const std::vector<float> parallel = run(4);
    // A fatal check, since the comparison below reads serial.size() floats from both vectors.
    ASSERT_EQ(serial.size(), parallel.size());
    // Comparing bytes is stricter than comparing floats: even 0 against -0 fails. Splitting the
    // work among workers must not change a single rounding.
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(float)), 0);
}

TEST_F(NoiseSystemTest, NoiseStirsTheParticlesOfAPlayingSystem)
{
    // Same seed, count and steps as the stirred system, which leaves the noise as the only
    // difference.
    ParticleSystem& quiet = MakeNoisySystem("Quiet", 40.0f);
    quiet.GetModules().noise.enabled = false;
    ParticleSystem& stirred = MakeNoisySystem("Stirred", 40.0f);
    quiet.Play(false);
    stirred.Play(false);
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.05f);
    EXPECT_NE(Positions(quiet), Positions(stirred));
    EXPECT_GT(stirred.GetModules().noise.scrollOffset, 0.0f);
    // A restart scrolls from the beginning again.
    stirred.Stop(false, ParticleSystem::kStopEmittingAndClear);
    // No frame runs between this call and the check, so the offset must already be 0 when the
    // system starts, not after its first update.
    stirred.Play(false);
    EXPECT_EQ(stirred.GetModules().noise.scrollOffset, 0.0f);
}

TEST_F(NoiseSystemTest, AForceFieldPullsTheParticlesOfASystemThatTakesIt)
{
    GameObject* fieldObject = CreateGameObject("Field", "Transform", "ParticleSystemForceField", nullptr);
    m_Objects.push_back(fieldObject);
    ParticleSystemForceField& field = *fieldObject->QueryComponent<ParticleSystemForceField>();
    ForceFieldParameters& p = field.EditParameters();
    // The fastest start speed, 6 units per second, covers 1.5 units in 0.25 s, so the particles
    // stay far inside this range.
    p.endRange = 50.0f;
    p.directionY.Reset(kMinMaxStateScalar, 10.0f);
    auto height = [this](bool takesForces) {
        ParticleSystem& system = MakeNoisySystem(takesForces ? "Taken" : "Free", 20.0f);
        system.GetModules().noise.enabled = false;
        system.GetModules().externalForces.enabled = takesForces;
        system.Play(false);
        for (int frame = 0; frame < 5; ++frame)
            Frame(0.05f);
        const ParticleBuffer& buffer = system.GetParticleBuffer();
        float sum = 0.0f;
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
            sum += buffer.velocity[1][i];
        return sum / static_cast<float>(buffer.GetParticleCount());
    };
    // Both runs share their seed, so the start velocities cancel in the difference. One frame of
    // the field is worth 10 * 0.05 = 0.5, more than the tolerance of 0.3, so one frame too many or
    // too few fails.
    const float free = height(false);
    const float taken = height(true);
    // About 10 units per second for the 0.2 s after the burst.
    EXPECT_NEAR(taken - free, 2.0f, 0.3f);
    // Nothing holds the field's record after the frames.
    EXPECT_EQ(field.GetParameters().GetRefCount(), 1);
}

TEST_F(NoiseSystemTest, NewParticlesStartWithoutNoise)
{
    ParticleSystem& system = MakeNoisySystem("Calm", 300.0f);
    // With strength 0 the noise is 0 everywhere, so a value other than 0 below could only be left
    // over in the arrays from before the particle was born.
    system.GetModules().noise.strength.Reset(kMinMaxStateScalar, 0.0f);
    system.GetParticleBuffer().EnableNoiseSum();
    system.Play(false);
    Frame(0.05f);
    ParticleSystemParticle record{};
    record.startLifetime = record.lifetime = 2.0f;
    record.startSize = Vector3f(1.0f, 1.0f, 1.0f);
    // Adds one particle by the outside path between two frames, so the 301 checked below come from
    // both the burst and a direct emission.
    system.EmitParticleExternal(record);
    Frame(0.05f);
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    ASSERT_EQ(buffer.GetParticleCount(), 301u);
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            ASSERT_EQ(buffer.noiseSum[axis][i], 0.0f) << i;
            ASSERT_EQ(buffer.noiseSample[axis][i], 0.0f) << i;
        }
}

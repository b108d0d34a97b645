// The lifetime modules inside playing systems, stepped by the update manager: sizes grow in the
// size pass, the velocity limit and the velocity module act in the velocity pass, a moving
// emitter's velocity is inherited at birth, and the render-time colours are tinted copies.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Steps whole particle systems through the update manager and checks what the enabled modules
// leave in the particle buffer. MakeBurst builds a system with its seed, speed, lifetime and
// emission fixed. A test then switches modules on, calls Play and advances time with Frame before
// it reads the buffer. Lifetime is 1 s throughout, so agePercent times 0.01 is both the fraction
// of life passed and the age in seconds, and expected values come from that age rather than from
// the frame times.
class ParticleLifetimeSimulationTest : public testing::Test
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
        // The systems go while play mode is still on; the earlier play flag is put back only
        // afterwards, so the next test finds what this one found.
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetIsPlaying(m_WasPlaying);
    }

    // A system with one burst of count particles of lifetime 1 s and start speed 0.
    ParticleSystem& MakeBurst(const char* name, float count)
    {
        GameObject* object = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(object);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        // Nothing may start before the test has set its modules, so playback waits for the
        // explicit Play call.
        system.GetReadOnlyState().playOnAwake = false;
        // With automatic seeding off, the fixed seed below decides the random values and a run can
        // be repeated.
        system.GetReadOnlyState().autoRandomSeed = false;
        system.GetReadOnlyState().randomSeed = 77;
        ParticleSystemEmissionData& data = system.GetModules().emission.GetEmissionData();
        data.rateOverTime.Reset(kMinMaxStateScalar, 0.0f);
        // A count of 0 leaves no burst in use, although entry 0 is still filled in below. The
        // moving-emitter test relies on this to emit by rate alone.
        data.m_BurstCount = count > 0.0f ? 1 : 0;
        data.m_Bursts[0].countCurve.Reset(kMinMaxStateScalar, count);
        data.m_Bursts[0].cycleCount = 1;
        system.GetModules().initial.startSpeed.Reset(kMinMaxStateScalar, 0.0f);
        system.GetModules().initial.startLifetime.Reset(kMinMaxStateScalar, 1.0f);
        return system;
    }
    // Schedules one update and ends it, so a test can read the buffer as soon as this returns. The
    // same dt goes into both arguments.
    static void Frame(float dt)
    {
        GetParticleUpdateManager().ScheduleUpdatesWithSteps(dt, dt);
        GetParticleUpdateManager().EndUpdateAll();
    }

    std::vector<GameObject*> m_Objects;
    bool m_WasPlaying = false;
};
} // namespace

TEST_F(ParticleLifetimeSimulationTest, SizesFollowTheSizeCurvesInTheSizePass)
{
    ParticleSystem& system = MakeBurst("Growing", 8.0f);
    system.GetModules().initial.startSize.Reset(kMinMaxStateScalar, 2.0f);
    system.GetModules().size.enabled = true; // the default ramp from 0 to the start size
    system.Play(false);
    Frame(0.01f);
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    ASSERT_EQ(system.GetParticleCount(), 8);
    ASSERT_TRUE(buffer.hasSize);
    // After 0.01 s of a 1 s life the ramp gives at most about 2 x 0.01 = 0.02, well below the
    // bound.
    EXPECT_LT(buffer.size[0][0], 0.1f) << "the newborn are small";
    Frame(0.5f);
    // The ramp is linear: at 50 percent of life the size is 2 x 50 x 0.01 = 1. Reading each
    // particle's own age keeps the check independent of when in the frame it was born.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(buffer.size[0][i], 2.0f * buffer.agePercent[i] * 0.01f, 1e-4f);
    EXPECT_GT(buffer.size[0][0], 0.9f);
    // Size by speed at rest (the default range) multiplies by its curve at time 0.
    system.GetModules().sizeBySpeed.enabled = true;
    Frame(0.01f);
    EXPECT_EQ(buffer.size[0][0], 0.0f);
}

TEST_F(ParticleLifetimeSimulationTest, TheVelocityLimitHoldsTheSpeedOfMovingParticles)
{
    ParticleSystem& system = MakeBurst("Sparks", 4.0f);
    system.GetModules().initial.startSpeed.Reset(kMinMaxStateScalar, 5.0f);
    ClampVelocityModule& clamp = system.GetModules().clampVelocity;
    clamp.enabled = true;
    clamp.magnitude.Reset(kMinMaxStateScalar, 2.0f);
    // With dampen at 1 the whole excess over the limit goes, here 5 - 2 = 3, so the result is the
    // limit itself and not a value somewhere between the two.
    clamp.dampen = 1.0f;
    system.Play(false);
    Frame(0.02f);
    Frame(0.02f);
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    ASSERT_EQ(system.GetParticleCount(), 4);
    for (size_t i = 0; i < 4; ++i)
    {
        const Vector3f v(buffer.velocity[0][i], buffer.velocity[1][i], buffer.velocity[2][i]);
        // Only the length is compared, so the check holds whatever directions the particles leave
        // in.
        EXPECT_NEAR(std::sqrt(Dot(v, v)), 2.0f, 1e-4f);
    }
}

TEST_F(ParticleLifetimeSimulationTest, TheVelocityModuleMovesParticlesAndSpinsThemWithTheRotationModule)
{
    ParticleSystem& system = MakeBurst("Drifting", 4.0f);
    VelocityModule& velocity = system.GetModules().velocity;
    velocity.enabled = true;
    velocity.x.Reset(kMinMaxStateScalar, 2.0f);
    RotationModule& rotation = system.GetModules().rotation;
    rotation.enabled = true;
    rotation.curve.Reset(kMinMaxStateScalar, 1.0f);
    // Starting from rotation 0, the angle read below is only what the rotation module has added.
    system.GetModules().initial.startRotation.Reset(kMinMaxStateScalar, 0.0f);
    system.Play(false);
    Frame(0.25f);
    Frame(0.25f);
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    ASSERT_EQ(system.GetParticleCount(), 4);
    for (size_t i = 0; i < 4; ++i)
    {
        // Two units per second since birth (in local space, start speed 0).
        const float age = buffer.agePercent[i] * 0.01f;
        // At 50 percent of life the age is 0.5 s, which gives x = 1 and a turn of 0.5. The age in
        // seconds follows from the 1 s lifetime; another lifetime would need its own factor here.
        EXPECT_NEAR(buffer.position[0][i], 2.0f * age, 1e-4f);
        EXPECT_NEAR(std::fabs(buffer.rotation[2][i]), age, 1e-4f);
    }
}

TEST_F(ParticleLifetimeSimulationTest, AMovingEmitterInWorldSpaceGivesItsVelocityAtBirth)
{
    ParticleSystem& system = MakeBurst("Trailing", 0.0f);
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    // 50 per second over 0.1 s frames is about 5 births a frame, and none of them reaches the end
    // of its 1 s life within the five frames.
    system.GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 50.0f);
    InheritVelocityModule& inherit = system.GetModules().inheritVelocity;
    inherit.enabled = true;
    inherit.m_Curve.Reset(kMinMaxStateScalar, 1.0f);
    Transform& transform = *system.GetGameObject().QueryComponent<Transform>();
    system.Play(false);
    for (int frame = 1; frame <= 5; ++frame)
    {
        // The position must change before the matrices are refreshed and the step runs: one unit
        // per 0.1 s frame is the 10 units per second expected below.
        transform.SetPosition(Vector3f(0.0f, 0.0f, 1.0f * static_cast<float>(frame)));
        // The begin pass's refresh of the emitter's matrices.
        system.UpdateEmitterMatrices();
        Frame(0.1f);
        // The main thread's end of the update, which the test clock (no frame time) skips.
        system.FinishUpdate();
    }
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    // With exactly five particles the bound below would be 0 and would hold even if no velocity
    // had been inherited.
    ASSERT_GT(system.GetParticleCount(), 5);
    // The emitter moves at 10 units per second along z; the particles born while it moved keep it.
    size_t inherited = 0;
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        inherited += std::fabs(buffer.velocity[2][i] - 10.0f) < 1e-2f;
    // Up to five particles, about one frame's births, may lack the velocity, since the first frame
    // has no earlier movement to measure. Of 25 particles at least 20 must have it.
    EXPECT_GE(inherited, buffer.GetParticleCount() - 5)
        << "emitter " << system.GetRuntimeState().emitterVelocity.z << " first " << buffer.velocity[2][0] << " last "
        << buffer.velocity[2][buffer.GetParticleCount() - 1];
}

TEST_F(ParticleLifetimeSimulationTest, TheRenderedColoursAreTintedCopies)
{
    ParticleSystem& system = MakeBurst("Fading", 6.0f);
    ColorModule& color = system.GetModules().color;
    color.enabled = true;
    color.gradient.Reset(kMinMaxGradientColor);
    color.gradient.maxColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    system.GetModules().initial.startColor.Reset(kMinMaxGradientColor);
    system.Play(false);
    Frame(0.05f);
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    ASSERT_EQ(system.GetParticleCount(), 6);
    // Eight entries for six particles: the count rounded up to a multiple of four. Only the first
    // six are checked.
    std::vector<ColorRGBA32> colors(8);
    ParticleSystem::ApplyRenderTimeModules(system.GetModules(), buffer, colors.data());
    for (size_t i = 0; i < 6; ++i)
    {
        // The start colour is white, so the product is the gradient's colour; 0.5 x 255 = 127.5 is
        // rounded up to 128.
        EXPECT_EQ(colors[i], ColorRGBA32(255, 128, 0, 255));
        EXPECT_EQ(buffer.color[i], 0xFFFFFFFFu) << "the stored colour is white";
    }
}

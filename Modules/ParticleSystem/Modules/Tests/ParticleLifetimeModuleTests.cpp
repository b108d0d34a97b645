// The modules that shape particles over their life, run on a buffer of their own: colour and
// colour by speed, size and size by speed, rotation, custom data, force, velocity limit and drag,
// inherited velocity, and the velocity module's linear, orbital and radial terms.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <numbers>
#include "Modules/ParticleSystem/Modules/OrbitalVelocityKernels.h"
#include "Modules/ParticleSystem/Modules/ParticleColorKernels.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemParticle.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using namespace particle_test;

// A buffer of n particles at rest at the origin, age 0, lifetime 1 s, start size 1, white.
struct LifetimeParticles
{
    // Sets the arrays a plain buffer is used with here: one rotation axis and one size axis. A
    // test that needs another array enables it itself. Room is reserved for 32 particles, which
    // covers whole groups of four for the counts used below.
    explicit LifetimeParticles(size_t n)
    {
        buffer.Reserve(32);
        buffer.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            for (int a = 0; a < 3; ++a)
                buffer.position[a][i] = buffer.velocity[a][i] = buffer.animatedVelocity[a][i] = 0.0f;
            buffer.rotation[2][i] = 0.0f;
            buffer.startSize[0][i] = 1.0f;
            buffer.agePercent[i] = 0.0f;
            buffer.invStartLifetime[i] = 1.0f;
            // Distinct but fixed seeds, so random picks differ between particles and repeat from
            // run to run.
            buffer.randomSeed[i] = static_cast<uint32_t>(i * 7919u + 17u);
            buffer.color[i] = 0xFFFFFFFFu;
        }
    }
    // Sets the particle's own velocity and leaves the animated velocity, which some modules write
    // instead, as it is.
    void Velocity(size_t i, float x, float y, float z)
    {
        buffer.velocity[0][i] = x;
        buffer.velocity[1][i] = y;
        buffer.velocity[2][i] = z;
    }
    float Speed(size_t i) const { return ParticleSpeed(buffer, i); }

    ParticleBuffer buffer;
    ParticleSystemReadOnlyState settings;
    ParticleRuntimeState state{kMemParticles};
};

// Copying the bytes keeps the channels in their memory order, so this and ColorToPacked undo each
// other whatever the byte order of the machine.
ColorRGBA32 PackedToColor(uint32_t packed)
{
    ColorRGBA32 c;
    std::memcpy(&c, &packed, sizeof(c));
    return c;
}

uint32_t ColorToPacked(ColorRGBA32 c)
{
    uint32_t p = 0;
    std::memcpy(&p, &c, sizeof(p));
    return p;
}

// The kernels take one step per lane of a group of four, so even a test with one particle passes
// four values.
const float kLifetimeSteps30[4] = {1.0f / 30.0f, 1.0f / 30.0f, 1.0f / 30.0f, 1.0f / 30.0f};
} // namespace

TEST(ColorOverLifetime, AColourTintsTheRenderedCopyOnly)
{
    LifetimeParticles p(2);
    p.buffer.color[1] = ColorToPacked(ColorRGBA32(200, 200, 200, 255));
    ColorModule module;
    module.gradient.Reset(kMinMaxGradientColor);
    module.gradient.maxColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    // Two particles, but room for a full group of four. The module tints this copy, while the
    // buffer is passed alongside for the ages.
    ColorRGBA32 colors[4] = {PackedToColor(p.buffer.color[0]), PackedToColor(p.buffer.color[1])};
    module.Update(p.buffer, colors);
    // A tint of 0.5 becomes 128 in bytes, so white gives 128 and the second particle's 200 gives
    // 200 * 128 / 255 = 100.
    EXPECT_EQ(colors[0], ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(colors[1], ColorRGBA32(200, 100, 0, 255));
    EXPECT_EQ(p.buffer.color[1], ColorToPacked(ColorRGBA32(200, 200, 200, 255))) << "the stored colour stays";
}

TEST(ColorOverLifetime, ABlackToWhiteGradientFollowsTheAgeAndTheTwoTintsRoundDifferently)
{
    LifetimeParticles p(2);
    // Particle 0 is halfway through its life and particle 1 stays at age 0, so they read the
    // middle and the start of the gradient.
    p.buffer.agePercent[0] = 50.0f;
    ColorModule module;
    GradientColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    module.gradient.GetMaxGradient().SetColorKeys(keys, 2);
    ColorRGBA32 colors[4] = {PackedToColor(p.buffer.color[0]), PackedToColor(p.buffer.color[1])};
    module.Update(p.buffer, colors);
    EXPECT_NEAR(colors[0].r, 128, 1);
    EXPECT_EQ(colors[0].a, 255);
    EXPECT_EQ(colors[1], ColorRGBA32(0, 0, 0, 255)) << "black at birth";
    // A channel of 1 tinted by 128: 1 in the batch form, 0 in the one-particle form.
    EXPECT_EQ(MultiplyColor32(ColorRGBA32(1, 128, 255, 0), ColorRGBA32(128, 128, 255, 0)), ColorRGBA32(1, 64, 255, 0));
    // 1 * 128 / 255 is just above one half: the batch form rounds it up to 1 and this form drops
    // it to 0. 128 * 128 / 255 = 64.25 gives 64 in both.
    EXPECT_EQ(MultiplyColor32Single(ColorRGBA32(1, 128, 255, 0), ColorRGBA32(128, 128, 255, 0)),
              ColorRGBA32(0, 64, 255, 0));
    // The one-particle form reads the age from the lifetimes (start lifetime 0 is t = 0).
    ParticleSystemParticle record = {};
    // A start lifetime of 0 would make the age a division by 0. The expected black shows that time
    // 0 is used instead.
    record.startLifetime = 0.0f;
    ColorRGBA32 c(255, 255, 255, 255);
    module.UpdateSingle(record, c);
    EXPECT_EQ(c, ColorRGBA32(0, 0, 0, 255));
}

TEST(ColorBySpeed, TheRangeMapsSpeedsToTimesAndAnInvertedRangeInverts)
{
    // Particle 2 keeps the velocity 0 it was built with and stands for the speed at the bottom of
    // the range.
    LifetimeParticles p(3);
    p.Velocity(0, 0.25f, 0.0f, 0.0f);
    p.Velocity(1, 0.0f, 3.0f, 0.0f);
    ColorBySpeedModule module;
    GradientColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    module.gradient.GetMaxGradient().SetColorKeys(keys, 2);
    ColorRGBA32 colors[4];
    auto run = [&] {
        // The module multiplies into the colours, so they must be white again before each run or
        // the second result would carry the first tint.
        for (int i = 0; i < 3; ++i)
            colors[i] = ColorRGBA32(255, 255, 255, 255);
        module.Update(p.buffer, colors);
    };
    run();
    EXPECT_NEAR(colors[0].r, 64, 1) << "speed 0.25 of (0, 1)";
    EXPECT_EQ(colors[1].r, 255) << "above the range";
    EXPECT_EQ(colors[2].r, 0) << "at rest";
    // With the ends swapped, speed 0.25 maps to (0.25 - 1) / (0 - 1) = 0.75, and 0.75 * 255 is
    // about 191. Speed 3 maps to -2, which is held at 0, and rest maps to 1.
    module.range = Vector2f(1.0f, 0.0f);
    run();
    EXPECT_NEAR(colors[0].r, 191, 1) << "faster particles move towards time 0";
    EXPECT_EQ(colors[1].r, 0);
    EXPECT_EQ(colors[2].r, 255);
    // The one-particle entry agrees on the mapping.
    ParticleSystemParticle record = {};
    // The inverted range is still set, so speed 3 has to give black here as it did in the batch.
    record.velocity = Vector3f(0.0f, 3.0f, 0.0f);
    ColorRGBA32 c(255, 255, 255, 255);
    module.EvaluateParticle(record, c);
    EXPECT_EQ(c.r, 0);
}

TEST(SizeOverLifetime, ACurveBelowZeroGivesSizeZeroAndTheDefaultGrowsToTheStartSize)
{
    LifetimeParticles p(3);
    p.buffer.EnableSize();
    p.buffer.agePercent[1] = 100.0f;
    p.buffer.agePercent[2] = 50.0f;
    SizeModule module;
    // The start size is 1, so the sizes read below are the curve's own values at ages 0, 100 and
    // 50 percent.
    SizeKernel(module, p.buffer, 0, 3);
    EXPECT_EQ(p.buffer.size[0][0], 0.0f) << "the default ramp starts at 0";
    EXPECT_NEAR(p.buffer.size[0][1], 1.0f, 1e-5f);
    EXPECT_NEAR(p.buffer.size[0][2], 0.5f, 1e-5f);
    // A factor of -2 would turn the particle inside out, so the kernel stops at 0.
    module.curve.Reset(kMinMaxStateScalar, -2.0f);
    SizeKernel(module, p.buffer, 0, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.buffer.size[0][i], 0.0f);
    // Separate axes scale each axis by its own curve.
    p.buffer.Enable3DSize();
    // With separate axes the main curve serves x only. The test never sets start sizes for y and
    // z, so the 3 and 4 below also need Enable3DSize to carry the start size of 1 over to them.
    module.separateAxes = true;
    module.curve.Reset(kMinMaxStateScalar, 2.0f);
    module.y.Reset(kMinMaxStateScalar, 3.0f);
    module.z.Reset(kMinMaxStateScalar, 4.0f);
    SizeKernel(module, p.buffer, 0, 3);
    EXPECT_EQ(p.buffer.size[0][0], 2.0f);
    EXPECT_EQ(p.buffer.size[1][0], 3.0f);
    EXPECT_EQ(p.buffer.size[2][0], 4.0f);
}

TEST(SizeBySpeed, ADegenerateRangeStepsAtItsSpeed)
{
    // Range (2, 2): time 0 up to speed 2, then rising with slope 2, so 1 from speed 2.5.
    const struct
    {
        float speed, time;
    } cases[] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {2.25f, 0.5f}, {2.5f, 1.0f}, {9.0f, 1.0f}};
    // Both ends being equal, the usual division by the width of the range is impossible. Speed
    // 2.25 gives (2.25 - 2) * 2 = 0.5, and 2.5 already reaches 1.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ParticleSpeedTime(c.speed, 2.0f, 2.0f), c.time) << c.speed;
    // The slope rule does not hold for (0, 0): there the time is 0 at any speed.
    EXPECT_EQ(ParticleSpeedTime(5.0f, 0.0f, 0.0f), 0.0f) << "a range of (0, 0)";

    LifetimeParticles p(2);
    p.buffer.EnableSize();
    p.Velocity(0, 0.0f, 2.5f, 0.0f);
    SizeBySpeedModule module;
    module.range = Vector2f(2.0f, 2.0f);
    module.curve.Reset(kMinMaxStateCurve, 3.0f); // the ramp times 3
    // The last argument says whether size already holds a result. With false the factor applies to
    // the start size: speed 2.5 gives time 1, so 1 * 3 = 3. The particle at rest gets time 0 and
    // size 0.
    SizeBySpeedKernel(module, p.buffer, 0, 2, false);
    EXPECT_NEAR(p.buffer.size[0][0], 3.0f, 1e-5f);
    EXPECT_EQ(p.buffer.size[0][1], 0.0f);
    // After size over lifetime the two factors multiply.
    p.buffer.size[0][0] = 0.5f;
    // With true the factor applies to the size just stored, 0.5 * 3 = 1.5. Passing false here
    // would start from the start size again and lose the 0.5.
    SizeBySpeedKernel(module, p.buffer, 0, 1, true);
    EXPECT_NEAR(p.buffer.size[0][0], 1.5f, 1e-5f);
}

TEST(RotationOverLifetime, TheDefaultsSpinAQuarterTurnPerSecondAboutZ)
{
    LifetimeParticles p(8);
    p.buffer.EnableRotationalSpeed();
    RotationModule module;
    EXPECT_FALSE(module.enabled);
    // The third argument is the threshold for reversing the spin. Even at 0 the expected sign is
    // taken from ParticleRotationSign, the rule being tested elsewhere than in this loop.
    RotationKernel(module, p.buffer, 0.0f, 0, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        const float sign = ParticleRotationSign(p.buffer.randomSeed[i], 0.0f);
        // The default curve gives pi / 4 radians per second, which is 45 degrees.
        EXPECT_FLOAT_EQ(p.buffer.rotationalSpeed[2][i], std::numbers::pi_v<float> / 4.0f * sign);
    }
    // A threshold of 1 flips every particle.
    for (size_t i = 0; i < 8; ++i)
        p.buffer.rotationalSpeed[2][i] = 0.0f;
    // The speeds were cleared just before, so the values checked next come from this call alone.
    RotationKernel(module, p.buffer, 1.0f, 0, 8);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(p.buffer.rotationalSpeed[2][i], -0.7853982f);
}

TEST(RotationOverLifetime, TheClosedFormAddsTheIntegralOverTheAge)
{
    LifetimeParticles p(1);
    p.buffer.agePercent[0] = 50.0f;
    p.buffer.invStartLifetime[0] = 0.25f; // 4 s, so 2 s old
    RotationModule module;
    module.curve.Reset(kMinMaxStateScalar, 1.5f);
    // Takes no particle range, unlike RotationKernel, and turns the particle by the whole angle of
    // its age at once: 1.5 radians per second over 2 s is 3 radians.
    RotationIntegralKernel(module, p.buffer, 0.0f);
    EXPECT_NEAR(p.buffer.rotation[2][0], 3.0f * ParticleRotationSign(p.buffer.randomSeed[0], 0.0f), 1e-5f);
}

TEST(CustomData, StoredCountsAndModesAreKeptInRange)
{
    const struct
    {
        // Counts are held between 1 and 4, so 0 and -5 read as 1 and 9 reads as 4. Modes are held
        // between 0 and 2, so 7 reads as 2 and -1 as 0.
        int32_t count, mode, readCount, readMode;
    } cases[] = {{0, 7, 1, 2}, {-5, -1, 1, 0}, {9, 1, 4, 1}, {3, 2, 3, 2}};
    for (const auto& c : cases)
    {
        CustomDataModule written;
        written.vectorComponentCount[0] = c.count;
        written.mode[1] = c.mode;
        // The writer writes the value as it was; the reader keeps it in range.
        const Bytes bytes = Write(written);
        CustomDataModule read;
        ASSERT_TRUE(ReadBinary(bytes, read));
        EXPECT_EQ(read.vectorComponentCount[0], c.readCount) << c.count;
        EXPECT_EQ(read.mode[1], c.readMode) << c.mode;
        // The second reading goes through a type tree made from the written object. It is a
        // separate path, so it has to apply the same limits as the direct one.
        TypeTree tree;
        Generate(written, tree);
        CustomDataModule checked;
        ASSERT_TRUE(ReadChecked(tree, bytes, checked));
        EXPECT_EQ(checked.vectorComponentCount[0], c.readCount);
        EXPECT_EQ(checked.mode[1], c.readMode);
    }
}

TEST(CustomData, AVectorStreamWritesItsComponentsAndColoursKeepTheirPick)
{
    LifetimeParticles p(4);
    p.buffer.EnableCustomData(0);
    p.buffer.EnableCustomData(1);
    // A marker in component 2, which lies past the count of 2 set below, shows whether the kernel
    // writes more components than it was asked for.
    for (size_t i = 0; i < 4; ++i)
        p.buffer.customData[0][2][i] = 7.0f;
    CustomDataModule module;
    module.mode[0] = kCustomDataVector;
    module.vectorComponentCount[0] = 2;
    module.vector[0][0].Reset(kMinMaxStateScalar, 3.0f);
    // Together with the lower constant 1 this gives values from 1 to 5, hence the span of 4 in the
    // check.
    module.vector[0][1].Reset(kMinMaxStateTwoScalars, 5.0f);
    module.vector[0][1].minScalar = 1.0f;
    module.mode[1] = kCustomDataColor;
    module.color[1].Reset(kMinMaxGradientColor);
    module.color[1].maxColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    CustomDataKernel(module, p.buffer, 0, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.buffer.customData[0][0][i], 3.0f);
        // The component's index is added to the key, so component 1 has its own random draw and
        // does not follow component 0.
        const float r = ParticleRandom01(p.buffer.randomSeed[i] + kParticleKeyCustomDataVector + 1u);
        EXPECT_FLOAT_EQ(p.buffer.customData[0][1][i], 1.0f + r * 4.0f);
        EXPECT_EQ(p.buffer.customData[0][2][i], 7.0f) << "components past the count are left alone";
        // Component 2 of a colour stream is the blue channel.
        EXPECT_EQ(p.buffer.customData[1][2][i], 0.75f);
    }
}

TEST(ForceOverLifetime, AConstantForceAddsItsShareOfEveryStep)
{
    LifetimeParticles p(5);
    ForceModule module;
    module.y.Reset(kMinMaxStateScalar, -9.81f);
    const float dt[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    // Velocity builds up from call to call: three steps of 0.1 s at -9.81 give about -2.943. The x
    // curve is left at its default, which must add nothing.
    for (int step = 0; step < 3; ++step)
        ForceKernel(module, p.settings, p.state, p.buffer, 0, 5, dt);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(p.buffer.velocity[1][i], -9.81f * 0.3f, 1e-5f);
        EXPECT_EQ(p.buffer.velocity[0][i], 0.0f);
    }
    // World space with a world-space force scaled by the emitter: twice as much.
    LifetimeParticles w(1);
    w.settings.moveWithTransform = kParticleSystemSimulationSpaceWorld;
    // Force and simulation are both in world space, so no rotation comes in and only the scale
    // counts: -9.81 * 0.1 * 2 is about -1.962.
    w.state.emitterScale = Vector3f(2.0f, 2.0f, 2.0f);
    module.inWorldSpace = true;
    ForceKernel(module, w.settings, w.state, w.buffer, 0, 1, dt);
    EXPECT_NEAR(w.buffer.velocity[1][0], -9.81f * 0.2f, 1e-5f);
}

TEST(ForceOverLifetime, RandomizePerFrameDrawsANewForceEveryStep)
{
    LifetimeParticles p(1);
    ForceModule module;
    module.x.Reset(kMinMaxStateTwoScalars, 10.0f);
    module.x.minScalar = 0.0f;
    module.randomizePerFrame = true;
    // The module draws from its own generator when randomizing per frame. A fixed seed makes the
    // four draws below repeatable.
    module.ResetSeed(99);
    const float dt[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float previous = 0.0f, changes = 0.0f;
    for (int step = 0; step < 4; ++step)
    {
        // The force is added to the velocity, so clearing it first and using a step of 1 s makes
        // the velocity equal to the force drawn.
        p.buffer.velocity[0][0] = 0.0f;
        ForceKernel(module, p.settings, p.state, p.buffer, 0, 1, dt);
        // The first step has no earlier value to compare with, so four steps can show at most
        // three changes.
        if (step > 0 && p.buffer.velocity[0][0] != previous)
            ++changes;
        previous = p.buffer.velocity[0][0];
    }
    EXPECT_EQ(changes, 3.0f);
    // Without it the particle keeps the first draw of its three-draw sequence.
    module.randomizePerFrame = false;
    // Two steps with one expected value prove that the force depends on the particle's seed and
    // not on how many draws came before. The lower constant is 0, so the force is simply 10 times
    // the draw.
    for (int step = 0; step < 2; ++step)
    {
        p.buffer.velocity[0][0] = 0.0f;
        ForceKernel(module, p.settings, p.state, p.buffer, 0, 1, dt);
        EXPECT_FLOAT_EQ(p.buffer.velocity[0][0], 10.0f * ParticleRandom01(p.buffer.randomSeed[0] + kParticleKeyForce));
    }
}

TEST(ForceOverLifetime, TheClosedFormGivesVelocityAndPositionOfTheAge)
{
    LifetimeParticles p(1);
    p.buffer.agePercent[0] = 50.0f;
    p.buffer.invStartLifetime[0] = 0.25f; // 2 s old
    ForceModule module;
    module.x.Reset(kMinMaxStateScalar, 1.0f);
    // Applies the whole age at once to both arrays. With acceleration 1 for 2 s the velocity is 1
    // * 2 = 2 and the path is 0.5 * 1 * 2 * 2 = 2.
    ForceIntegralKernel(module, p.settings, p.state, p.buffer);
    EXPECT_NEAR(p.buffer.velocity[0][0], 2.0f, 1e-5f);
    EXPECT_NEAR(p.buffer.position[0][0], 2.0f, 1e-5f);
}

TEST(VelocityLimit, TheLimitAndTheDragFollowTheirRules)
{
    ClampVelocityModule module;
    module.magnitude.Reset(kMinMaxStateScalar, 2.0f);
    LifetimeParticles p(1);
    // Sets the velocity afresh before every call, so the cases do not build on each other.
    auto speedAfter = [&](float speed, const float* dt) {
        p.Velocity(0, speed, 0.0f, 0.0f);
        ClampVelocityKernel(module, p.settings, p.state, p.buffer, 0, 1, dt);
        return p.Speed(0);
    };
    EXPECT_EQ(speedAfter(4.0f, kLifetimeSteps30), 4.0f) << "dampen 0 and drag 0 change nothing";
    module.dampen = 0.5f;
    // Half of the excess over the limit goes in this step: 4 - (4 - 2) * 0.5 = 3.
    EXPECT_NEAR(speedAfter(4.0f, kLifetimeSteps30), 3.0f, 1e-5f);
    EXPECT_EQ(speedAfter(1.5f, kLifetimeSteps30), 1.5f) << "below the limit";
    module.dampen = 1.0f;
    // An exact comparison: with dampen 1 the result must be the limit itself, with no rounding
    // left from scaling the velocity.
    EXPECT_EQ(speedAfter(7.0f, kLifetimeSteps30), 2.0f) << "dampen 1 sets the limit exactly";
    // Per axis, in the local space it simulates in.
    module.separateAxis = true;
    // The limit now comes from the three axis curves, whose default is 1, and the magnitude of 2
    // plays no part. It bounds the size and keeps the sign, so -3 becomes -1, while 0.5 is already
    // inside.
    p.Velocity(0, 3.0f, -3.0f, 0.5f);
    ClampVelocityKernel(module, p.settings, p.state, p.buffer, 0, 1, kLifetimeSteps30);
    EXPECT_EQ(p.buffer.velocity[0][0], 1.0f);
    EXPECT_EQ(p.buffer.velocity[1][0], -1.0f);
    EXPECT_EQ(p.buffer.velocity[2][0], 0.5f);
    // Drag 1, no multipliers: speed 2 over 0.5 s becomes 1.5; over 3 s it stops.
    module.separateAxis = false;
    // Dampen 0 switches the limit off, so what follows measures the drag alone.
    module.dampen = 0.0f;
    module.drag.Reset(kMinMaxStateScalar, 1.0f);
    module.multiplyDragByParticleSize = module.multiplyDragByParticleVelocity = false;
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f}, three[4] = {3.0f, 3.0f, 3.0f, 3.0f};
    EXPECT_NEAR(speedAfter(2.0f, half), 1.5f, 1e-6f);
    // Drag of 1 over 3 s would take 3 from a speed of 2. The speed stops at 0, as a negative one
    // would send the particle backwards.
    EXPECT_EQ(speedAfter(2.0f, three), 0.0f);
    // The animated velocity is left as it was.
    p.Velocity(0, 2.0f, 0.0f, 0.0f);
    // A value other than 0 is needed here, or an unwanted write of the drag into this array could
    // go unseen.
    p.buffer.animatedVelocity[0][0] = 1.0f;
    ClampVelocityKernel(module, p.settings, p.state, p.buffer, 0, 1, half);
    EXPECT_EQ(p.buffer.animatedVelocity[0][0], 1.0f);
    EXPECT_NEAR(p.buffer.velocity[0][0], 1.5f, 1e-6f);
}

TEST(VelocityLimit, DragGrowsWithTheParticlesAreaAndTheSquareOfItsSpeed)
{
    struct Case
    {
        // Each flag multiplies the drag by one factor, and both together multiply it by their
        // product.
        bool bySize, byVelocity;
        float startSize, size; // size < 0: no size array
        float speed;
        float expected; // speed after 0.5 s of drag 0.1
    };
    const float pi = 3.14159265f;
    // Drag 0.1 over 0.5 s takes 0.05 from the speed before the factors. Size 2 has radius 1, so
    // its factor is pi. The third row shows that the size array wins over the start size when it
    // exists. In the last row 0.05 * pi * 4 * 9 is about 5.65, more than the speed of 3, so the
    // particle stops.
    const Case cases[] = {
        {false, false, 2.0f, -1.0f, 2.0f, 2.0f - 0.05f},
        // The drag acts on the disc of the particle's size: pi (size / 2)^2.
        {true, false, 2.0f, -1.0f, 2.0f, 2.0f - 0.05f * pi},
        {true, false, 1.0f, 2.0f, 2.0f, 2.0f - 0.05f * pi},
        // Times the square of the speed.
        {false, true, 2.0f, -1.0f, 2.0f, 2.0f - 0.05f * 4.0f},
        {false, true, 2.0f, -1.0f, 3.0f, 3.0f - 0.05f * 9.0f},
        {true, true, 2.0f, -1.0f, 3.0f, 3.0f - 0.05f * pi * 9.0f},
        {true, true, 4.0f, -1.0f, 3.0f, 0.0f},
    };
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (const Case& c : cases)
    {
        ClampVelocityModule module;
        module.drag.Reset(kMinMaxStateScalar, 0.1f);
        module.multiplyDragByParticleSize = c.bySize;
        module.multiplyDragByParticleVelocity = c.byVelocity;
        LifetimeParticles p(1);
        p.buffer.startSize[0][0] = c.startSize;
        // Enabling the array is itself part of the case: without it the kernel has to fall back on
        // the start size.
        if (c.size >= 0.0f)
        {
            p.buffer.EnableSize();
            p.buffer.size[0][0] = c.size;
        }
        // 0.6 and 0.8 are the sides of a triangle with hypotenuse 1, so the speed is exactly the
        // case's while the direction lies off the axes.
        p.Velocity(0, 0.0f, c.speed * 0.6f, c.speed * 0.8f);
        ClampVelocityKernel(module, p.settings, p.state, p.buffer, 0, 1, half);
        EXPECT_NEAR(p.Speed(0), c.expected, 1e-5f) << c.bySize << c.byVelocity << " " << c.size << " " << c.speed;
        // A stopped particle has no direction, and the ratio would be 0 / 0.
        if (c.expected > 0.0f)
        {
            EXPECT_NEAR(p.buffer.velocity[2][0] / p.buffer.velocity[1][0], 0.8f / 0.6f, 1e-5f) << "same direction";
        }
    }
}

TEST(VelocityLimit, AWorldSpaceAxisLimitActsOnTheWorldComponent)
{
    ClampVelocityModule module;
    module.separateAxis = module.inWorldSpace = true;
    module.dampen = 1.0f;
    // Only world x has a tight limit. The 100 on the other axes shows which world axis a local
    // velocity ends up on.
    module.x.Reset(kMinMaxStateScalar, 1.0f);
    module.y.Reset(kMinMaxStateScalar, 100.0f);
    module.z.Reset(kMinMaxStateScalar, 100.0f);
    LifetimeParticles p(1);
    // Local simulation, turned 90 degrees about y: local z lies along world x.
    p.state.simulationToWorld.SetTR(Vector3f(0, 0, 0), Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    // The state's two matrices are separate fields, so the inverse has to be renewed by hand
    // whenever the first one changes. A world-space limit needs the way there and the way back.
    InvertAffineMatrix(p.state.simulationToWorld, p.state.worldToSimulation);
    // Local z of 5 is world x of 5, which is cut to 1 and turned back into local z. Limiting the
    // local axes instead would leave it at 5.
    p.Velocity(0, 0.0f, 0.0f, 5.0f);
    ClampVelocityKernel(module, p.settings, p.state, p.buffer, 0, 1, kLifetimeSteps30);
    EXPECT_NEAR(p.buffer.velocity[2][0], 1.0f, 1e-5f);
    // Local x lies along world z, where the limit is 100, so this one has to pass unchanged
    // although it is on the local axis called x.
    p.Velocity(0, 5.0f, 0.0f, 0.0f);
    ClampVelocityKernel(module, p.settings, p.state, p.buffer, 0, 1, kLifetimeSteps30);
    EXPECT_NEAR(p.buffer.velocity[0][0], 5.0f, 1e-4f) << "world z has the large limit";
}

TEST(InheritVelocity, StoredModesReadAsZeroOrOne)
{
    const struct
    {
        // A stored value above 0 reads as 1, and 0 or less reads as 0, so code after loading meets
        // just the two modes.
        int32_t stored, read;
    } cases[] = {{7, 1}, {1, 1}, {0, 0}, {-2, 0}};
    for (const auto& c : cases)
    {
        InheritVelocityModule written;
        written.m_Mode = c.stored;
        InheritVelocityModule read;
        ASSERT_TRUE(ReadBinary(Write(written), read));
        EXPECT_EQ(read.m_Mode, c.read) << c.stored;
    }
}

TEST(InheritVelocity, TheCurrentModeAddsTheEmittersVelocityEveryStepInWorldSpace)
{
    LifetimeParticles p(2);
    InheritVelocityModule module;
    module.m_Mode = kInheritVelocityCurrent;
    module.m_Curve.Reset(kMinMaxStateScalar, 0.5f);
    p.state.emitterVelocity = Vector3f(2.0f, 0.0f, 0.0f);
    // The emitter already has its velocity set, so the 0 checked next comes from the simulation
    // space. Particles in local space move with the emitter anyway and must not receive its motion
    // twice.
    InheritVelocityKernel(module, p.settings, p.state, p.buffer, 0, 2);
    EXPECT_EQ(p.buffer.animatedVelocity[0][0], 0.0f) << "local space: nothing";
    p.settings.moveWithTransform = kParticleSystemSimulationSpaceWorld;
    // The share is 2 * 0.5 = 1. It goes to the animated velocity, not the particle's own, which
    // therefore does not grow with every step.
    InheritVelocityKernel(module, p.settings, p.state, p.buffer, 0, 2);
    EXPECT_EQ(p.buffer.animatedVelocity[0][1], 1.0f);
    EXPECT_EQ(p.buffer.velocity[0][1], 0.0f);
}

TEST(InheritVelocity, AParentsVelocityIsGivenAtBirth)
{
    // A sub-emitter's new particle with mode 0 and a constant 1: its parent's velocity on top of
    // its own start velocity.
    LifetimeParticles p(1);
    p.Velocity(0, 0.0f, 0.0f, 5.0f);
    InheritVelocityModule module;
    module.m_Curve.Reset(kMinMaxStateScalar, 1.0f);
    const float t[4] = {};
    // A constant curve needs no later evaluation, so the inherited part goes straight into the
    // particle's own velocity: (0, 0, 5) plus (1, 2, 0) is (1, 2, 5).
    InheritVelocityAtBirth(module, p.buffer, 0, 1, Vector3f(1.0f, 2.0f, 0.0f), t);
    EXPECT_EQ(p.buffer.velocity[0][0], 1.0f);
    EXPECT_EQ(p.buffer.velocity[1][0], 2.0f);
    EXPECT_EQ(p.buffer.velocity[2][0], 5.0f);
    // A curve keeps the source per particle for the velocity pass instead.
    module.m_Curve.Reset(kMinMaxStateCurve, 1.0f);
    // The source velocity is stored in this array, so it has to exist before the call below.
    p.buffer.EnableEmitterVelocity();
    InheritVelocityAtBirth(module, p.buffer, 0, 1, Vector3f(0.0f, 3.0f, 0.0f), t);
    EXPECT_EQ(p.buffer.emitterVelocity[1][0], 3.0f);
    // Still the 2 from the first call: with a curve the velocity is not touched at birth.
    EXPECT_EQ(p.buffer.velocity[1][0], 2.0f);
}

TEST(VelocityOverLifetime, CurvesInDifferentModesAreRefusedOncePerCall)
{
    LifetimeParticles p(4);
    VelocityModule module;
    module.x.Reset(kMinMaxStateScalar, 1.0f);
    module.y.Reset(kMinMaxStateTwoScalars, 1.0f);
    // The radial curve is valid in itself, and the particle is moved off the centre so that a push
    // would show. The refusal has to stop this term along with the linear ones.
    module.radial.Reset(kMinMaxStateScalar, 1.0f);
    p.buffer.position[0][0] = 1.0f;
    // Has to exist before the updates, since it collects what they print.
    LogCapture capture;
    module.Update(p.settings, p.state, p.buffer, 0, 4, kLifetimeSteps30);
    module.Update(p.settings, p.state, p.buffer, 0, 4, kLifetimeSteps30);
    size_t errors = 0;
    // Adds 1 for a print that holds the message. Two calls over four particles must give 2, so the
    // error is reported neither per particle nor per curve.
    for (const LogCapture::Print& print : capture.Prints())
        errors += print.text.find("Particle Velocity curves must all be in the same mode") != std::string::npos;
    EXPECT_EQ(errors, 2u);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(p.buffer.animatedVelocity[a][0], 0.0f) << "no term is applied";
}

TEST(VelocityOverLifetime, AnOrbitAndARadialPushMoveAlongTheirPaths)
{
    // pi/2 rad/s about y for 1 s: (1, 0, 0) goes to (0, 0, -1).
    LifetimeParticles p(1);
    p.buffer.position[0][0] = 1.0f;
    VelocityModule module;
    module.orbitalY.Reset(kMinMaxStateScalar, std::numbers::pi_v<float> / 2.0f);
    const float second[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The module turns the path into a velocity: from (1, 0, 0) to (0, 0, -1) is a move of (-1, 0,
    // -1), and over 1 s that is the velocity added. The particle itself is not moved here.
    module.Update(p.settings, p.state, p.buffer, 0, 1, second);
    EXPECT_NEAR(p.buffer.animatedVelocity[0][0], -1.0f, 3e-6f);
    EXPECT_NEAR(p.buffer.animatedVelocity[1][0], 0.0f, 3e-6f);
    EXPECT_NEAR(p.buffer.animatedVelocity[2][0], -1.0f, 3e-6f);
    // Radial 1 for 0.5 s from (2, 0, 0): d = (0.5, 0, 0), so the velocity gains (1, 0, 0).
    LifetimeParticles r(1);
    r.buffer.position[0][0] = 2.0f;
    VelocityModule radial;
    radial.radial.Reset(kMinMaxStateScalar, 1.0f);
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    radial.Update(r.settings, r.state, r.buffer, 0, 1, half);
    EXPECT_NEAR(r.buffer.animatedVelocity[0][0], 1.0f, 1e-5f);
    // At the orbit centre there is no push, and a step of 0 adds nothing.
    LifetimeParticles c(1);
    // At the centre the direction outwards has length 0, so normalizing it must not spread a NaN
    // into the velocity.
    radial.Update(c.settings, c.state, c.buffer, 0, 1, half);
    const float none[4] = {};
    // The velocity is the displacement divided by the step, so a step of 0 needs its own answer.
    // The particle keeps the 1 it gained above.
    radial.Update(r.settings, r.state, r.buffer, 0, 1, none);
    EXPECT_EQ(c.buffer.animatedVelocity[0][0], 0.0f);
    EXPECT_NEAR(r.buffer.animatedVelocity[0][0], 1.0f, 1e-5f);
    // The sine and cosine polynomial stays within its accuracy over a turn.
    for (float turns = -1.0f; turns <= 1.0f; turns += 0.01f)
    {
        float s = 0, co = 0;
        // The angle is given in whole turns, not radians, which is why the references multiply by
        // 2 pi. Both directions of turning are covered.
        OrbitalSinCos(turns, s, co);
        EXPECT_NEAR(s, std::sin(turns * 2.0f * std::numbers::pi_v<float>), 2e-6f) << turns;
        EXPECT_NEAR(co, std::cos(turns * 2.0f * std::numbers::pi_v<float>), 2e-6f) << turns;
    }
}

TEST(VelocityOverLifetime, NewParticlesMoveByTheIntegralOverTheirAge)
{
    const struct
    {
        // First row: 25 percent of 2 s is 0.5 s, and at speed 2 that is 1 unit. Second row: the
        // ramp's integral up to 0.5 is 0.5 * 0.5 / 2 = 0.125, while its value there is 0.5. Third
        // row: a particle just born has its velocity but has not moved.
        MinMaxCurveMode mode;
        float age, invLifetime, move, velocity;
    } cases[] = {
        {kMinMaxStateScalar, 25.0f, 0.5f, 1.0f, 2.0f},  // x constant 2, 2 s lifetime
        {kMinMaxStateCurve, 50.0f, 1.0f, 0.125f, 0.5f}, // the ramp 0 to 1, 1 s lifetime
        {kMinMaxStateScalar, 0.0f, 1.0f, 0.0f, 2.0f},   // age 0: no displacement
    };
    for (const auto& c : cases)
    {
        LifetimeParticles p(1);
        p.buffer.agePercent[0] = c.age;
        p.buffer.invStartLifetime[0] = c.invLifetime;
        VelocityModule module;
        // All three axes take the mode under test, because the module refuses linear curves in
        // different modes.
        for (MinMaxCurve* axis : {&module.x, &module.y, &module.z})
            axis->Reset(c.mode, 0.0f);
        module.x.Reset(c.mode, c.mode == kMinMaxStateScalar ? 2.0f : 1.0f);
        // Unlike Update, this moves the position as well, making up for the part of its life a new
        // particle has already behind it.
        module.UpdateNewParticles(p.settings, p.state, p.buffer, 0, 1);
        EXPECT_NEAR(p.buffer.position[0][0], c.move, 1e-5f) << c.age;
        EXPECT_NEAR(p.buffer.animatedVelocity[0][0], c.velocity, 1e-5f) << c.age;
    }
}

TEST(VelocityOverLifetime, TheSpeedModifierOfEachParticleIsSet)
{
    LifetimeParticles p(4);
    // The module writes one factor per particle into this array, so it must be there before Update
    // runs.
    p.buffer.EnableSpeedModifier();
    VelocityModule module;
    module.speedModifier.Reset(kMinMaxStateTwoScalars, 2.0f);
    module.speedModifier.minScalar = 0.5f;
    EXPECT_TRUE(module.NeedsSpeedModifier());
    module.Update(p.settings, p.state, p.buffer, 0, 4, kLifetimeSteps30);
    // The range runs from 0.5 to 2, so the draw is scaled by 1.5. The modifier has its own key and
    // does not share its draw with another curve.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(p.buffer.speedModifier[i],
                        0.5f + ParticleRandom01(p.buffer.randomSeed[i] + kParticleKeySpeedModifier) * 1.5f);
    // x constant 3 adds 3 per call and moves nothing.
    module.x.Reset(kMinMaxStateScalar, 3.0f);
    // The first update ran with x at its default, so the 3 comes from this call alone. The
    // position stays at 0 because Update changes velocities only.
    module.Update(p.settings, p.state, p.buffer, 0, 4, kLifetimeSteps30);
    EXPECT_EQ(p.buffer.animatedVelocity[0][3], 3.0f);
    EXPECT_EQ(p.buffer.position[0][3], 0.0f);
    // The displacement box of x 2, y -2 over 0.5 s.
    module.x.Reset(kMinMaxStateScalar, 2.0f);
    module.y.Reset(kMinMaxStateScalar, -2.0f);
    Vector3f lo, hi;
    // The box spans the paths from the start on, so it includes 0 on each axis: x covers 0 to 2 *
    // 0.5 = 1, and y covers -2 * 0.5 = -1 to 0.
    module.GetDisplacementBounds(lo, hi, Matrix4x4f::identity, 0.5f);
    EXPECT_EQ(lo, Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(hi, Vector3f(1.0f, 0.0f, 0.0f));
}

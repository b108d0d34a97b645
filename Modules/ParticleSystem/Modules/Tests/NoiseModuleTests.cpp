// The noise module: its stored limits and defaults, the gradient-noise samplers, the curl-noise
// kernels (strength, damping, remap, rotation, the noise arrays), the job fan-out and the size
// term.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/Modules/NoiseDerivatives.h"
#include "Modules/ParticleSystem/Modules/NoiseJobs.h"
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Modules/ParticleCurveKernels.h"
#include "Modules/ParticleSystem/Modules/Tests/NoiseParticleReference.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ScopedTestJobWorkers.h"

namespace
{
using namespace particle_test;

// count particles spread over a 20-unit cube, at half their life, at rest.
void FillNoiseParticles(ParticleBuffer& buffer, size_t count)
{
    buffer.EnableNoiseSample();
    // Capacity is rounded up to a multiple of 32, so 37 particles reserve 64 slots and 2000
    // reserve 2016, while Resize still sets the exact count. Tests with odd counts therefore keep
    // a partly filled last group of four.
    buffer.Reserve((count + 31) & ~size_t(31));
    buffer.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const float f = static_cast<float>(i);
        // Each axis advances by its own step and wraps at 20, which keeps coordinates from -10 up
        // to but not including 10 and the particles off a common line. Particle 10 lands at about
        // (-2.69, 3.77, -8.87). The values depend on the index alone, so two fills with the same
        // count are identical.
        buffer.position[0][i] = std::fmod(f * 0.731f, 20.0f) - 10.0f;
        buffer.position[1][i] = std::fmod(f * 1.377f, 20.0f) - 10.0f;
        buffer.position[2][i] = std::fmod(f * 2.113f, 20.0f) - 10.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            buffer.velocity[axis][i] = 0.0f;
            buffer.animatedVelocity[axis][i] = 0.0f;
            buffer.noiseSample[axis][i] = 0.0f;
        }
        buffer.rotation[2][i] = 0.0f;
        buffer.startSize[0][i] = 1.0f;
        buffer.randomSeed[i] = static_cast<uint32_t>(i * 7919u + 17u);
        buffer.agePercent[i] = 50.0f;
        buffer.invStartLifetime[i] = 1.0f;
    }
}

// Runs the noise once over a newly filled buffer and averages the length of the stored samples.
// The particles are the same on each call, so two results differ only through the module's
// settings. count must not be zero, because the sum is divided by it.
float MeanNoiseLength(const NoiseModule& module, size_t count)
{
    ParticleBuffer buffer;
    FillNoiseParticles(buffer, count);
    ParticleSystemReadOnlyState settings;
    const float dt[4] = {0.02f, 0.02f, 0.02f, 0.02f};
    ScheduleNoiseJobs(module, buffer, settings, 0, count, dt);
    // The sum is kept in double so that adding thousands of float lengths does not pile up
    // rounding error.
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += std::sqrt(buffer.noiseSample[0][i] * buffer.noiseSample[0][i] +
                         buffer.noiseSample[1][i] * buffer.noiseSample[1][i] +
                         buffer.noiseSample[2][i] * buffer.noiseSample[2][i]);
    return static_cast<float>(sum / count);
}
} // namespace

TEST(NoiseModule, StoredValuesAreKeptInTheirRanges)
{
    struct Case
    {
        int32_t octaves;
        int32_t quality;
        float frequency;
        float octaveScale;
        int32_t octavesRead;
        int32_t qualityRead;
        float frequencyRead;
        float octaveScaleRead;
    };
    // The first two rows push fields past their limits: octaves 0 becomes 1, quality 5 becomes 2
    // and -3 becomes 0, frequency 0 becomes 0.0001 and octaveScale 9 becomes 4. The last row
    // passes quality, frequency and octaveScale through unchanged and cuts octaves from 9 to 4.
    const Case cases[] = {
        {0, 5, 0.0f, 0.5f, 1, 2, 0.0001f, 1.0f},
        {1, -3, 1e9f, 9.0f, 1, 0, 100000.0f, 4.0f},
        {9, 1, 2.5f, 3.0f, 4, 1, 2.5f, 3.0f},
    };
    for (const Case& c : cases)
    {
        NoiseModule written;
        written.octaves = c.octaves;
        written.quality = c.quality;
        written.frequency = c.frequency;
        written.octaveScale = c.octaveScale;
        const Bytes bytes = Write(written);
        // The writer stores the value as it was and keeps the module clamped afterwards.
        EXPECT_EQ(written.octaves, c.octavesRead);
        NoiseModule read;
        ASSERT_TRUE(ReadBinary(bytes, read));
        EXPECT_EQ(read.octaves, c.octavesRead) << c.octaves;
        EXPECT_EQ(read.quality, c.qualityRead) << c.quality;
        EXPECT_FLOAT_EQ(read.frequency, c.frequencyRead);
        EXPECT_FLOAT_EQ(read.octaveScale, c.octaveScaleRead);
    }
}

TEST(NoiseModule, ATypeTreeReadKeepsEverySetting)
{
    NoiseModule written;
    // enabled and damping are set to the opposite of what a new module holds (false and true), so
    // a field lost on the way through the type tree would show up as its default.
    written.enabled = true;
    written.separateAxes = true;
    written.damping = false;
    written.octaves = 3;
    written.remapEnabled = true;
    written.strengthY.Reset(kMinMaxStateTwoScalars, 4.0f);
    written.strengthY.minScalar = -2.0f;
    written.sizeAmount.Reset(kMinMaxStateScalar, 0.75f);
    TypeTree tree;
    Generate(written, tree);
    NoiseModule read;
    ASSERT_TRUE(ReadChecked(tree, Write(written), read));
    EXPECT_TRUE(read.enabled);
    EXPECT_TRUE(read.separateAxes);
    EXPECT_FALSE(read.damping);
    EXPECT_EQ(read.octaves, 3);
    EXPECT_TRUE(read.remapEnabled);
    EXPECT_EQ(read.strengthY.GetMode(), kMinMaxStateTwoScalars);
    EXPECT_FLOAT_EQ(read.strengthY.minScalar, -2.0f);
    EXPECT_FLOAT_EQ(read.sizeAmount.scalar, 0.75f);
}

TEST(NoiseModule, DefaultRemapCurvesAreTheStraightLineFromMinusOneToOne)
{
    const NoiseModule module;
    EXPECT_FALSE(module.enabled);
    EXPECT_TRUE(module.damping);
    EXPECT_EQ(module.quality, 2);
    for (const MinMaxCurve* curve : {&module.remap, &module.remapY, &module.remapZ})
    {
        EXPECT_NEAR(curve->Evaluate(0.0f, 1.0f), -1.0f, 1e-5f);
        EXPECT_NEAR(curve->Evaluate(0.5f, 1.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(curve->Evaluate(1.0f, 1.0f), 1.0f, 1e-5f);
    }
}

TEST(NoiseDerivatives, AtALatticePointTheDerivativeIsTheCornersGradient)
{
    // Cells 3, 4, 5, 6 at frequency 0.5 (coordinates 6, 8, 10, 12).
    const float f[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float x[1][4] = {{6.0f, 8.0f, 10.0f, 12.0f}};
    const NoiseDerivatives d1 = NoiseDerivative1D(x, f);
    for (int lane = 0; lane < 4; ++lane)
    {
        const int cell = 3 + lane;
        // The lowest bit of the cell's permutation entry picks the sign of the 1D gradient: odd
        // gives -1, even gives +1.
        const float g0 = (noise_tables::kPermutation[cell] & 1) != 0 ? -1.0f : 1.0f;
        // On a lattice point the offset from the corner is zero and the fade curve is flat, so the
        // neighbouring corner adds nothing and only this corner's gradient is left. The factor 0.5
        // is the frequency, which the chain rule brings out of the derivative; with the scale of 2
        // the result is +1 or -1.
        EXPECT_FLOAT_EQ(d1.d0[lane], 2.0f * 0.5f * g0);
        EXPECT_EQ(d1.d1[lane], 0.0f);
    }
    const float xy[2][4] = {{6.0f, 8.0f, 10.0f, 12.0f}, {2.0f, 4.0f, 6.0f, 8.0f}};
    const NoiseDerivatives d2 = NoiseDerivative2D(xy, f);
    for (int lane = 0; lane < 4; ++lane)
    {
        const int cx = 3 + lane, cy = 1 + lane;
        // The 2D hash is nested: the x cell is permuted, the y cell is added, the sum is permuted
        // again, and the low three bits choose one of eight gradients. Lane 0 has coordinates (6,
        // 2), which at frequency 0.5 is cell (3, 1). Swapping cx and cy would pick other corners.
        const float* g = noise_tables::kGradients2D[noise_tables::kPermutation[noise_tables::kPermutation[cx] + cy] & 7];
        EXPECT_NEAR(d2.d0[lane], 0.5f * 1.4142135f * g[0], 1e-6f);
        EXPECT_NEAR(d2.d1[lane], 0.5f * 1.4142135f * g[1], 1e-6f);
    }
}

TEST(NoiseDerivatives, AreContinuousAcrossCellBoundaries)
{
    // Points just below and just above a lattice plane in x or y belong to different cells.
    const float f[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Lanes 0 and 2 cross a plane in x (at 3 and 8), lanes 1 and 3 cross one in y (at 1 and 4).
    // Each pair lies 0.0002 apart, so a continuous derivative hardly moves, and 0.01 leaves room
    // for its slope while still catching a jump. Frequency 1 makes coordinates and cells the same
    // scale.
    const float below[3][4] = {{2.9999f, 0.3f, 7.9999f, 1.5f}, {1.25f, 0.9999f, 0.5f, 3.9999f}, {0.5f, 0.5f, 2.0f, 0.7f}};
    const float above[3][4] = {{3.0001f, 0.3f, 8.0001f, 1.5f}, {1.25f, 1.0001f, 0.5f, 4.0001f}, {0.5f, 0.5f, 2.0f, 0.7f}};
    const NoiseDerivatives a = NoiseDerivative3D(below, f), b = NoiseDerivative3D(above, f);
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_NEAR(a.d0[lane], b.d0[lane], 0.01f) << lane;
        EXPECT_NEAR(a.d1[lane], b.d1[lane], 0.01f) << lane;
    }
}

TEST(NoiseDerivatives, OctavesWithMultiplierZeroAreTheFirstOctave)
{
    const float f[4] = {0.7f, 0.7f, 0.7f, 0.7f};
    const float scale[4] = {2.0f, 2.0f, 2.0f, 2.0f};
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Negative coordinates such as -2.2 and -7.5 are included on purpose: a cell index has to be
    // rounded down there, not towards zero. The 0.0 in y puts one lane exactly on a lattice plane.
    const float xyz[3][4] = {{0.1f, 5.3f, -2.2f, 9.9f}, {1.7f, -3.1f, 0.4f, 2.2f}, {4.4f, 0.0f, -7.5f, 3.3f}};
    const NoiseDerivatives one = NoiseDerivative3D(xyz, f);
    // With a multiplier of zero the octaves weigh 1, 0 and 0. The second and third add nothing,
    // and the total weight stays 1, so dividing by it would change nothing either.
    const NoiseDerivatives three = SampleNoiseOctaves<3>(xyz, f, 3, scale, zero);
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_FLOAT_EQ(one.d0[lane], three.d0[lane]);
        EXPECT_FLOAT_EQ(one.d1[lane], three.d1[lane]);
    }
}

TEST(NoiseKernel, StrengthZeroLeavesTheAnimatedVelocityAndClearsTheSample)
{
    NoiseModule module;
    module.strength.Reset(kMinMaxStateScalar, 0.0f);
    ParticleBuffer buffer;
    FillNoiseParticles(buffer, 37);
    for (size_t i = 0; i < 37; ++i)
    {
        // Both values are markers. The 2.5 must survive, which shows that velocity is added to
        // rather than replaced, and the 9 must turn into 0, which shows that the sample is written
        // even when the strength is zero. With 37 particles the last group of four holds just one.
        buffer.animatedVelocity[1][i] = 2.5f;
        buffer.noiseSample[0][i] = 9.0f;
    }
    ParticleSystemReadOnlyState settings;
    const float dt[4] = {0.02f, 0.02f, 0.02f, 0.02f};
    EXPECT_EQ(ScheduleNoiseJobs(module, buffer, settings, 0, 37, dt), 1);
    for (size_t i = 0; i < 37; ++i)
    {
        EXPECT_EQ(buffer.animatedVelocity[1][i], 2.5f);
        EXPECT_EQ(buffer.animatedVelocity[0][i], 0.0f);
        EXPECT_EQ(buffer.noiseSample[0][i], 0.0f);
    }
}

TEST(NoiseKernel, DampingKeepsTheNoiseSizeWhenTheFrequencyDoubles)
{
    for (int quality = 0; quality < 3; ++quality)
    {
        NoiseModule module;
        module.quality = quality;
        module.frequency = 0.5f;
        // The first two measurements rely on damping being on by default; it is switched off only
        // afterwards, so the order of these assignments matters.
        const float damped = MeanNoiseLength(module, 2000);
        module.frequency = 1.0f;
        const float dampedDouble = MeanNoiseLength(module, 2000);
        module.damping = false;
        module.frequency = 0.5f;
        const float plain = MeanNoiseLength(module, 2000);
        module.frequency = 1.0f;
        const float plainDouble = MeanNoiseLength(module, 2000);
        // Stops here if there is no noise at all, because the ratio below divides by this value.
        ASSERT_GT(damped, 0.0f);
        // Doubling the frequency doubles the derivatives the noise is built from, so the plain
        // ratio is about 2, and damping cancels that growth to give about 1. Both tolerances are
        // 30 percent of the expected ratio, because the two frequencies sample different places in
        // the noise field and only their averages are comparable.
        EXPECT_NEAR(dampedDouble / damped, 1.0f, 0.3f) << quality;
        EXPECT_NEAR(plainDouble / plain, 2.0f, 0.6f) << quality;
    }
}

TEST(NoiseKernel, RemapTwoConstantsGivesItsScalarEverywhere)
{
    NoiseModule module;
    module.remapEnabled = true;
    module.damping = false;
    module.frequency = 0.5f;
    // Only remap is set, yet x, y and z are all expected to give the same value, so with the
    // default axes setting this one curve serves all three. The lower constant of -3 must have no
    // effect; if it were blended in, the samples would vary from particle to particle.
    module.remap.Reset(kMinMaxStateTwoScalars, 0.25f);
    module.remap.minScalar = -3.0f;
    ParticleBuffer buffer;
    FillNoiseParticles(buffer, 20);
    ParticleSystemReadOnlyState settings;
    const float dt[4] = {0.02f, 0.02f, 0.02f, 0.02f};
    ScheduleNoiseJobs(module, buffer, settings, 0, 20, dt);
    // 0.25 read as a share of the range -2f..2f: 0.25 * 2f.
    for (size_t i = 0; i < 20; ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(buffer.noiseSample[axis][i], 0.25f * 1.0f);
}

TEST(NoiseKernel, RotationTurnsOnlyZWithoutThreeDimensionalRotation)
{
    NoiseModule module;
    module.rotationAmount.Reset(kMinMaxStateScalar, 50.0f);
    ParticleBuffer buffer;
    FillNoiseParticles(buffer, 8);
    ParticleSystemReadOnlyState settings;
    const float dt[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    ScheduleNoiseJobs(module, buffer, settings, 0, 8, dt);
    // Rotation starts at 0, so after one call it equals that call's increment: step, constant,
    // amount and z sample multiplied, or about 0.0436 per unit of noise. The sample used is the
    // one the same call has just stored.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(buffer.rotation[2][i], 0.1f * 0.0087266462f * 50.0f * buffer.noiseSample[2][i], 1e-6f);
    // Two constants whose scalar is 0 switch rotation off, whatever the lower constant.
    module.rotationAmount.Reset(kMinMaxStateTwoScalars, 0.0f);
    module.rotationAmount.minScalar = 2.0f;
    // Rotation accumulates from call to call, so the second run is compared with a copy of the
    // first run's result and not with zero.
    const std::vector<float> before(buffer.rotation[2].begin(), buffer.rotation[2].begin() + 8);
    ScheduleNoiseJobs(module, buffer, settings, 0, 8, dt);
    EXPECT_EQ(before, std::vector<float>(buffer.rotation[2].begin(), buffer.rotation[2].begin() + 8));
}

TEST(NoiseJobs, RangesAreCutIntoJobsOfAtMostFiveHundred)
{
    struct Case
    {
        uint64_t count;
        int jobs;
        std::vector<uint64_t> sizes;
    };
    // The sizes fit an even split rounded up to a multiple of four, with the rest going to the
    // last job. For 501 particles, two jobs need 251 each, which becomes 252 and leaves 249; for
    // 1001, three jobs need 334 each, which becomes 336 and leaves 329. Whole groups of four thus
    // stay within one job.
    const Case cases[] = {
        {0, 0, {}},
        {1, 1, {1}},
        {500, 1, {500}},
        {501, 2, {252, 249}},
        {1001, 3, {336, 336, 329}},
    };
    for (const Case& c : cases)
    {
        // The range starts at 40 so that a layout which mistook the end index for the count would
        // give the wrong number of jobs.
        const NoiseJobLayout layout = CalculateNoiseJobLayout(40, 40 + c.count);
        ASSERT_EQ(layout.jobCount, c.jobs) << c.count;
        std::vector<uint64_t> sizes;
        for (int k = 0; k < layout.jobCount; ++k)
        {
            // Job k starts k blocks after the beginning of the range, and its end is cut to the
            // range's end, since the last block is usually not full. With no jobs the loop does
            // not run, so the block size is not used for an empty range.
            const uint64_t first = 40 + k * layout.block;
            sizes.push_back(std::min<uint64_t>(40 + c.count, first + layout.block) - first);
        }
        EXPECT_EQ(sizes, c.sizes) << c.count;
    }
    const NoiseJobLayout large = CalculateNoiseJobLayout(0, 100000);
    EXPECT_EQ(large.jobCount, 200);
    EXPECT_EQ(large.block, 500u);
}

TEST(NoiseJobs, AnEmptyRangeRunsNothing)
{
    NoiseModule module;
    ParticleBuffer buffer;
    FillNoiseParticles(buffer, 12);
    ParticleSystemReadOnlyState settings;
    const float dt[4] = {0.02f, 0.02f, 0.02f, 0.02f};
    // The empty range sits inside the buffer at a non-zero index, so the result of 0 comes from
    // first and end being equal, not from an empty buffer.
    EXPECT_EQ(ScheduleNoiseJobs(module, buffer, settings, 8, 8, dt), 0);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(buffer.animatedVelocity[0][i], 0.0f);
}

TEST(NoiseJobs, ParticlesGetTheSameValuesHoweverTheRangeIsCut)
{
    NoiseModule module;
    module.octaves = 2;
    module.separateAxes = true;
    // Two constants make the y strength differ per particle between 1 and 3, so the comparison
    // also shows that the random choice follows the particle and not its place within a job.
    module.strengthY.Reset(kMinMaxStateTwoScalars, 3.0f);
    module.strengthY.minScalar = 1.0f;
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = 77;
    const float dt[4] = {0.02f, 0.02f, 0.02f, 0.02f};
    // Each run fills its own buffer with the same particles, so worker count and cutting are the
    // only differences between the results.
    auto run = [&](int workers, bool pieces) {
        ScopedTestJobWorkers scoped(workers);
        ParticleBuffer buffer;
        FillNoiseParticles(buffer, 1203);
        if (pieces)
        {
            // Cutting at 500 leaves 703 particles for the second call, which makes two jobs. The
            // uncut range of 1203 is split evenly into three, so the job borders fall on different
            // particles.
            EXPECT_EQ(ScheduleNoiseJobs(module, buffer, settings, 0, 500, dt), 1);
            EXPECT_EQ(ScheduleNoiseJobs(module, buffer, settings, 500, 1203, dt), 2);
        }
        else
            EXPECT_EQ(ScheduleNoiseJobs(module, buffer, settings, 0, 1203, dt), 3);
        std::vector<float> out;
        for (int axis = 0; axis < 3; ++axis)
            out.insert(out.end(), buffer.animatedVelocity[axis].begin(), buffer.animatedVelocity[axis].begin() + 1203);
        return out;
    };
    const std::vector<float> serial = run(0, false);
    const std::vector<float> parallel = run(4, false);
    const std::vector<float> pieces = run(4, true);
    ASSERT_EQ(serial.size(), parallel.size());
    // The comparison is bitwise: a difference in the last bit, or between 0 and -0, fails. Summing
    // in another order in one of the paths would be enough to break it.
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(serial.data(), pieces.data(), serial.size() * sizeof(float)), 0);
}

TEST(NoiseModule, ScrollingFollowsTheUpperScrollSpeedAndAnUnknownQualityIsLogged)
{
    NoiseModule module;
    module.scrollSpeed.Reset(kMinMaxStateTwoScalars, 3.0f);
    module.scrollSpeed.minScalar = 1.0f;
    ParticleBuffer buffer;
    FillNoiseParticles(buffer, 4);
    ParticleSystemReadOnlyState settings;
    const float dt[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    module.Update(settings, buffer, 0, 4, dt, true, 0.0f);
    module.Update(settings, buffer, 0, 4, dt, false, 0.0f);
    // One step of 0.5 at the upper speed 3 gives 1.5. Two steps would give 3 and the lower speed
    // 0.5, so just one of the two calls moved the offset, as decided by the flag passed to Update.
    EXPECT_FLOAT_EQ(module.scrollOffset, 1.5f);
    module.ResetScroll();
    EXPECT_EQ(module.scrollOffset, 0.0f);

    // Assigning the field directly skips the clamping to 0..2 that storing applies, which is how
    // an unknown quality can reach Update.
    module.quality = 5;
    // The earlier updates have already changed the velocities, so the values to be preserved are
    // copied here and not assumed to be zero.
    const std::vector<float> before(buffer.animatedVelocity[0].begin(), buffer.animatedVelocity[0].begin() + 4);
    LogCapture capture;
    module.Update(settings, buffer, 0, 4, dt, true, 0.0f);
    EXPECT_TRUE(capture.Contains("Unexpected number of dimensions passed to particle noise"));
    EXPECT_EQ(before, std::vector<float>(buffer.animatedVelocity[0].begin(), buffer.animatedVelocity[0].begin() + 4));
}

TEST(NoiseSizeKernel, ScalesTheSizeByTheSampleAndNeverBelowZero)
{
    NoiseModule module;
    module.sizeAmount.Reset(kMinMaxStateScalar, 2.0f);
    ParticleBuffer buffer;
    FillNoiseParticles(buffer, 4);
    buffer.EnableSize();
    const float samples[4] = {-1.0f, -2.0f, 0.5f, 0.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        buffer.noiseSample[0][i] = samples[i];
        buffer.startSize[0][i] = 3.0f;
    }
    NoiseSizeKernel(module, buffer, false, 0, 4);
    // The expected sizes fit 3 * max(0, 1 + sample * 2 * 0.5). A sample of -1 gives exactly 0, -2
    // would give -3 and is held at 0, 0.5 gives 4.5 and 0 leaves the start size of 3.
    EXPECT_EQ(buffer.size[0][0], 0.0f);
    EXPECT_EQ(buffer.size[0][1], 0.0f);
    EXPECT_FLOAT_EQ(buffer.size[0][2], 3.0f * 1.5f);
    EXPECT_FLOAT_EQ(buffer.size[0][3], 3.0f);
    // A zero scalar leaves the sizes, also with a non-zero lower constant.
    module.sizeAmount.Reset(kMinMaxStateTwoScalars, 0.0f);
    module.sizeAmount.minScalar = 5.0f;
    // The marker 7 differs from the start size of 3, so the check fails both if the size is scaled
    // and if it is reset from startSize.
    buffer.size[0][3] = 7.0f;
    NoiseSizeKernel(module, buffer, true, 0, 4);
    EXPECT_EQ(buffer.size[0][3], 7.0f);
}

// Every kernel variant (1 to 3 dimensions, one octave or three, one strength or one per axis),
// with damping, remap, rotation in three axes or z alone, the size term over three axes or x alone
// and curves of every evaluation kind, over a range that starts and ends inside a group of four:
// the same values as the particle-by-particle rules to the bit, and nothing written outside the
// range. The largest range runs as several jobs.
TEST(NoiseKernel, FourLanesMatchTheParticleByParticleRulesToTheBit)
{
    using namespace noise_reference;
    constexpr size_t kCount = 1210;
    ScopedTestJobWorkers workers(3);
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = 9173;
    // The four steps differ so that a kernel which gives a particle another lane's step cannot
    // match the reference.
    const float dt[4] = {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 45.0f, 1.0f / 20.0f};
    struct Range
    {
        size_t first, end;
    };
    // 3..206 is ragged at both ends, 0..7 only at its end, 1..2 is a single particle, and 5..1203
    // holds 1198 particles, enough for three jobs. All end before kCount, so there are untouched
    // particles after each range to check.
    const Range ranges[] = {{3, 206}, {0, 7}, {1, 2}, {5, 1203}};
    int variant = 0;
    for (int quality = 0; quality < 3; ++quality)
        for (const int octaves : {1, 3})
            for (const bool separate : {false, true})
                for (int flavour = 0; flavour < 4; ++flavour, ++variant)
                {
                    NoiseModule module;
                    module.quality = quality;
                    module.octaves = octaves;
                    module.octaveMultiplier = 0.6f;
                    module.octaveScale = 2.5f;
                    module.separateAxes = separate;
                    module.frequency = 0.35f + 0.1f * flavour;
                    // Together with the next line the four flavours give each combination of
                    // damping and remap: damping alone, neither, both, and remap alone.
                    module.damping = flavour % 2 == 0;
                    module.remapEnabled = flavour >= 2;
                    module.scrollOffset = 0.75f * flavour;
                    // The offsets shift the curve kinds against each other, so one module mixes
                    // several. For variant 7, which is flavour 3, strength gets kind 4, strengthY
                    // kind 2 and strengthZ kind 3. Over the 48 variants strengthY, strengthZ, the
                    // remap curves and positionAmount each meet every kind eight times.
                    SetCurveKind(module.strength, (variant + flavour) % 6, 1.5f);
                    SetCurveKind(module.strengthY, (variant + 1) % 6, 2.0f);
                    SetCurveKind(module.strengthZ, (variant + 2) % 6, 0.5f);
                    SetCurveKind(module.remap, (variant + 3) % 6, 1.0f);
                    SetCurveKind(module.remapY, (variant + 4) % 6, 0.8f);
                    SetCurveKind(module.remapZ, (variant + 5) % 6, 1.2f);
                    SetCurveKind(module.positionAmount, variant % 6, 1.0f);
                    if (flavour != 0)
                        SetCurveKind(module.rotationAmount, (variant + flavour + 2) % 6, 3.0f);
                    if (flavour != 1)
                        SetCurveKind(module.sizeAmount, (variant + 5 * flavour) % 6, 1.5f);
                    // flavour is the innermost loop and has four values, so variant % 4 equals
                    // flavour and each flavour keeps its own range; flavour 3 runs the large one.
                    // Reordering the loops or adding a flavour changes this pairing.
                    const Range range = ranges[variant % 4];
                    SCOPED_TRACE(testing::Message() << "quality " << quality << ", octaves " << octaves
                                                    << ", separate axes " << separate << ", flavour " << flavour
                                                    << ", range " << range.first << ".." << range.end);
                    ParticleBuffer kernel, reference;
                    // Both buffers are filled from the same seed, so they start out equal and a
                    // single snapshot of the kernel's arrays serves as the state before the run.
                    FillParticles(kernel, kCount, 100 + variant);
                    FillParticles(reference, kCount, 100 + variant);
                    // Rotation of z alone in half the cases: x and y must stay as they were.
                    kernel.has3DRotation = reference.has3DRotation = flavour != 3;
                    kernel.has3DSize = reference.has3DSize = flavour != 2;
                    const bool sizeWritten = variant % 3 == 0;
                    const std::vector<float> before = WrittenArrays(kernel);
                    // The noise has to run before the size term, which reads the samples the noise
                    // has stored. The reference below keeps the same order.
                    ScheduleNoiseJobs(module, kernel, settings, range.first, range.end, dt);
                    NoiseSizeKernel(module, kernel, sizeWritten, range.first, range.end);
                    ApplyNoise(module, reference, settings, range.first, range.end, dt);
                    ApplyNoiseSize(module, reference, sizeWritten, range.first, range.end);
                    const std::vector<float> a = WrittenArrays(kernel), b = WrittenArrays(reference);
                    ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
                    // Nothing outside the range is written; something inside is.
                    size_t changedInside = 0;
                    for (size_t k = 0; k < a.size(); ++k)
                    {
                        // WrittenArrays places its arrays end to end, each kCount long, so the
                        // remainder gives the particle: entry 1213 is particle 3 of the second
                        // array.
                        const size_t i = k % kCount;
                        const bool inside = i >= range.first && i < range.end;
                        if (!inside)
                            ASSERT_EQ(std::memcmp(&a[k], &before[k], sizeof(float)), 0) << "particle " << i;
                        else if (a[k] != before[k])
                            ++changedInside;
                    }
                    // Without this check, a kernel and a reference that both did nothing would
                    // pass.
                    EXPECT_GT(changedInside, 0u);
                }
}

// The curve kinds the variants above draw on are what they claim: two of them have no polynomial
// form, so the kernels' evaluation through their own caches is covered.
TEST(NoiseKernel, TheReferenceCurvesCoverEveryEvaluationKind)
{
    using namespace noise_reference;
    // The index is the kind number passed to SetCurveKind, so this table must follow any
    // reordering there, and a new kind would also need the % 6 in the test above to change.
    const ParticleCurveVariant expected[6] = {kParticleCurveConstant,       kParticleCurveTwoConstants,
                                              kParticleCurveOnePolynomial,  kParticleCurveTwoPolynomials,
                                              kParticleCurveGeneral,        kParticleCurveGeneral};
    for (int kind = 0; kind < 6; ++kind)
    {
        MinMaxCurve curve;
        SetCurveKind(curve, kind, 1.0f);
        EXPECT_EQ(SelectCurveVariant(curve), expected[kind]) << "kind " << kind;
    }
}

/*
 * Checks the kernels that evaluate and integrate a MinMaxCurve for a range of particles against
 * the evaluation of one particle at a time. Particles supplies the padded input arrays and Make
 * builds a curve with or without its polynomial form, which together reach the different curve
 * variants. Values must agree exactly, while integrals are compared with numeric sums within a
 * tolerance. The random draws are pinned to literals, since comparing two evaluations would not
 * show a change that both share.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Modules/ParticleSystem/Modules/ParticleCurveKernels.h"

namespace
{
TEST(ParticleCurveKernels, RandomReferenceValues)
{
    EXPECT_EQ(ParticleRandomBits(0), 4900118u);
    EXPECT_EQ(ParticleRandomBits(1), 8385962u);
    // The 23 random bits divided by their largest value: 4900118 / 8388607 = 0.58414.
    EXPECT_FLOAT_EQ(ParticleRandom01(0), 0.5841396f);
    // The three-draw sequence of the force module is the engine generator seeded with the key;
    // its first draw is ParticleRandom01 of that key.
    Rand sequence(0);
    // Only the low 23 bits count, hence the mask. Each Get advances the generator, so the order of
    // these three lines matters.
    EXPECT_EQ(sequence.Get() & 0x7FFFFFu, 4900118u);
    EXPECT_EQ(sequence.Get() & 0x7FFFFFu, 4899638u);
    EXPECT_EQ(sequence.Get() & 0x7FFFFFu, 5650624u);
    // A seed near the top wraps around with its key.
    EXPECT_EQ(ParticleRandom01(0xFFFFFFFFu + 2u), ParticleRandom01(1));
}

TEST(ParticleCurveKernels, SeedRandomDrawsAreExact)
{
    // The last two rows share seed and offset and differ only in the draw, which picks a later
    // value of the same sequence.
    struct Case
    {
        uint32_t seed, offset;
        int draw;
        float expected;
    } cases[] = {
        {0, 0xba821f34u, 1, 0.93488085f},
        {1, 0xba821f34u, 1, 0.08082879f},
        {0, 0xe0fbd834u, 2, 0.38995773f},
        {0, 0xe0fbd834u, 3, 0.09497441f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParticleSeedRandom(c.seed, c.offset, c.draw), c.expected) << c.seed << " " << c.draw;
    // The largest 23-bit value maps to exactly 1, so a random factor can reach its upper end.
    EXPECT_EQ(Rand::GetFloatFromInt(0x7fffffu), 1.0f);
}

struct Particles
{
    // Must stay the first member: the constructor sizes the other two arrays from it, and members
    // are initialised in the order of declaration.
    std::vector<float> age;
    std::vector<uint32_t> seed;
    std::vector<float> invLifetime;
    // The arrays are padded to whole groups of four, as the particle buffer's are.
    explicit Particles(size_t count) : age((count + 3) & ~size_t{3}), seed(age.size()), invLifetime(age.size(), 0.5f)
    {
        // Ages run evenly from 0 to 100 percent, so count must be at least 2 or the division is by
        // 0. The padding entries keep age 0 and seed 0.
        for (size_t i = 0; i < count; ++i)
        {
            age[i] = 100.0f * static_cast<float>(i) / static_cast<float>(count - 1);
            seed[i] = static_cast<uint32_t>(i * 2654435761u);
        }
        age[count - 1] = 100.00001f; // expiring
    }
    // Hands out pointers into the vectors, so the Particles object has to outlive their use.
    ParticleCurveInputs Inputs() const { return {age.data(), seed.data(), invLifetime.data()}; }
};

MinMaxCurve Make(MinMaxCurveMode mode, bool optimizable)
{
    MinMaxCurve curve;
    curve.Reset(mode, 3.0f);
    curve.minScalar = -1.0f;
    if (mode == kMinMaxStateCurve || mode == kMinMaxStateTwoCurves)
    {
        // Three keys from 0 to 1 have the two-segment form; four keys do not.
        Keyframe keys[4] = {Keyframe(0, 1), Keyframe(0.4f, 2), Keyframe(0.7f, -1), Keyframe(1, 0.5f)};
        // Dropping the key at 0.7 in favour of the last one leaves times 0, 0.4 and 1, so the
        // shorter curve still ends at 1.
        if (optimizable)
            keys[2] = keys[3];
        curve.GetMaxCurve().curve.Assign(keys, keys + (optimizable ? 3 : 4));
        // Changed after the upper curve took its keys, so the two curves differ at time 0.4: 2
        // above, -2 below.
        keys[1].value = -2.0f;
        if (mode == kMinMaxStateTwoCurves)
            curve.GetMinCurve().curve.Assign(keys, keys + (optimizable ? 3 : 4));
        curve.RebuildOptimized();
    }
    return curve;
}

// Every kind of curve through the kernel gives, particle by particle, the value of the one-
// particle contract.
TEST(ParticleCurveKernels, EveryVariantMatchesTheOneParticleEvaluation)
{
    struct Case
    {
        MinMaxCurveMode mode;
        bool optimizable;
        ParticleCurveVariant variant;
    } cases[] = {
        {kMinMaxStateScalar, true, kParticleCurveConstant},
        {kMinMaxStateTwoScalars, true, kParticleCurveTwoConstants},
        {kMinMaxStateCurve, true, kParticleCurveOnePolynomial},
        {kMinMaxStateTwoCurves, true, kParticleCurveTwoPolynomials},
        {kMinMaxStateCurve, false, kParticleCurveGeneral},
        {kMinMaxStateTwoCurves, false, kParticleCurveGeneral},
    };
    // 37 is nine groups of four and one particle over, so the kernel also has to handle a partly
    // filled last group.
    const Particles particles(37);
    for (const Case& c : cases)
    {
        const MinMaxCurve curve = Make(c.mode, c.optimizable);
        ASSERT_EQ(SelectCurveVariant(curve), c.variant) << c.mode;
        // Rounded up to 40 to leave room for a whole last group. The filler -99 exposes a particle
        // the kernel skipped.
        std::vector<float> out(40, -99.0f);
        EvaluateCurveKernel(curve, particles.Inputs(), 0, 37, kParticleKeySize, out.data());
        for (size_t i = 0; i < 37; ++i)
        {
            const float t = ParticleNormalizedTime(particles.age[i]);
            EXPECT_EQ(out[i], EvaluateCurveParticle(curve, t, particles.seed[i], kParticleKeySize))
                << c.mode << " " << c.optimizable << " particle " << i;
        }
    }
}

TEST(ParticleCurveKernels, GroupIsGeneralWhenAnyCurveLacksItsFastForm)
{
    const MinMaxCurve fast = Make(kMinMaxStateTwoCurves, true), slow = Make(kMinMaxStateTwoCurves, false);
    EXPECT_EQ(SelectCurveGroupVariant(fast, fast, fast), kParticleCurveTwoPolynomials);
    EXPECT_EQ(SelectCurveGroupVariant(fast, fast, slow), kParticleCurveGeneral);
    // The first curve's constant mode decides here, although the other two lack a polynomial form.
    EXPECT_EQ(SelectCurveGroupVariant(Make(kMinMaxStateTwoScalars, true), slow, slow), kParticleCurveTwoConstants);
}

TEST(ParticleCurveKernels, IdenticalTwoCurvesIgnoreTheRandomValue)
{
    MinMaxCurve curve;
    // No keys are assigned after Reset, so both curves are alike and blending between them gives
    // the same value for any seed.
    curve.Reset(kMinMaxStateTwoCurves, 2.0f);
    for (uint32_t seed : {0u, 7u, 0xFFFFFFF0u})
        EXPECT_FLOAT_EQ(EvaluateCurveParticle(curve, 0.3f, seed, kParticleKeyRotation),
                        EvaluateCurveParticle(curve, 0.3f, 0, kParticleKeyRotation));
}

TEST(ParticleCurveKernels, ClosedFormIntegralsStartAtZeroAndMatchTheSums)
{
    const Particles particles(9);
    struct Case
    {
        MinMaxCurveMode mode;
        bool optimizable;
    } cases[] = {{kMinMaxStateScalar, true},  {kMinMaxStateTwoScalars, true}, {kMinMaxStateCurve, true},
                 {kMinMaxStateTwoCurves, true}, {kMinMaxStateCurve, false},    {kMinMaxStateTwoCurves, false}};
    for (const Case& c : cases)
    {
        const MinMaxCurve curve = Make(c.mode, c.optimizable);
        std::vector<float> integral(12), twice(12);
        // The flag chooses between the integral and the integral of the integral. Both run over
        // normalized time, not seconds: the sums below never use the lifetime.
        ASSERT_TRUE(IntegrateCurveKernel(curve, particles.Inputs(), 0, 9, kParticleKeyForce, false, integral.data()));
        ASSERT_TRUE(IntegrateCurveKernel(curve, particles.Inputs(), 0, 9, kParticleKeyForce, true, twice.data()));
        EXPECT_EQ(integral[0], 0.0f) << c.mode;
        EXPECT_EQ(twice[0], 0.0f) << c.mode;
        // Midpoint sums of the values up to each particle's age.
        for (size_t i = 1; i < 9; ++i)
        {
            const float t = ParticleNormalizedTime(particles.age[i]);
            const int steps = 2000;
            double sum = 0.0, sumOfSums = 0.0;
            for (int k = 0; k < steps; ++k)
            {
                const float u = t * (static_cast<float>(k) + 0.5f) / steps;
                const double v = EvaluateCurveParticle(curve, u, particles.seed[i], kParticleKeyForce);
                // Updated before sum, because it needs the integral at the start of the step plus
                // half of this step's share. For a constant 3 up to t = 1, sum ends at 3 and
                // sumOfSums at 1.5.
                sumOfSums += (sum + v * 0.5 * t / steps) * t / steps;
                sum += v * t / steps;
            }
            EXPECT_NEAR(integral[i], sum, 2e-3) << c.mode << " " << c.optimizable << " particle " << i;
            EXPECT_NEAR(twice[i], sumOfSums, 2e-3) << c.mode << " " << c.optimizable << " particle " << i;
        }
    }
}
} // namespace

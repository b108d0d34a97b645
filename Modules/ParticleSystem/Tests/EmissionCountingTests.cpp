// The emission module's counting: rates carried across steps, wrapped steps, bursts with repeats
// and probabilities, and the rate over distance.
#include <gtest/gtest.h>
#include <set>
#include <vector>
#include "Modules/ParticleSystem/EmissionModule.h"
#include "Modules/ParticleSystem/ParticleSystemEmissionState.h"

namespace
{
// What one step yields: the part due to the rate, which EmitOverTime reports through its reference
// argument, and the returned total, which also counts bursts.
struct Emitted
{
    uint64_t rate;
    int64_t total;
};

// Keeps state between calls, so consecutive steps must pass the same object. A from above to means
// that the step wrapped past the duration.
Emitted Step(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float from, float to,
             float duration = 5.0f)
{
    uint64_t rate = 0;
    const int64_t total = EmitOverTime(state, rate, data, from, to, duration);
    return Emitted{rate, total};
}

// Sets no burst, so whatever is counted comes from the rate until a test adds one.
ParticleSystemEmissionData RateOnly(float rate)
{
    ParticleSystemEmissionData data;
    data.rateOverTime.Reset(kMinMaxStateScalar, rate);
    return data;
}
} // namespace

TEST(EmissionCounting, ARateCarriesItsFractionAcrossSteps)
{
    const ParticleSystemEmissionData data = RateOnly(10.0f);
    ParticleSystemEmissionState state;
    std::vector<int64_t> counts;
    for (int i = 0; i < 4; ++i)
        counts.push_back(Step(state, data, 0.25f * static_cast<float>(i), 0.25f * static_cast<float>(i + 1)).total);
    // Each step is worth 10 * 0.25 = 2.5 particles: the first emits 2 and carries 0.5, which lifts
    // the second to 3, and so on.
    EXPECT_EQ(counts, (std::vector<int64_t>{2, 3, 2, 3}));
    // The spacing is the reciprocal of the amount per step, 1 / 2.5.
    EXPECT_FLOAT_EQ(state.spacing, 0.4f);
}

TEST(EmissionCounting, AWrappedStepCountsBothEndsOfTheCycle)
{
    const ParticleSystemEmissionData data = RateOnly(10.0f);
    ParticleSystemEmissionState state;
    // 0.1 s after the wrap and 0.1 s before it at 10 a second: an amount of 2 (in floats a hair
    // below, the rest kept as carry).
    const Emitted wrapped = Step(state, data, 4.9f, 0.1f);
    // Adding the carry back makes the check independent of which side of 2 the rounding falls.
    EXPECT_NEAR(static_cast<float>(wrapped.rate) + state.carry, 2.0f, 1e-5f);
    ParticleSystemEmissionState exact;
    // Quarter seconds are exact in floats: 0.25 s on each side of the wrap at 10 a second gives 5
    // with no rounding.
    EXPECT_EQ(Step(exact, data, 4.75f, 0.25f).total, 5);
}

TEST(EmissionCounting, OnlyTheUpperScalarSwitchesTheRateOn)
{
    ParticleSystemEmissionData data;
    // The upper scalar is 0 while the lower is 5, so a test of the lower one would wrongly emit.
    data.rateOverTime.Reset(kMinMaxStateTwoScalars, 0.0f);
    data.rateOverTime.minScalar = 5.0f;
    ParticleSystemEmissionState state, untouched;
    EXPECT_EQ(Step(state, data, 0.0f, 1.0f).total, 0);
    // One random value is still drawn.
    untouched.random.Get();
    // Equal generator states show that the step drew exactly as often as the single Get above.
    EXPECT_EQ(state.random.x, untouched.random.x);
}

TEST(EmissionCounting, BurstsEmitOncePerWindowWithTheirRepeats)
{
    struct Case
    {
        const char* what;
        // Zero repeats without end.
        int32_t cycleCount;
        float repeatInterval;
        std::vector<std::pair<float, float>> steps;
        std::vector<int64_t> expected;
    };
    // A repeat on a step's end belongs to that step and not to the next: the one at 1 s falls in
    // 0.5 to 1.0, so 1.0 to 1.5 gives 0. The burst at time 0 is still caught by the step that
    // starts there. A step emits a burst once however many repeats it spans, so the nine from 0.1
    // to 0.9 give 30 and not 270.
    const Case cases[] = {
        {"three cycles a second apart", 3, 1.0f,
         {{0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.5f}, {1.5f, 2.0f}, {2.0f, 2.5f}, {2.5f, 3.0f}, {3.0f, 3.5f}},
         {30, 30, 0, 30, 0, 0, 0}},
        {"nine repeat times inside one step", 0, 0.1f, {{0.05f, 0.95f}}, {30}},
        {"endless repeats", 0, 1.0f, {{0.0f, 0.5f}, {0.5f, 1.0f}, {3.5f, 4.0f}}, {30, 30, 30}},
        {"once", 1, 1.0f, {{0.0f, 0.5f}, {0.5f, 1.0f}, {1.5f, 2.0f}}, {30, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ParticleSystemEmissionData data = RateOnly(0.0f);
        data.m_BurstCount = 1;
        data.m_Bursts[0].cycleCount = c.cycleCount;
        data.m_Bursts[0].repeatInterval = c.repeatInterval;
        ParticleSystemEmissionState state;
        std::vector<int64_t> counts;
        for (const auto& step : c.steps)
            counts.push_back(Step(state, data, step.first, step.second).total);
        EXPECT_EQ(counts, c.expected) << c.what;
    }
}

TEST(EmissionCounting, ABurstAtTheCycleLengthEmitsInTheWrappedStep)
{
    ParticleSystemEmissionData data = RateOnly(0.0f);
    data.m_BurstCount = 1;
    // Equal to the duration, so the burst lies on the very seam that the step from 4.9 to 0.1
    // crosses.
    data.m_Bursts[0].time = 5.0f;
    ParticleSystemEmissionState state;
    EXPECT_EQ(Step(state, data, 4.9f, 0.1f).total, 30);
}

TEST(EmissionCounting, ProbabilitiesAndRandomCounts)
{
    ParticleSystemEmissionBurst burst;
    ParticleSystemEmissionState state, reference;
    burst.probability = 0.0f;
    EXPECT_EQ(BurstParticleCount(state, burst, 0.0f), 0);
    EXPECT_EQ(state.random.x, reference.random.x) << "probability 0 draws nothing";
    burst.probability = 1.0f;
    EXPECT_EQ(BurstParticleCount(state, burst, 0.0f), 30);
    EXPECT_EQ(state.random.x, reference.random.x) << "probability 1 draws nothing";

    // Values drawn between 2.7 and 5.2 lose their fraction: 2 comes from 2.7 up to 3, and 5 from
    // 5.0 to 5.2. Rounding to the nearest would never give 2.
    burst.countCurve.Reset(kMinMaxStateTwoScalars, 5.2f);
    burst.countCurve.minScalar = 2.7f;
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(BurstParticleCount(state, burst, 0.0f));
    EXPECT_EQ(seen, (std::set<int32_t>{2, 3, 4, 5}));

    // An emission happens when the drawn value is below the probability.
    burst.countCurve.Reset(kMinMaxStateScalar, 1.0f);
    burst.probability = 0.5f;
    for (int i = 0; i < 50; ++i)
    {
        // A copy foretells the next draw without advancing the state's own generator, which
        // BurstParticleCount then uses.
        Rand copy = state.random;
        const bool happens = 0.5f > copy.GetFloat();
        EXPECT_EQ(BurstParticleCount(state, burst, 0.0f), happens ? 1 : 0);
    }
}

TEST(EmissionCounting, RateOverDistanceFollowsTheEmittersSpeed)
{
    ParticleSystemEmissionData data = RateOnly(0.0f);
    data.rateOverDistance.Reset(kMinMaxStateScalar, 1.0f);
    ParticleSystemEmissionState state;
    std::vector<uint64_t> counts;
    for (int i = 0; i < 4; ++i)
        counts.push_back(EmitOverDistance(state, data, Vector3f(0.0f, 10.0f, 0.0f), 0.0f, 0.05f, 5.0f));
    // A speed of 10 over 0.05 s covers 0.5 units, at one particle per unit, so every second step
    // completes a particle.
    EXPECT_EQ(counts, (std::vector<uint64_t>{0, 1, 0, 1}));

    data.rateOverDistance.Reset(kMinMaxStateScalar, 0.0f);
    ParticleSystemEmissionState still, reference;
    EXPECT_EQ(EmitOverDistance(still, data, Vector3f(0.0f, 10.0f, 0.0f), 0.0f, 0.05f, 5.0f), 0u);
    // A zero rate over distance draws no random value, unlike the rate over time, which drew one
    // with its upper scalar at 0.
    EXPECT_EQ(still.random.x, reference.random.x);
}

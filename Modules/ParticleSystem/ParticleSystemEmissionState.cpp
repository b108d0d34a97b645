/*
 * Turns one step of an emitter's cycle into whole particle counts. EmitOverTime evaluates the rate
 * curve, then has CountBurstsInWindow test each burst against the step, which calls
 * BurstParticleCount for those that go off. EmitOverDistance counts for movement and uses the same
 * carry and spacing, so the later count's spacing stands. Both draw from the state's one random
 * sequence, which makes the order of calls and draws part of the result.
 */
#include "Modules/ParticleSystem/ParticleSystemEmissionState.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/EmissionModule.h"

int32_t BurstParticleCount(ParticleSystemEmissionState& state, const ParticleSystemEmissionBurst& burst,
                           float normalisedTime)
{
    const float probability = burst.probability;
    if (probability == 0.0f)
        return 0;
    // A probability of 0.25 lets the burst through when the draw is below 0.25. At 1 and above the
    // test draws nothing, so the sequence stays where it was.
    if (probability < 1.0f && probability <= state.random.GetFloat())
        return 0;
    const MinMaxCurve& count = burst.countCurve;
    switch (count.GetMode())
    {
    case kMinMaxStateTwoScalars:
    {
        const int32_t low = static_cast<int32_t>(std::min(count.minScalar, count.scalar));
        const int32_t high = static_cast<int32_t>(std::max(count.minScalar, count.scalar));
        return state.random.RangeInt(low, high + 1);
    }
    case kMinMaxStateScalar:
        return static_cast<int32_t>(count.scalar);
    default:
    {
        // Drawn for one curve too, so that switching the mode keeps the sequence in step.
        const float r = state.random.GetFloat();
        return static_cast<int32_t>(count.Evaluate(normalisedTime, r));
    }
    }
}

int32_t CountBurstsInWindow(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                            bool allowRepeats, float duration, float fromTime, float toTime)
{
    const float evaluateAt = toTime / duration;
    int32_t sum = 0;
    for (int i = 0; i < data.m_BurstCount; ++i)
    {
        const ParticleSystemEmissionBurst& burst = data.m_Bursts[i];
        const float start = burst.time;
        bool emits = false;
        if (fromTime <= start && start < toTime)
            emits = true;
        else if (allowRepeats && start < fromTime && burst.cycleCount != 1)
        {
            // Intervals since the first emission, here at the step's start and below at its end.
            // With start 1, interval 0.5 and a step from 1.9 to 2.1 they are 1.8 and 2.2: the
            // whole part rises from 1 to 2, so a repeat is due. Three cycles are over once before
            // reaches 2; a cycleCount of 0 never finishes.
            const float before = (fromTime - start) / burst.repeatInterval;
            const bool finished = burst.cycleCount != 0 && before >= static_cast<float>(burst.cycleCount - 1);
            if (!finished)
            {
                const float after = (toTime - start) / burst.repeatInterval;
                emits = std::trunc(after) > std::trunc(before);
            }
        }
        if (emits)
            sum += BurstParticleCount(state, burst, evaluateAt);
    }
    return sum;
}

int64_t EmitOverTime(ParticleSystemEmissionState& state, uint64_t& rateCount, const ParticleSystemEmissionData& data,
                     float fromTime, float toTime, float duration)
{
    // Drawn whatever the settings, so that the sequence does not depend on them.
    const float r = state.random.GetFloat();
    // Time before the cycle's start emits nothing: a step from -0.1 to 0.1 counts as 0 to 0.1.
    const float from = std::max(fromTime, 0.0f);
    const float to = std::max(toTime, 0.0f);
    const bool wrapped = to < from;
    float amount = 0.0f;
    const MinMaxCurve& rate = data.rateOverTime;
    if (rate.scalar > 0.0f)
    {
        // The rate at the end of each part of the step, held over it.
        if (wrapped)
            amount = to * std::max(rate.Evaluate(to / duration, r), 0.0f) +
                     (duration - from) * std::max(rate.Evaluate(1.0f, r), 0.0f);
        else
            amount = (to - from) * std::max(rate.Evaluate(to / duration, r), 0.0f);
    }
    int32_t bursts = 0;
    if (wrapped)
    {
        bursts = CountBurstsInWindow(state, data, true, duration, 0.0f, to);
        // The window excludes its end, so the small excess lets a burst set exactly at duration go
        // off.
        bursts += CountBurstsInWindow(state, data, false, duration, from, duration + 0.0001f);
    }
    else
    {
        bursts = CountBurstsInWindow(state, data, true, duration, from, to);
    }
    const float total = state.carry + amount;
    rateCount = static_cast<uint64_t>(total);
    state.carry = total - static_cast<float>(rateCount);
    // Taken from the fractional amount, not the whole count: 2.5 gives 0.4.
    state.spacing = amount < 0.0001f ? 1.0f : 1.0f / amount;
    return static_cast<int64_t>(rateCount) + bursts;
}

uint64_t EmitOverDistance(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                          const Vector3f& velocity, float time, float deltaTime, float duration)
{
    const MinMaxCurve& rate = data.rateOverDistance;
    // Leaves before the draw, so a zero rate changes neither the sequence nor the carry and
    // spacing.
    if (rate.scalar == 0.0f)
        return 0;
    const float r = state.random.GetFloat();
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    const float amount = std::max(rate.Evaluate(time / duration, r), 0.0f) * deltaTime * speed;
    const float total = state.carry + amount;
    const uint64_t count = static_cast<uint64_t>(total);
    state.carry = total - static_cast<float>(count);
    state.spacing = amount < 0.0001f ? 1.0f : 1.0f / amount;
    return count;
}

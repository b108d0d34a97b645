#pragma once
// The emission module's counting: how many particles a step of the cycle creates from the rate
// over time, the rate over distance and the bursts. Each emitter keeps one emission state, whose
// carry passes fractional particles from one step to the next (a rate of 2.5 per step yields
// 2, 3, 2, 3 ...), and whose spacing tells the emission how to spread the rate particles over
// the step.
//
//   uint64_t fromRate = 0;
//   int64_t total = EmitOverTime(state, fromRate, data, fromTime, toTime, duration);
//
// Times are seconds within the cycle; toTime < fromTime means the cycle wrapped in the step.
#include <cstdint>
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3.h"

class ParticleSystemEmissionData;
class ParticleSystemEmissionBurst;

// The emitters' random sequence: the engine's xorshift generator.
using XorShiftRandom = Rand;

struct ParticleSystemEmissionState
{
    // 1 / the rate particles of the last count (1 when there were almost none).
    float spacing = 0.0f;
    // The fractional particle left over, 0 <= carry < 1.
    float carry = 0.0f;
    XorShiftRandom random{0};

    void Reset(uint32_t seed)
    {
        spacing = 0.0f;
        carry = 0.0f;
        random.SetSeed(seed);
    }
};

// The rate and burst particles between two cycle times; rateCount receives the rate's share.
int64_t EmitOverTime(ParticleSystemEmissionState& state, uint64_t& rateCount, const ParticleSystemEmissionData& data,
                     float fromTime, float toTime, float duration);
// The particles of the rate over distance for an emitter moving at velocity for deltaTime.
uint64_t EmitOverDistance(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                          const Vector3f& velocity, float time, float deltaTime, float duration);
// The burst particles of one window [fromTime, toTime); repeats count from the window's end.
int32_t CountBurstsInWindow(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                            bool allowRepeats, float duration, float fromTime, float toTime);
// The particles of one emission of one burst at the normalised cycle time.
int32_t BurstParticleCount(ParticleSystemEmissionState& state, const ParticleSystemEmissionBurst& burst,
                           float normalisedTime);

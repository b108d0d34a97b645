// The birth sub-emitters: each emits continuously along the life of every parent particle, from
// the sub-emitter's start delay on and, unless it loops, for its duration.
#include <algorithm>
#include <bit>
#include <cmath>
#include "Modules/ParticleSystem/EmissionModule.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSubEmitters.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"

// Works out, for each parent particle, the span of sub-emitter time it crossed in this step and
// passes it on with the fraction of a particle still owed. dt holds one step per lane, picked by i
// & 3.
void EmitBirthSubEmitters(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end, const float dt[4])
{
    // Birth is the lowest type, so with the entries sorted by type its block comes first and e
    // indexes the list directly.
    const uint64_t entries = job.subEmitterTypeCount[kSubEmitterBirth];
    if (first >= end || entries == 0)
        return;
    const ParticleRuntimeState& parent = *job.runtimeState;
    for (uint64_t e = 0; e < entries; ++e)
    {
        const ParticleSystem& sub = *job.subEmitters[e].system;
        const ParticleSystemReadOnlyState& settings = sub.GetReadOnlyState();
        // The largest finite float stands in for no limit, so ts < limit holds for any ordinary
        // time.
        const float limit = settings.looping ? std::bit_cast<float>(0x7F7FFFFFu) : settings.lengthInSec;
        const ParticleSystemEmissionData& data = sub.GetModules().emission.GetEmissionData();
        const float rate = data.rateOverTime.scalar, perMetre = data.rateOverDistance.scalar;
        for (size_t i = first; i < end && i < buffer.GetParticleCount(); ++i)
        {
            // Drawn from the particle's own seed, so the delay is the same on every step of its
            // life.
            const float delay = settings.startDelay.Evaluate(0.0f, ParticleRandom01(buffer.randomSeed[i] + 0x34BFA39Au));
            const float k = buffer.invStartLifetime[i];
            // tn is in fractions of the parent's life, ts in seconds. With a lifetime of 4, age 50
            // percent and delay 1, tn is 0.5 - 0.25 = 0.25 and ts is 1. A step of 0.1 puts
            // tsBefore at 0.9.
            const float tn = buffer.agePercent[i] * 0.01f - k * delay;
            const float ts = tn / k;
            const float tnBefore = (buffer.agePercent[i] - 100.0f * dt[i & 3] * k) * 0.01f - k * delay;
            const float tsBefore = tnBefore / k;
            // Written as a negated test so that a NaN time is skipped too.
            if (!(tn >= 0.0f && tn < 1.0f && ts < limit))
                continue;
            float carry = 0.0f;
            if (e < 2 && static_cast<int32_t>(e) < buffer.emitAccumulatorCount)
                carry = buffer.emitAccumulator[e][i];
            else
            {
                // Entries without an accumulator rebuild the fraction from the elapsed time, as if
                // the present speed had held throughout. At rest, with ts 1.5 and rate 3, q is 4.5
                // and the carry 0.5.
                const Vector3f v(buffer.velocity[0][i] + buffer.animatedVelocity[0][i],
                                 buffer.velocity[1][i] + buffer.animatedVelocity[1][i],
                                 buffer.velocity[2][i] + buffer.animatedVelocity[2][i]);
                const float q = ts * (rate + Magnitude(v) * perMetre);
                carry = q - std::floor(q);
            }
            ParticleSystemEmissionState state = MakeSubEmitterEventState(parent, buffer.randomSeed[i]);
            state.carry = carry;
            EmitFromSubEmitter(state, job, buffer, kSubEmitterBirth, e, i, tsBefore, ts, tnBefore, tn, limit);
            // What the emission leaves over is kept for the particle's next step.
            if (e < 2 && static_cast<int32_t>(e) < buffer.emitAccumulatorCount)
                buffer.emitAccumulator[e][i] = state.carry;
        }
    }
}

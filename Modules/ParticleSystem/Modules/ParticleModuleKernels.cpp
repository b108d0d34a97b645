/*
 * Holds the shared groundwork of the particle module kernels: copying a run of particles into a
 * chunk, drawing its random values, measuring speed and choosing the matrices between local and
 * world space. Load must come before Draws, which reads the seeds and padded count it leaves in
 * the chunk.
 */
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Math/Random.h"

void ParticleChunk::Load(const ParticleBuffer& buffer, size_t from, size_t end)
{
    first = from;
    count = end - from;
    // Rounds up to a multiple of four: a count of 5 gives 8, and 8 stays 8.
    padded = (count + 3) & ~size_t(3);
    std::memcpy(age, buffer.agePercent.data() + from, count * sizeof(float));
    std::memcpy(seed, buffer.randomSeed.data() + from, count * sizeof(uint32_t));
    std::memcpy(invLifetime, buffer.invStartLifetime.data() + from, count * sizeof(float));
    // The spare lanes get fixed harmless values, so loops working in fours read initialised data
    // and never another particle's.
    for (size_t i = count; i < padded; ++i)
    {
        age[i] = 0.0f;
        seed[i] = 0;
        invLifetime[i] = 1.0f;
    }
}

void ParticleChunk::Draws(uint32_t offset, int draws, float (*out)[kParticleChunk]) const
{
    for (size_t i = 0; i < padded; ++i)
    {
        // The first step of the sequence is ParticleRandom01 of seed + offset.
        Rand sequence(seed[i] + offset);
        // Row d holds draw d for every particle. Each particle has its own sequence, so asking for
        // more draws leaves the earlier rows unchanged.
        for (int d = 0; d < draws; ++d)
            out[d][i] = Rand::GetFloatFromInt(sequence.Get());
    }
}

float ParticleSpeed(const ParticleBuffer& buffer, size_t i)
{
    const float x = buffer.velocity[0][i] + buffer.animatedVelocity[0][i];
    const float y = buffer.velocity[1][i] + buffer.animatedVelocity[1][i];
    const float z = buffer.velocity[2][i] + buffer.animatedVelocity[2][i];
    // The grouping of the sum fixes its rounding; regrouping the terms may change the last bit.
    return std::sqrt(x * x + (y * y + z * z));
}

ParticleModuleSpaces::ParticleModuleSpaces(const ParticleSystemReadOnlyState& settings,
                                           const ParticleRuntimeState& state)
    : emitterScale(state.emitterScale),
      simulationInWorld(settings.moveWithTransform == kParticleSystemSimulationSpaceWorld)
{
    // In world space the emitter's matrix into the simulation is its local-to-world matrix; in
    // the other spaces the simulation space is the emitter's own.
    if (simulationInWorld)
    {
        // localToWorld is the input of the inversion, so it must be set first.
        localToWorld = state.emitterToSimulation;
        InvertAffineMatrix(localToWorld, worldToLocal);
    }
    else
    {
        // Both directions are already in the state, so nothing is inverted here.
        localToWorld = state.simulationToWorld;
        worldToLocal = state.worldToSimulation;
    }
}

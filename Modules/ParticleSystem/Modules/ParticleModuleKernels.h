#pragma once
// What the module kernels of the velocity and size passes share: particles walked in chunks
// whose inputs are copied onto the stack (padded to whole groups of four, so the four-lane curve
// loops never read past a buffer's room), the per-particle draws of a random sequence, the
// speed of a particle and the matrices between a module's space and the simulation space.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/Modules/ParticleCurveKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Runtime/Math/Matrix4x4.h"

class ParticleSystemReadOnlyState;
struct ParticleRuntimeState;

constexpr size_t kParticleChunk = 256;

// One chunk of at most kParticleChunk particles from first: its ages, seeds and inverse
// lifetimes, and the particles' curve inputs; the lanes past count up to a multiple of four are 0.
struct ParticleChunk
{
    size_t first = 0;
    size_t count = 0;
    size_t padded = 0; // count rounded up to a multiple of four
    alignas(16) float age[kParticleChunk];
    alignas(16) uint32_t seed[kParticleChunk];
    alignas(16) float invLifetime[kParticleChunk];

    void Load(const ParticleBuffer& buffer, size_t from, size_t end);
    ParticleCurveInputs Inputs() const { return ParticleCurveInputs{age, seed, invLifetime}; }
    // The curve's value of every particle of the chunk, with ParticleRandom01(seed + key); a
    // general curve through the given caches, else its own.
    void Evaluate(const MinMaxCurve& curve, uint32_t key, float* out, LocalCurveCaches* caches = nullptr) const
    {
        EvaluateCurveKernel(curve, Inputs(), 0, padded, key, out, caches);
    }
    // The same with the random value of particle i given in random[i].
    void EvaluateWith(const MinMaxCurve& curve, const float* random, float* out,
                      LocalCurveCaches* caches = nullptr) const
    {
        EvaluateCurveKernel(curve, Inputs(), 0, padded, random, out, caches);
    }
    // Draws 1 to draws of the sequence seeded with each particle's seed + offset: out[d][i].
    void Draws(uint32_t offset, int draws, float (*out)[kParticleChunk]) const;
};

// Calls body(chunk) for the particles [first, end) of the buffer, chunk by chunk.
template <class Body>
void ForEachParticleChunk(const ParticleBuffer& buffer, size_t first, size_t end, Body&& body)
{
    ParticleChunk chunk;
    for (size_t from = first; from < end; from += kParticleChunk)
    {
        chunk.Load(buffer, from, std::min(end, from + kParticleChunk));
        body(chunk);
    }
}

// |velocity + animatedVelocity| of particle i.
float ParticleSpeed(const ParticleBuffer& buffer, size_t i);

// The emitter's local-to-world and world-to-local matrices whatever the simulation space, and
// whether the simulation space is world (custom spaces count as local here).
struct ParticleModuleSpaces
{
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    Vector3f emitterScale;
    bool simulationInWorld;

    ParticleModuleSpaces(const ParticleSystemReadOnlyState& settings, const ParticleRuntimeState& state);
    // The matrix from a module's space (world when moduleInWorld) into the simulation space.
    ModuleMatrix3x3 RotationScale(bool moduleInWorld) const
    {
        return ModuleSpace::GetRotationScale(simulationInWorld, moduleInWorld, localToWorld, worldToLocal,
                                             emitterScale);
    }
};

inline Vector3f MultiplyColumns(const ModuleMatrix3x3& m, float x, float y, float z)
{
    return Vector3f(m.columns[0][0] * x + m.columns[1][0] * y + m.columns[2][0] * z,
                    m.columns[0][1] * x + m.columns[1][1] * y + m.columns[2][1] * z,
                    m.columns[0][2] * x + m.columns[1][2] * y + m.columns[2][2] * z);
}

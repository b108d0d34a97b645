#pragma once
// The per-particle evaluation of MinMaxCurve settings that the lifetime and by-speed modules
// share: the kind of a curve is chosen once per call, and one loop per kind walks the particles
// four at a time (the last group may reach into the arrays' padding, whose results nobody reads).
// Random values are never stored: each is ParticleRandom01 of the particle's seed plus a key
// owned by the use, so a particle draws the same value for the same use all its life. The loops
// compute four lanes at once with the operations of MinMaxCurve::Evaluate in its order, so a
// kernel's result for a particle is bit-identical with the one-particle evaluation.
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleRandom.h"

struct LocalCurveCaches;

// Random keys of the modules' uses (added to each particle's seed).
enum ParticleRandomKey : uint32_t
{
    kParticleKeySize = 0x8D2C8431u,
    kParticleKeySizeBySpeed = 0xF3857F6Fu,
    kParticleKeyRotation = 0x6AED452Eu,
    kParticleKeyRotationBySpeed = 0xDEC4AEA1u,
    kParticleKeyRotationDirection = 0xFF2BB1A4u,
    kParticleKeyCustomDataVector = 0x73A7F7BBu, // + 4 * stream + component
    kParticleKeyCustomDataColor = 0x73A7F7BAu,  // - stream
    kParticleKeyForce = 0x12460F3Bu,            // seed of the force's three-draw sequence
};

// Evaluation kinds, in the order the choice tests them.
enum ParticleCurveVariant
{
    kParticleCurveTwoConstants,
    kParticleCurveConstant,
    kParticleCurveGeneral,
    kParticleCurveTwoPolynomials,
    kParticleCurveOnePolynomial,
};

// The kind of one curve.
ParticleCurveVariant SelectCurveVariant(const MinMaxCurve& curve);
// The kind of three curves used as one vector: x's mode decides, and the group is optimised only
// when all three are.
ParticleCurveVariant SelectCurveGroupVariant(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z);

// The particle arrays the kernels read; each padded to a multiple of four particles.
struct ParticleCurveInputs
{
    const float* agePercent;       // 0 at birth, 100 at the end of life
    const uint32_t* randomSeed;    // fixed for a particle's life
    const float* invStartLifetime; // 1 / start lifetime (closed forms only)
};

// Normalised age: agePercent * 0.01, not clamped.
inline float ParticleNormalizedTime(float agePercent)
{
    return agePercent * 0.01f;
}

// Normalised age of one particle from its start and remaining lifetimes (0 for a start of 0).
inline float ParticleNormalizedTime(float startLifetime, float remainingLifetime)
{
    return startLifetime != 0.0f ? (startLifetime - remainingLifetime) / startLifetime : 0.0f;
}

// out[i] = the curve's value for particle i in [first, end), at its normalised age, with random
// value ParticleRandom01(randomSeed[i] + randomKey). first is a multiple of 4; out is written in
// whole groups of four. The general kind refills the curves' own evaluation caches, or the
// caller's caches when given (kernels whose curves other threads evaluate at the same time).
void EvaluateCurveKernel(const MinMaxCurve& curve, const ParticleCurveInputs& inputs, size_t first, size_t end,
                         uint32_t randomKey, float* out, LocalCurveCaches* caches = nullptr);

// The same with the random value of particle i given as random[i] (for uses that draw the second
// or third value of a particle's sequence, or a generator's values).
void EvaluateCurveKernel(const MinMaxCurve& curve, const ParticleCurveInputs& inputs, size_t first, size_t end,
                         const float* random, float* out, LocalCurveCaches* caches = nullptr);

// The same at the given times[i] instead of the ages, with one random value for every particle.
void EvaluateCurveKernelAt(const MinMaxCurve& curve, const float* times, size_t first, size_t end, float random,
                           float* out, LocalCurveCaches* caches = nullptr);

// The same for one particle.
float EvaluateCurveParticle(const MinMaxCurve& curve, float t, uint32_t randomSeed, uint32_t randomKey);

// Closed forms of the procedural update: out[i] = I(t) (integral over normalised age from 0 to t)
// or, with doubleIntegral, II(t). False (nothing written) when a general curve needs more than
// eight segments, which the procedural update never asks for.
bool IntegrateCurveKernel(const MinMaxCurve& curve, const ParticleCurveInputs& inputs, size_t first, size_t end,
                          uint32_t randomKey, bool doubleIntegral, float* out);
bool IntegrateCurveKernel(const MinMaxCurve& curve, const ParticleCurveInputs& inputs, size_t first, size_t end,
                          const float* random, bool doubleIntegral, float* out);

#pragma once
// The noise module's rules written out particle by particle, with the kernels' arithmetic in its
// order: the reference the four-lane kernels must match to the bit (tests and the kernel
// benchmark). The samplers take four points at once, so each group of four particles shares one
// call of each; everything else is done one particle at a time.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>
#include "Modules/ParticleSystem/Modules/LocalCurveEvaluation.h"
#include "Modules/ParticleSystem/Modules/NoiseDerivatives.h"
#include "Modules/ParticleSystem/Modules/NoiseJobs.h"
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Math/Random.h"

namespace noise_reference
{
inline NoiseDerivatives Sample(const NoiseModule& m, const float coordinates[][4], const float f[4])
{
    const float scale[4] = {m.octaveScale, m.octaveScale, m.octaveScale, m.octaveScale};
    const float multiplier[4] = {m.octaveMultiplier, m.octaveMultiplier, m.octaveMultiplier, m.octaveMultiplier};
    const int dimensions = m.quality + 1;
    if (m.octaves >= 2)
        return dimensions == 1   ? SampleNoiseOctaves<1>(coordinates, f, m.octaves, scale, multiplier)
               : dimensions == 2 ? SampleNoiseOctaves<2>(coordinates, f, m.octaves, scale, multiplier)
                                 : SampleNoiseOctaves<3>(coordinates, f, m.octaves, scale, multiplier);
    return dimensions == 1   ? NoiseDerivative1D(coordinates, f)
           : dimensions == 2 ? NoiseDerivative2D(coordinates, f)
                             : NoiseDerivative3D(coordinates, f);
}

// The module over [first, end) of the buffer, dt[k] the step of the particles first + 4j + k.
inline void ApplyNoise(const NoiseModule& m, ParticleBuffer& p, const ParticleSystemReadOnlyState& settings,
                       size_t first, size_t end, const float dt[4])
{
    if (m.quality < 0 || m.quality > 2)
        return;
    const float f = std::max(m.frequency, 0.000001f);
    const float invF = 1.0f / f;
    const float damp = m.damping ? invF : 1.0f;
    const float remapScale = invF * 0.5f;
    const float offsets[3] = {ParticleSeedRandom(settings.randomSeed, 0, 1) * 100.0f,
                              ParticleSeedRandom(settings.randomSeed, 0, 2) * 100.0f,
                              ParticleSeedRandom(settings.randomSeed, 0, 3) * 100.0f};
    const float fLanes[4] = {f, f, f, f};
    const MinMaxCurve* strengthCurves[3] = {&m.strength, m.separateAxes ? &m.strengthY : &m.strength,
                                            m.separateAxes ? &m.strengthZ : &m.strength};
    const MinMaxCurve* remapCurves[3] = {&m.remap, m.separateAxes ? &m.remapY : &m.remap,
                                         m.separateAxes ? &m.remapZ : &m.remap};
    // One cache per curve and axis, as the kernels keep them.
    LocalCurveCaches strengthCaches[3], remapCaches[3], positionCache, rotationCache;
    for (size_t group = first; group < end; group += 4)
    {
        const size_t lanes = std::min<size_t>(4, end - group);
        float coordinates[3][3][4] = {}; // sample A, B, C; coordinate; lane
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const size_t i = group + lane;
            const float x = p.position[0][i] + offsets[0];
            const float y = p.position[1][i] + offsets[1];
            const float z = p.position[2][i] + offsets[2];
            const float samples[3][3] = {{z, y, x}, {x + 100.0f, z, y}, {y, x + 100.0f, z}};
            for (int s = 0; s < 3; ++s)
                for (int k = 0; k < 3; ++k)
                    coordinates[s][k][lane] = k == m.quality ? samples[s][k] + m.scrollOffset : samples[s][k];
        }
        const NoiseDerivatives a = Sample(m, coordinates[0], fLanes);
        const NoiseDerivatives b = Sample(m, coordinates[1], fLanes);
        const NoiseDerivatives c = Sample(m, coordinates[2], fLanes);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const size_t i = group + lane;
            const uint32_t seed = p.randomSeed[i];
            const float step = dt[lane];
            const float t = p.agePercent[i] * 0.01f;
            float strength[3];
            for (int axis = 0; axis < 3; ++axis)
                strength[axis] = damp * EvaluateWithLocalCaches(
                                            *strengthCurves[axis], t,
                                            ParticleSeedRandom(seed, kNoiseStrengthKey, m.separateAxes ? axis + 1 : 1),
                                            strengthCaches[axis]);
            float n[3] = {c.d0[lane] - b.d1[lane], a.d0[lane] - c.d1[lane], b.d0[lane] - a.d1[lane]};
            if (m.remapEnabled)
                for (int axis = 0; axis < 3; ++axis)
                {
                    const float u = std::min(std::max((remapScale * n[axis]) * 0.5f + 0.5f, 0.0f), 1.0f);
                    n[axis] = EvaluateWithLocalCaches(*remapCurves[axis], u, 1.0f, remapCaches[axis]) * (f + f);
                }
            const float noise[3] = {strength[0] * n[0], strength[1] * n[1], strength[2] * n[2]};
            const float amount =
                EvaluateWithLocalCaches(m.positionAmount, t, ParticleRandom01(seed + kNoisePositionKey), positionCache);
            for (int axis = 0; axis < 3; ++axis)
                p.animatedVelocity[axis][i] += amount * noise[axis];
            if (m.rotationAmount.scalar != 0.0f)
            {
                const float q = EvaluateWithLocalCaches(m.rotationAmount, t, ParticleRandom01(seed + kNoiseRotationKey),
                                                        rotationCache);
                const float k = step * 0.0087266462f * q;
                for (int axis = p.has3DRotation ? 0 : 2; axis < 3; ++axis)
                    p.rotation[axis][i] += k * noise[axis];
            }
            for (int axis = 0; axis < 3; ++axis)
            {
                if (p.hasNoiseSum)
                    p.noiseSum[axis][i] += step * noise[axis];
                if (p.hasNoiseSample)
                    p.noiseSample[axis][i] = noise[axis];
            }
        }
    }
}

// The size term over [first, end): each size axis scaled by the particle's last sample.
inline void ApplyNoiseSize(const NoiseModule& m, ParticleBuffer& p, bool sizeWritten, size_t first, size_t end)
{
    if (m.sizeAmount.scalar == 0.0f || !p.hasNoiseSample || !p.hasSize)
        return;
    end = std::min(end, p.GetParticleCount());
    for (int axis = 0; axis < (p.has3DSize ? 3 : 1); ++axis)
        for (size_t i = first; i < end; ++i)
        {
            const float base = sizeWritten ? p.size[axis][i] : p.startSize[axis][i];
            const float a =
                m.sizeAmount.Evaluate(p.agePercent[i] * 0.01f, ParticleRandom01(p.randomSeed[i] + kNoiseSizeKey));
            p.size[axis][i] = base * std::max(0.5f * a * p.noiseSample[axis][i] + 1.0f, 0.0f);
        }
}

// A curve through keys (time, value) with the given slopes in and out: with more than three keys
// it has no polynomial form, so it is evaluated segment by segment.
inline void SetCurve(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}

// Curves of every evaluation kind: 0 one constant, 1 two constants, 2 one curve with a
// polynomial form, 3 two such curves, 4 one curve evaluated by segments, 5 two of them.
inline void SetCurveKind(MinMaxCurve& curve, int kind, float scale)
{
    switch (kind)
    {
        case 0: curve.Reset(kMinMaxStateScalar, scale); return;
        case 1:
            curve.Reset(kMinMaxStateTwoScalars, scale);
            curve.minScalar = -0.5f * scale;
            return;
        default: break;
    }
    const bool two = kind == 3 || kind == 5;
    curve.Reset(two ? kMinMaxStateTwoCurves : kMinMaxStateCurve, scale);
    if (kind <= 3)
    {
        SetCurve(curve.GetMaxCurve().curve, {Keyframe(0.0f, 0.2f), Keyframe(1.0f, 1.0f)});
        if (two)
            SetCurve(curve.GetMinCurve().curve, {Keyframe(0.0f, -1.0f), Keyframe(0.5f, 0.3f), Keyframe(1.0f, 0.1f)});
    }
    else
    {
        SetCurve(curve.GetMaxCurve().curve, {Keyframe(0.0f, 0.1f), Keyframe(0.2f, 0.9f), Keyframe(0.45f, -0.4f),
                                             Keyframe(0.7f, 0.6f), Keyframe(1.0f, 1.0f)});
        if (two)
            SetCurve(curve.GetMinCurve().curve, {Keyframe(0.0f, -0.6f), Keyframe(0.3f, 0.2f), Keyframe(0.6f, -0.2f),
                                                 Keyframe(0.8f, 0.5f), Keyframe(1.0f, 0.0f)});
    }
    curve.RebuildOptimized();
}

// count particles with random positions within 12 units, ages, seeds, rotations and sizes, with
// three rotation and size axes and both noise arrays (the sum starting away from 0).
inline void FillParticles(ParticleBuffer& buffer, size_t count, uint32_t seed)
{
    buffer.Reserve((count + 31) & ~size_t(31));
    buffer.Resize(count);
    buffer.Enable3DRotation();
    buffer.EnableSize();
    buffer.Enable3DSize();
    buffer.EnableNoiseSum();
    buffer.EnableNoiseSample();
    Rand rand(seed);
    for (size_t i = 0; i < count; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            buffer.position[axis][i] = rand.GetFloat() * 24.0f - 12.0f;
            buffer.velocity[axis][i] = 0.0f;
            buffer.animatedVelocity[axis][i] = rand.GetFloat() - 0.5f;
            buffer.rotation[axis][i] = rand.GetFloat() * 6.0f;
            buffer.noiseSum[axis][i] = rand.GetFloat();
            buffer.noiseSample[axis][i] = 0.0f;
            buffer.startSize[axis][i] = 0.2f + rand.GetFloat();
            buffer.size[axis][i] = 0.2f + rand.GetFloat();
        }
        buffer.agePercent[i] = rand.GetFloat() * 100.0f;
        buffer.invStartLifetime[i] = 0.5f;
        buffer.randomSeed[i] = rand.Get();
    }
}

// The arrays the module writes, particle count entries each, end to end.
inline std::vector<float> WrittenArrays(const ParticleBuffer& buffer)
{
    std::vector<float> out;
    const size_t count = buffer.GetParticleCount();
    for (int axis = 0; axis < 3; ++axis)
        for (const ParticleFloatArray* a : {&buffer.animatedVelocity[axis], &buffer.rotation[axis],
                                            &buffer.noiseSum[axis], &buffer.noiseSample[axis], &buffer.size[axis]})
            out.insert(out.end(), a->begin(), a->begin() + count);
    return out;
}
} // namespace noise_reference

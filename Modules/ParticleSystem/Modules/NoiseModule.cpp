/*
 * Holds the noise settings' defaults and stored form, steps the scrolling of the field, and
 * applies noise to particle sizes. Update first moves scrollOffset, then runs the jobs, which read
 * that offset and, where the buffer keeps noise samples, leave one per particle. NoiseSizeKernel
 * works from those samples, so it belongs after Update in a step. Transfer limits several numbers
 * as they pass, yet the fields are public, so Update checks quality again before it dispatches.
 */
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include <algorithm>
#include <emmintrin.h>
#include "Modules/ParticleSystem/Modules/NoiseJobs.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{

// The remap curves' default: the straight line from (0, -1) to (1, 1).
void ResetRemap(MinMaxCurve& curve)
{
    curve.Reset(kMinMaxStateCurve, 1.0f);
    Keyframe keys[2] = {Keyframe(0.0f, -1.0f), Keyframe(1.0f, 1.0f)};
    for (Keyframe& key : keys)
        key.inSlope = key.outSlope = 2.0f;
    curve.GetMaxCurve().curve.Assign(keys, keys + 2);
    // The rebuild comes after the keys are assigned, so that it sees the new ones.
    curve.RebuildOptimized();
}

// The strength, scroll and remap curves go through this symmetric form; the three amounts use the
// plain one.
template <class TransferFunction>
void TransferNoiseCurve(MinMaxCurve& curve, TransferFunction& transfer, const char* name)
{
    TransferMinMaxCurveSymmetric(curve, transfer, name);
}
} // namespace

NoiseModule::NoiseModule(MemLabelId label)
    : strength(label), strengthY(label), strengthZ(label), scrollSpeed(label), remap(label), remapY(label),
      remapZ(label), positionAmount(label), rotationAmount(label), sizeAmount(label)
{
    // Inside the constructor this virtual call runs NoiseModule's own version. It does not touch
    // scrollOffset, which starts from its member initializer.
    SetDefaults();
}

void NoiseModule::SetDefaults()
{
    enabled = false;
    strength.Reset(kMinMaxStateScalar, 1.0f);
    strengthY.Reset(kMinMaxStateScalar, 1.0f);
    strengthZ.Reset(kMinMaxStateScalar, 1.0f);
    frequency = 0.5f;
    separateAxes = false;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    scrollSpeed.Reset(kMinMaxStateScalar, 0.0f);
    ResetRemap(remap);
    ResetRemap(remapY);
    ResetRemap(remapZ);
    remapEnabled = false;
    // Of the three amounts only the position acts by default: the zero scalars make the kernels
    // skip rotation and size.
    positionAmount.Reset(kMinMaxStateScalar, 1.0f);
    rotationAmount.Reset(kMinMaxStateScalar, 0.0f);
    sizeAmount.Reset(kMinMaxStateScalar, 0.0f);
}

template <class TransferFunction>
void NoiseModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferNoiseCurve(strength, transfer, "strength");
    TransferNoiseCurve(strengthY, transfer, "strengthY");
    TransferNoiseCurve(strengthZ, transfer, "strengthZ");
    TransferBool(separateAxes, transfer, "separateAxes");
    transfer.Align();
    TransferFloatPositiveLimited(frequency, transfer, "frequency");
    TransferBool(damping, transfer, "damping");
    transfer.Align();
    TransferInt1To4(octaves, transfer, "octaves");
    TransferFloat01(octaveMultiplier, transfer, "octaveMultiplier");
    transfer.Transfer(octaveScale, "octaveScale");
    // The limit follows the transfer, so a loaded 8 becomes 4 and a loaded 0 becomes 1.
    octaveScale = particle_clamp::Within(octaveScale, 1.0f, 4.0f);
    transfer.Transfer(quality, "quality");
    // A loaded -1 becomes 0 and a loaded 7 becomes 2, which keeps it among the values
    // ScheduleNoiseJobs handles.
    quality = quality < 0 ? 0 : (quality > 2 ? 2 : quality);
    TransferNoiseCurve(scrollSpeed, transfer, "scrollSpeed");
    TransferNoiseCurve(remap, transfer, "remap");
    TransferNoiseCurve(remapY, transfer, "remapY");
    TransferNoiseCurve(remapZ, transfer, "remapZ");
    TransferBool(remapEnabled, transfer, "remapEnabled");
    transfer.Align();
    TransferMinMaxCurve(positionAmount, transfer, "positionAmount");
    TransferMinMaxCurve(rotationAmount, transfer, "rotationAmount");
    TransferMinMaxCurve(sizeAmount, transfer, "sizeAmount");
}

PARTICLE_INSTANTIATE_TRANSFER(NoiseModule)

void NoiseModule::Update(const ParticleSystemReadOnlyState& settings, ParticleBuffer& buffer, size_t first,
                         size_t end, const float dt[4], bool advance, float timeInCycle)
{
    // Catch-up calls leave advance unset, so new particles do not scroll the field a second time.
    // dt[0] serves as the whole system's step: a speed of 2 over 0.02 seconds adds 0.04. This must
    // precede the jobs, which read the new offset.
    if (advance)
    {
        // A random value of 1: the upper constant, or the upper curve.
        const float t = settings.lengthInSec > 0.0f ? timeInCycle / settings.lengthInSec : 0.0f;
        scrollOffset += dt[0] * scrollSpeed.Evaluate(t, 1.0f);
    }
    // By this point the scroll has already advanced, so a bad quality stops the particles' noise
    // but not the field's motion.
    if (quality < 0 || quality > 2)
    {
        TEVRA_LOG_ERROR("Unexpected number of dimensions passed to particle noise");
        return;
    }
    ScheduleNoiseJobs(*this, buffer, settings, first, end, dt);
}

void NoiseSizeKernel(const NoiseModule& module, ParticleBuffer& buffer, bool sizeWritten, size_t first, size_t end)
{
    // With nothing to apply, size keeps what it held, even where the start size would have been
    // the base.
    if (module.sizeAmount.scalar == 0.0f || !buffer.hasNoiseSample || !buffer.hasSize)
        return;
    end = std::min(end, buffer.GetParticleCount());
    // A uniform size uses the size and the noise sample of axis 0 alone.
    const int axes = buffer.has3DSize ? 3 : 1;
    const __m128 zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float amount[kParticleChunk];
        chunk.Evaluate(module.sizeAmount, kNoiseSizeKey, amount);
        for (int axis = 0; axis < axes; ++axis)
        {
            // With sizeWritten, base and out are the same array; each group is copied to b before
            // it is written back. A repeated call in that mode would scale the sizes again.
            const float* base = (sizeWritten ? buffer.size[axis].data() : buffer.startSize[axis].data()) + chunk.first;
            float* out = buffer.size[axis].data() + chunk.first;
            const float* sample = buffer.noiseSample[axis].data() + chunk.first;
            for (size_t i = 0; i < chunk.count; i += 4)
            {
                // The live lanes only: the particles past the range are not this call's.
                const size_t lanes = std::min<size_t>(4, chunk.count - i);
                alignas(16) float b[4] = {}, s[4] = {}, r[4];
                std::copy(base + i, base + i + lanes, b);
                std::copy(sample + i, sample + i + lanes, s);
                // base * max(0.5 a sample + 1, 0): a factor that never turns a size negative.
                const __m128 factor =
                    _mm_add_ps(_mm_mul_ps(_mm_mul_ps(half, _mm_load_ps(amount + i)), _mm_load_ps(s)), one);
                // With amount 1, a sample of -0.5 gives the factor 0.75, while a sample of -3
                // gives -0.5, which becomes 0.
                _mm_store_ps(r, _mm_mul_ps(_mm_load_ps(b), _mm_max_ps(zero, factor)));
                std::copy(r, r + lanes, out + i);
            }
        }
    });
}

#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include <algorithm>
#include "Modules/ParticleSystem/Modules/NoiseJobs.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kNoiseSizeKey = 0x38683AAFu;

// The remap curves' default: the straight line from (0, -1) to (1, 1).
void ResetRemap(MinMaxCurve& curve)
{
    curve.Reset(kMinMaxStateCurve, 1.0f);
    Keyframe keys[2] = {Keyframe(0.0f, -1.0f), Keyframe(1.0f, 1.0f)};
    for (Keyframe& key : keys)
        key.inSlope = key.outSlope = 2.0f;
    curve.GetMaxCurve().curve.Assign(keys, keys + 2);
    curve.RebuildOptimized();
}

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
    octaveScale = particle_clamp::Within(octaveScale, 1.0f, 4.0f);
    transfer.Transfer(quality, "quality");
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
    if (advance)
    {
        // A random value of 1: the upper constant, or the upper curve.
        const float t = settings.lengthInSec > 0.0f ? timeInCycle / settings.lengthInSec : 0.0f;
        scrollOffset += dt[0] * scrollSpeed.Evaluate(t, 1.0f);
    }
    if (quality < 0 || quality > 2)
    {
        TEVRA_LOG_ERROR("Unexpected number of dimensions passed to particle noise");
        return;
    }
    ScheduleNoiseJobs(*this, buffer, settings, first, end, dt);
}

void NoiseSizeKernel(const NoiseModule& module, ParticleBuffer& buffer, bool sizeWritten, size_t first, size_t end)
{
    if (module.sizeAmount.scalar == 0.0f || !buffer.hasNoiseSample || !buffer.hasSize)
        return;
    end = std::min(end, buffer.GetParticleCount());
    const int axes = buffer.has3DSize ? 3 : 1;
    for (int axis = 0; axis < axes; ++axis)
    {
        const float* base = sizeWritten ? buffer.size[axis].data() : buffer.startSize[axis].data();
        float* out = buffer.size[axis].data();
        const float* sample = buffer.noiseSample[axis].data();
        for (size_t i = first; i < end; ++i)
        {
            const float a = module.sizeAmount.Evaluate(buffer.agePercent[i] * 0.01f,
                                                       ParticleRandom01(buffer.randomSeed[i] + kNoiseSizeKey));
            out[i] = base[i] * std::max(0.5f * a * sample[i] + 1.0f, 0.0f);
        }
    }
}

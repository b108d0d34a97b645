/*
 * Multiplies particle sizes by curves sampled at each particle's speed, after that speed is mapped
 * through a range and clamped to 0..1. The buffer kernel works chunk by chunk and lends the
 * chunk's age slots to the speed time, so the shared curve evaluation can run on it. The
 * single-particle kernel does the same for one particle through ParticleSpeedTime. Both floor the
 * curve value at 0, so a negative curve gives size 0 rather than a flipped one.
 */
#include "Modules/ParticleSystem/Modules/SizeBySpeedModule.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"

SizeBySpeedModule::SizeBySpeedModule(MemLabelId label) : curve(label), y(label), z(label)
{
    SetDefaults();
}

void SizeBySpeedModule::SetDefaults()
{
    enabled = false;
    range = Vector2f(0.0f, 1.0f);
    separateAxes = false;
    curve.Reset(kMinMaxStateCurve, 1.0f);
    y.Reset(kMinMaxStateCurve, 1.0f);
    z.Reset(kMinMaxStateCurve, 1.0f);
}

template <class TransferFunction>
void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurve(curve, transfer, "curve");
    TransferMinMaxCurve(y, transfer, "y");
    TransferMinMaxCurve(z, transfer, "z");
    transfer.Transfer(range, "range", 0x200000);
    // Clamped after the transfer so that a negative bound in loaded data is raised to 0.
    range.x = particle_clamp::AtLeast(range.x, 0.0f);
    range.y = particle_clamp::AtLeast(range.y, 0.0f);
    TransferBool(separateAxes, transfer, "separateAxes");
    transfer.Align();
}

PARTICLE_INSTANTIATE_TRANSFER(SizeBySpeedModule)

float ParticleSpeedTime(float speed, float rangeMin, float rangeMax)
{
    const ParticleScaleOffset map = RangeToScaleOffset(rangeMin, rangeMax);
    return std::clamp(speed * map.scale + map.offset, 0.0f, 1.0f);
}

void SizeBySpeedKernel(const SizeBySpeedModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                       bool sizeWritten)
{
    if (!buffer.hasSize)
        return;
    // Without 3D size only row 0 is scaled, so y and z go unread even when separateAxes is set.
    const int rows = buffer.has3DSize ? 3 : 1;
    const MinMaxCurve* curves[3] = {&module.curve, &module.y, &module.z};
    const ParticleScaleOffset map = RangeToScaleOffset(module.range.x, module.range.y);
    ForEachParticleChunk(buffer, first, end, [&](ParticleChunk& chunk) {
        // The curves take the speed time where the lifetime kernels take the age.
        for (size_t i = 0; i < chunk.count; ++i)
            chunk.age[i] =
                std::clamp(ParticleSpeed(buffer, chunk.first + i) * map.scale + map.offset, 0.0f, 1.0f) * 100.0f;
        // Declared outside the axis loop because, with separateAxes off, rows 1 and 2 reuse the
        // values row 0 evaluated.
        alignas(16) float v[kParticleChunk];
        for (int k = 0; k < rows; ++k)
        {
            if (k == 0 || module.separateAxes)
                chunk.Evaluate(module.separateAxes ? *curves[k] : module.curve, kParticleKeySizeBySpeed, v);
            float* size = buffer.size[k].data() + chunk.first;
            // The first size writer must start from startSize; a later one multiplies what is
            // already there. With startSize 2, size 3 and factor 0.5, the result is 1 when
            // sizeWritten is false and 1.5 when true.
            const float* input = (sizeWritten ? buffer.size[k] : buffer.startSize[k]).data() + chunk.first;
            for (size_t i = 0; i < chunk.count; ++i)
                size[i] = input[i] * std::max(v[i], 0.0f);
        }
    });
}

void SizeBySpeedParticleKernel(const SizeBySpeedModule& module, const ParticleSystemParticle& particle, Vector3f& size)
{
    // Scales size in place, so the caller must fill it first.
    const Vector3f v = particle.velocity + particle.animatedVelocity;
    const float t = ParticleSpeedTime(std::sqrt(Dot(v, v)), module.range.x, module.range.y);
    const MinMaxCurve* curves[3] = {&module.curve, &module.y, &module.z};
    for (int k = 0; k < 3; ++k)
    {
        const MinMaxCurve& c = module.separateAxes ? *curves[k] : module.curve;
        (&size.x)[k] *= std::max(EvaluateCurveParticle(c, t, particle.randomSeed, kParticleKeySizeBySpeed), 0.0f);
    }
}

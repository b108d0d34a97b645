/*
 * Turns particles according to how fast they move. Transfer reads or writes the curves and the
 * speed range, and RotationBySpeedKernel maps each particle's speed through that range and hands
 * the result to the curves in the place where they normally find the age. The kernel adds to
 * rotationalSpeed instead of setting it, so it must run once per pass, after the speeds it reads
 * are settled.
 */
#include "Modules/ParticleSystem/Modules/RotationBySpeedModule.h"
#include <algorithm>
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"

RotationBySpeedModule::RotationBySpeedModule(MemLabelId label) : x(label), y(label), curve(label)
{
    SetDefaults();
}

void RotationBySpeedModule::SetDefaults()
{
    enabled = false;
    range = Vector2f(0.0f, 1.0f);
    separateAxes = false;
    x.Reset(kMinMaxStateScalar, 0.0f);
    y.Reset(kMinMaxStateScalar, 0.0f);
    curve.Reset(kMinMaxStateScalar, 0.7853982f);
}

template <class TransferFunction>
void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurve(x, transfer, "x");
    TransferMinMaxCurve(y, transfer, "y");
    TransferMinMaxCurve(curve, transfer, "curve");
    TransferBool(separateAxes, transfer, "separateAxes");
    transfer.Align();
    transfer.Transfer(range, "range", 0x200000);
    // A speed is a length and cannot be negative, so a bound of -2 becomes 0 here.
    range.x = particle_clamp::AtLeast(range.x, 0.0f);
    range.y = particle_clamp::AtLeast(range.y, 0.0f);
}

PARTICLE_INSTANTIATE_TRANSFER(RotationBySpeedModule)

void RotationBySpeedKernel(const RotationBySpeedModule& module, ParticleBuffer& buffer, float threshold, size_t first,
                           size_t end)
{
    if (!buffer.hasRotationalSpeed)
        return;
    const bool all = module.separateAxes && buffer.has3DRotation;
    const MinMaxCurve* curves[3] = {&module.x, &module.y, &module.curve};
    const ParticleScaleOffset map = RangeToScaleOffset(module.range.x, module.range.y);
    ForEachParticleChunk(buffer, first, end, [&](ParticleChunk& chunk) {
        // Overwriting the ages makes Evaluate look the curves up by speed. With scale 1 and offset
        // 0, a speed of 0.25 becomes 25 and a speed of 3 is held at 100. Lanes past count keep
        // their padding and are never added.
        for (size_t i = 0; i < chunk.count; ++i)
            chunk.age[i] =
                std::clamp(ParticleSpeed(buffer, chunk.first + i) * map.scale + map.offset, 0.0f, 1.0f) * 100.0f;
        alignas(16) float v[kParticleChunk];
        // Starting at 2 evaluates only the z curve.
        for (int axis = all ? 0 : 2; axis < 3; ++axis)
        {
            chunk.Evaluate(*curves[axis], kParticleKeyRotationBySpeed, v);
            float* speed = buffer.rotationalSpeed[axis].data() + chunk.first;
            for (size_t i = 0; i < chunk.count; ++i)
                speed[i] += v[i] * ParticleRotationSign(chunk.seed[i], threshold);
        }
    });
}

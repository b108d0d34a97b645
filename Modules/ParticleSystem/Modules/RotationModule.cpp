/*
 * Turns particles by curves over their age, in two ways that must not both be applied for the same
 * time span. RotationKernel adds the curve's value to rotationalSpeed for a range of particles,
 * while RotationIntegralKernel adds the curve's integral straight to rotation for the whole
 * buffer. Both take the direction from ParticleRotationSign, which depends only on seed and
 * threshold, so a particle keeps its direction from call to call.
 */
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"

namespace
{
// In degrees this is 45 a second, so a full turn takes eight seconds.
constexpr float kQuarterTurnPerSecond = 0.7853982f; // pi / 4
}

RotationModule::RotationModule(MemLabelId label) : x(label), y(label), curve(label)
{
    SetDefaults();
}

void RotationModule::SetDefaults()
{
    enabled = false;
    separateAxes = false;
    x.Reset(kMinMaxStateScalar, 0.0f);
    y.Reset(kMinMaxStateScalar, 0.0f);
    curve.Reset(kMinMaxStateScalar, kQuarterTurnPerSecond);
}

template <class TransferFunction>
void RotationModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurve(x, transfer, "x");
    TransferMinMaxCurve(y, transfer, "y");
    TransferMinMaxCurve(curve, transfer, "curve");
    TransferBool(separateAxes, transfer, "separateAxes");
    transfer.Align();
}

PARTICLE_INSTANTIATE_TRANSFER(RotationModule)

float ParticleRotationSign(uint32_t seed, float threshold)
{
    // With a threshold of 0.25, a draw of 0.25 gives -1 and a draw of 0.3 gives +1.
    return ParticleRandom01(seed + kParticleKeyRotationDirection) > threshold ? 1.0f : -1.0f;
}

void RotationKernel(const RotationModule& module, ParticleBuffer& buffer, float threshold, size_t first, size_t end)
{
    if (!buffer.hasRotationalSpeed)
        return;
    const bool all = module.separateAxes && buffer.has3DRotation;
    const MinMaxCurve* curves[3] = {&module.x, &module.y, &module.curve};
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float v[kParticleChunk];
        for (int axis = all ? 0 : 2; axis < 3; ++axis)
        {
            // The key is the same for each axis, so a particle's x, y and z curves share one
            // random value.
            chunk.Evaluate(*curves[axis], kParticleKeyRotation, v);
            float* speed = buffer.rotationalSpeed[axis].data() + chunk.first;
            for (size_t i = 0; i < chunk.count; ++i)
                speed[i] += v[i] * ParticleRotationSign(chunk.seed[i], threshold);
        }
    });
}

void RotationIntegralKernel(const RotationModule& module, ParticleBuffer& buffer, float threshold)
{
    const bool all = module.separateAxes && buffer.has3DRotation;
    const MinMaxCurve* curves[3] = {&module.x, &module.y, &module.curve};
    ForEachParticleChunk(buffer, 0, buffer.GetParticleCount(), [&](const ParticleChunk& chunk) {
        alignas(16) float integral[kParticleChunk];
        for (int axis = all ? 0 : 2; axis < 3; ++axis)
        {
            if (!IntegrateCurveKernel(*curves[axis], chunk.Inputs(), 0, chunk.padded, kParticleKeyRotation, false,
                                      integral))
                continue;
            float* rotation = buffer.rotation[axis].data() + chunk.first;
            // Dividing by the inverse lifetime turns an integral over normalised age into one over
            // seconds. A constant 0.7853982 at half of a four second life integrates to 0.3927,
            // and 0.3927 / 0.25 gives 1.5708, a quarter turn after two seconds.
            for (size_t i = 0; i < chunk.count; ++i)
                rotation[i] += integral[i] / chunk.invLifetime[i] * ParticleRotationSign(chunk.seed[i], threshold);
        }
    });
}

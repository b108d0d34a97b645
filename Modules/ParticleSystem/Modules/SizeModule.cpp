/*
 * Scales particle sizes by a curve of normalised age, in two forms with one formula: a chunked
 * pass over a buffer range and a version for a single particle. The buffer pass starts from the
 * start sizes each time, so running it again does not compound. The single-particle version
 * multiplies the vector it is given, which must already hold the start size.
 */
#include "Modules/ParticleSystem/Modules/SizeModule.h"
#include <algorithm>
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"

SizeModule::SizeModule(MemLabelId label) : curve(label), y(label), z(label)
{
    SetDefaults();
}

void SizeModule::SetDefaults()
{
    enabled = false;
    separateAxes = false;
    // The curve mode's default ramp: from nothing at birth to the start size at the end.
    curve.Reset(kMinMaxStateCurve, 1.0f);
    y.Reset(kMinMaxStateCurve, 1.0f);
    z.Reset(kMinMaxStateCurve, 1.0f);
}

template <class TransferFunction>
void SizeModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurve(curve, transfer, "curve");
    TransferMinMaxCurve(y, transfer, "y");
    TransferMinMaxCurve(z, transfer, "z");
    TransferBool(separateAxes, transfer, "separateAxes");
    transfer.Align();
}

PARTICLE_INSTANTIATE_TRANSFER(SizeModule)

void SizeKernel(const SizeModule& module, ParticleBuffer& buffer, size_t first, size_t end)
{
    // Without size arrays there is nothing to write, and the start sizes stay in force.
    if (!buffer.hasSize)
        return;
    // With one row the x curve alone decides the size, even when separateAxes is set.
    const int rows = buffer.has3DSize ? 3 : 1;
    const MinMaxCurve* curves[3] = {&module.curve, &module.y, &module.z};
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        // Declared outside the axis loop because axes 1 and 2 reuse these factors when the curve
        // is shared.
        alignas(16) float v[kParticleChunk];
        for (int k = 0; k < rows; ++k)
        {
            // One shared curve is drawn with the same key for every axis: evaluated once.
            if (k == 0 || module.separateAxes)
                chunk.Evaluate(module.separateAxes ? *curves[k] : module.curve, kParticleKeySize, v);
            float* size = buffer.size[k].data() + chunk.first;
            const float* start = buffer.startSize[k].data() + chunk.first;
            // A start size of 2 with a factor of 1.5 gives 3; a factor of -0.5 gives 0, not a
            // negative size.
            for (size_t i = 0; i < chunk.count; ++i)
                size[i] = start[i] * std::max(v[i], 0.0f);
        }
    });
}

void SizeParticleKernel(const SizeModule& module, const ParticleSystemParticle& particle, Vector3f& size)
{
    const float t = ParticleNormalizedTime(particle.startLifetime, particle.lifetime);
    const MinMaxCurve* curves[3] = {&module.curve, &module.y, &module.z};
    for (int k = 0; k < 3; ++k)
    {
        // The key and seed do not depend on k, so a shared curve gives the same factor on all
        // three axes.
        const MinMaxCurve& c = module.separateAxes ? *curves[k] : module.curve;
        (&size.x)[k] *= std::max(EvaluateCurveParticle(c, t, particle.randomSeed, kParticleKeySize), 0.0f);
    }
}

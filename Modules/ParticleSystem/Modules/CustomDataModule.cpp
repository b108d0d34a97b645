/*
 * Fills the per-particle custom data streams and stores their settings. CustomDataKernel goes
 * through the streams, skips those the buffer does not carry, and either evaluates the vector
 * curves chunk by chunk over the given range or hands the stream to CustomDataColorKernel, which
 * covers the whole buffer. Results overwrite the stream's floats; nothing is accumulated. Random
 * keys differ per stream, and per component for vectors, so that their random values do not move
 * together.
 */
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"
#include <cstdio>
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"

CustomDataModule::CustomDataModule(MemLabelId label)
    : vector{{MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label)},
             {MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label)}},
      color{MinMaxGradient(label), MinMaxGradient(label)}
{
    for (int s = 0; s < kStreamCount; ++s)
    {
        for (MinMaxCurve& c : vector[s])
            c.Reset(kMinMaxStateScalar, 1.0f);
        color[s].Reset(kMinMaxGradientColor);
    }
    // Has the final say on the starting state: both streams disabled and the curves at 0,
    // replacing the 1 given above.
    SetDefaults();
}

void CustomDataModule::SetDefaults()
{
    enabled = false;
    for (int s = 0; s < kStreamCount; ++s)
    {
        mode[s] = kCustomDataDisabled;
        vectorComponentCount[s] = 4;
        color[s].Reset(kMinMaxGradientColor);
        for (MinMaxCurve& c : vector[s])
            c.Reset(kMinMaxStateScalar, 0.0f);
    }
}

template <class TransferFunction>
void CustomDataModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    // The longest name built here, "vectorComponentCount1", takes 22 bytes with its terminator.
    // The names identify the stored fields, so changing a format string changes the stored layout.
    char name[32];
    for (int s = 0; s < kStreamCount; ++s)
    {
        std::snprintf(name, sizeof(name), "mode%d", s);
        transfer.Transfer(mode[s], name);
        // Holds a stored mode to the three known values: -3 becomes 0 (disabled) and 7 becomes 2
        // (colour).
        mode[s] = mode[s] <= 0 ? 0 : (mode[s] >= 2 ? 2 : mode[s]);
        std::snprintf(name, sizeof(name), "vectorComponentCount%d", s);
        TransferInt1To4(vectorComponentCount[s], transfer, name);
        std::snprintf(name, sizeof(name), "color%d", s);
        transfer.Transfer(color[s], name);
        // The four curves are transferred whatever the component count, so curves beyond the count
        // keep their settings.
        for (int c = 0; c < kComponentCount; ++c)
        {
            std::snprintf(name, sizeof(name), "vector%d_%d", s, c);
            TransferMinMaxCurve(vector[s][c], transfer, name);
        }
    }
}

PARTICLE_INSTANTIATE_TRANSFER(CustomDataModule)

void CustomDataKernel(const CustomDataModule& module, ParticleBuffer& buffer, size_t first, size_t end)
{
    for (int s = 0; s < CustomDataModule::kStreamCount; ++s)
    {
        // A stream can be set up in the module and still be absent from the buffer; its arrays
        // must not be written then.
        if (!buffer.hasCustomData[s])
            continue;
        if (module.mode[s] == kCustomDataColor)
        {
            CustomDataColorKernel(module.color[s], buffer, s, kParticleKeyCustomDataColor - static_cast<uint32_t>(s));
            continue;
        }
        if (module.mode[s] != kCustomDataVector)
            continue;
        // The count is limited again here because it bounds the index into the curves and the
        // stream's arrays, and the field is public. Components past the count keep their former
        // values.
        const int components = module.vectorComponentCount[s] < 1 ? 1 : (module.vectorComponentCount[s] > 4 ? 4 : module.vectorComponentCount[s]);
        ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
            alignas(16) float v[kParticleChunk];
            for (int c = 0; c < components; ++c)
            {
                // Each curve has its own key: stream 1, component 2 adds 4 + 2 = 6. The offsets
                // run from 0 to 7 without overlap.
                chunk.Evaluate(module.vector[s][c], kParticleKeyCustomDataVector + 4u * uint32_t(s) + uint32_t(c), v);
                float* out = buffer.customData[s][c].data() + chunk.first;
                for (size_t i = 0; i < chunk.count; ++i)
                    out[i] = v[i];
            }
        });
    }
}

void CustomDataColorKernel(const MinMaxGradient& color, ParticleBuffer& buffer, int stream, uint32_t keyOffset)
{
    // Stands in for a gradient that is not there, so the references below can be bound in modes
    // that have none. Built once, on the first call.
    static const Gradient kDefault;
    const Gradient& max = color.FindMaxGradient() != nullptr ? *color.FindMaxGradient() : kDefault;
    const Gradient& min = color.FindMinGradient() != nullptr ? *color.FindMinGradient() : kDefault;
    const MinMaxGradientMode mode = color.GetMode();
    const size_t count = buffer.GetParticleCount();
    for (size_t group = 0; group < count; group += 4)
    {
        const size_t lanes = count - group < 4 ? count - group : 4;
        // Zeroed because Evaluate4 works on four lanes even when the last group has fewer
        // particles. With 6 particles the second group fills two lanes, and only those two are
        // written back.
        float t[4] = {}, r[4] = {};
        for (size_t k = 0; k < lanes; ++k)
        {
            t[k] = ParticleNormalizedTime(buffer.agePercent[group + k]);
            r[k] = ParticleRandom01(buffer.randomSeed[group + k] + keyOffset);
        }
        ColorRGBAf out[4], lo[4];
        switch (mode)
        {
        case kMinMaxGradientColor:
            for (ColorRGBAf& c : out)
                c = color.maxColor;
            break;
        case kMinMaxGradientGradient:
            max.Evaluate4(t, out);
            break;
        case kMinMaxGradientTwoColors:
            // Straight interpolation per channel: minimum 0.2, maximum 0.6 and r = 0.5 give 0.4.
            for (size_t k = 0; k < 4; ++k)
                out[k] = ColorRGBAf(color.minColor.r + r[k] * (color.maxColor.r - color.minColor.r),
                                    color.minColor.g + r[k] * (color.maxColor.g - color.minColor.g),
                                    color.minColor.b + r[k] * (color.maxColor.b - color.minColor.b),
                                    color.minColor.a + r[k] * (color.maxColor.a - color.minColor.a));
            break;
        case kMinMaxGradientTwoGradients:
            min.Evaluate4(t, lo);
            max.Evaluate4(t, out);
            // out starts as the maximum gradient's colour and is replaced in place; the four
            // channels are computed before the assignment, so each still reads the old value.
            for (size_t k = 0; k < 4; ++k)
                out[k] = ColorRGBAf(lo[k].r + r[k] * (out[k].r - lo[k].r), lo[k].g + r[k] * (out[k].g - lo[k].g),
                                    lo[k].b + r[k] * (out[k].b - lo[k].b), lo[k].a + r[k] * (out[k].a - lo[k].a));
            break;
        default:
            // The random value takes the place of time, so the colour is a point of the gradient
            // picked per particle and does not change with age.
            max.Evaluate4(r, out);
            break;
        }
        for (size_t k = 0; k < lanes; ++k)
        {
            buffer.customData[stream][0][group + k] = out[k].r;
            buffer.customData[stream][1][group + k] = out[k].g;
            buffer.customData[stream][2][group + k] = out[k].b;
            buffer.customData[stream][3][group + k] = out[k].a;
        }
    }
}

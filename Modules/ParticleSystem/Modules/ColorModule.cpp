/*
 * Multiplies particle colours by a tint looked up at the particle's normalised age. Update settles
 * the gradient mode once, bakes lookup tables where the mode uses gradients over time, and passes
 * a matching lambda to ColorTintLoop, which supplies the time and random value. UpdateSingle gives
 * one particle its tint straight from the unbaked gradient. Neither keeps any state between calls,
 * and both build on the colour already present.
 */
#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include <algorithm>
#include "Modules/ParticleSystem/Modules/ParticleColorKernels.h"
#include "Modules/ParticleSystem/Modules/ParticleCurveKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"

ColorModule::ColorModule(MemLabelId label) : gradient(label)
{
    SetDefaults();
}

void ColorModule::SetDefaults()
{
    enabled = false;
    gradient.Reset(kMinMaxGradientGradient);
}

template <class TransferFunction>
void ColorModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
}

PARTICLE_INSTANTIATE_TRANSFER(ColorModule)

namespace
{
// The kernel loops: tint(i, t, r) gives the colour that multiplies particle i's, four particles
// per group; the mode and the gradients' lookups are settled before the loop.
template <class Tint>
void ColorTintLoop(const ParticleBuffer& buffer, ColorRGBA32* colors, Tint tint)
{
    const size_t count = buffer.GetParticleCount();
    for (size_t group = 0; group < count; group += 4)
    {
        // The last group may be short: 6 particles make groups of 4 and 2, so no seed or age past
        // the count is read.
        const size_t lanes = std::min<size_t>(4, count - group);
        for (size_t k = 0; k < lanes; ++k)
        {
            const size_t i = group + k;
            const float t = ParticleNormalizedTime(buffer.agePercent[i]);
            // Derived from the particle's seed and a fixed key, so the pick stays the same from
            // update to update while the seed does, and the tint does not flicker.
            const float r = ParticleRandom01(buffer.randomSeed[i] + kParticleKeyColor);
            colors[i] = MultiplyColor32(colors[i], tint(t, r));
        }
    }
}
} // namespace

void ColorModule::Update(const ParticleBuffer& buffer, ColorRGBA32* colors) const
{
    OptimizedGradient baked[2];
    const MinMaxGradientMode mode = gradient.GetMode();
    const bool usesGradients = mode == kMinMaxGradientGradient || mode == kMinMaxGradientTwoGradients;
    // The tables stay unbuilt in the other modes, whose path at the end of the method does not
    // read them.
    if (usesGradients)
        gradient.BuildOptimizedGradients(baked);
    const Gradient* max = gradient.FindMaxGradient();
    const Gradient* min = gradient.FindMinGradient();
    const bool maxFixed = max != nullptr && max->GetMode() != kGradientModeBlend;
    const bool minFixed = min != nullptr && min->GetMode() != kGradientModeBlend;
    if (mode == kMinMaxGradientGradient && max != nullptr)
    {
        const OptimizedGradient& g = baked[0];
        // A gradient that does not blend between its keys needs the fixed lookup. Testing this
        // here keeps the choice out of the particle loop.
        if (maxFixed)
            return ColorTintLoop(buffer, colors, [&g](float t, float) { return LookupGradientFixed(g, t); });
        return ColorTintLoop(buffer, colors, [&g](float t, float) { return LookupGradientBlend(g, t); });
    }
    if (mode == kMinMaxGradientTwoGradients && max != nullptr && min != nullptr)
    {
        const OptimizedGradient& hi = baked[0];
        const OptimizedGradient& lo = baked[1];
        // The flags are captured by value and the tables by reference. Both gradients are read at
        // the same age, then mixed by the particle's own weight, so r = 0.25 gives 63 of 255.
        return ColorTintLoop(buffer, colors, [&, minFixed, maxFixed](float t, float r) {
            return BlendColor32(LookupGradient(lo, minFixed, t), LookupGradient(hi, maxFixed, t),
                                static_cast<uint32_t>(255.0f * r));
        });
    }
    // A colour, two colours or a random point of the unbaked gradient.
    ColorTintLoop(buffer, colors, [this](float t, float r) { return gradient.Evaluate(t, r); });
}

void ColorModule::UpdateSingle(const ParticleSystemParticle& particle, ColorRGBA32& color) const
{
    const float t = ParticleNormalizedTime(particle.startLifetime, particle.lifetime);
    // Must use the key that ColorTintLoop uses, or a particle's single colour would differ from
    // its colour in the buffer.
    const float r = ParticleRandom01(particle.randomSeed + kParticleKeyColor);
    color = MultiplyColor32Single(color, gradient.Evaluate(t, r));
}

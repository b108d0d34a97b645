/*
 * Multiplies particle colours by a tint looked up at a time derived from speed. Update handles a
 * whole buffer: it turns the speed range into a scale and an offset, picks a tint function for the
 * gradient mode and hands it to SpeedTintLoop, which works out the time and random value of each
 * particle. EvaluateParticle does the same for one particle without building lookup tables. Both
 * multiply into the colour they are given, so a second call on the same colours tints them again.
 */
#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/Modules/ParticleColorKernels.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"

ColorBySpeedModule::ColorBySpeedModule(MemLabelId label) : gradient(label)
{
    gradient.Reset(kMinMaxGradientColor);
    // Runs last, so a new module ends up disabled and in gradient mode, not in the colour mode set
    // just above.
    SetDefaults();
}

void ColorBySpeedModule::SetDefaults()
{
    enabled = false;
    range = Vector2f(0.0f, 1.0f);
    gradient.Reset(kMinMaxGradientGradient);
}

template <class TransferFunction>
void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
    transfer.Transfer(range, "range", 0x200000);
    // Clamped after the transfer, so a stored range of (-1, 3) becomes (0, 3).
    range.x = particle_clamp::AtLeast(range.x, 0.0f);
    range.y = particle_clamp::AtLeast(range.y, 0.0f);
}

PARTICLE_INSTANTIATE_TRANSFER(ColorBySpeedModule)

namespace
{
template <class Tint>
void SpeedTintLoop(const ParticleBuffer& buffer, ColorRGBA32* colors, ParticleScaleOffset map, Tint tint)
{
    const size_t count = buffer.GetParticleCount();
    for (size_t group = 0; group < count; group += 4)
    {
        const size_t lanes = std::min<size_t>(4, count - group);
        for (size_t k = 0; k < lanes; ++k)
        {
            const size_t i = group + k;
            // A range of 2 to 6 needs scale 0.25 and offset -0.5: speed 5 gives time 0.75, while
            // speed 10 would give 2 and is held at 1.
            const float t = std::clamp(map.offset + ParticleSpeed(buffer, i) * map.scale, 0.0f, 1.0f);
            const float r = ParticleRandom01(buffer.randomSeed[i] + kParticleKeyColorBySpeed);
            colors[i] = MultiplyColor32(colors[i], tint(t, r));
        }
    }
}
} // namespace

void ColorBySpeedModule::Update(const ParticleBuffer& buffer, ColorRGBA32* colors) const
{
    const ParticleScaleOffset map = RangeToScaleOffset(range.x, range.y);
    OptimizedGradient tables[2];
    // Slot 0 is read as the maximum gradient and slot 1 as the minimum. The lambdas below refer to
    // this local array, which holds because the loop finishes before Update returns.
    gradient.BuildOptimizedGradients(tables);
    const MinMaxGradientMode mode = gradient.GetMode();
    const Gradient* max = gradient.FindMaxGradient();
    const Gradient* min = gradient.FindMinGradient();
    const bool maxFixed = max != nullptr && max->GetMode() != kGradientModeBlend;
    const bool minFixed = min != nullptr && min->GetMode() != kGradientModeBlend;
    if (mode == kMinMaxGradientGradient && max != nullptr)
    {
        const OptimizedGradient& g = tables[0];
        if (maxFixed)
            return SpeedTintLoop(buffer, colors, map, [&g](float t, float) { return LookupGradientFixed(g, t); });
        return SpeedTintLoop(buffer, colors, map, [&g](float t, float) { return LookupGradientBlend(g, t); });
    }
    if (mode == kMinMaxGradientTwoGradients && max != nullptr && min != nullptr)
    {
        const OptimizedGradient& hi = tables[0];
        const OptimizedGradient& lo = tables[1];
        return SpeedTintLoop(buffer, colors, map, [&, minFixed, maxFixed](float t, float r) {
            // The random value becomes an integer blend weight, cut off and not rounded: 0.5 gives
            // 127.
            return BlendColor32(LookupGradient(lo, minFixed, t), LookupGradient(hi, maxFixed, t),
                                static_cast<uint32_t>(r * 255.0f));
        });
    }
    // Modes that ignore the speed: the colour, two colours, a random point of the gradient.
    SpeedTintLoop(buffer, colors, map, [this](float, float r) { return gradient.Evaluate(0.0f, r); });
}

void ColorBySpeedModule::EvaluateParticle(const ParticleSystemParticle& particle, ColorRGBA32& color) const
{
    const ParticleScaleOffset map = RangeToScaleOffset(range.x, range.y);
    const Vector3f v = particle.velocity + particle.animatedVelocity;
    const float speed = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
    const float t = std::clamp(map.offset + speed * map.scale, 0.0f, 1.0f);
    // Same seed and key as in SpeedTintLoop, so a particle gets the same random pick on either
    // path.
    const float r = ParticleRandom01(particle.randomSeed + kParticleKeyColorBySpeed);
    color = MultiplyColor32Single(color, gradient.Evaluate(t, r));
}

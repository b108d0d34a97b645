/*
 * Looks up a colour in a baked gradient, either blended between two breakpoints or taken whole
 * from one.
 */
#include "Modules/ParticleSystem/Modules/ParticleColorKernels.h"
#include <algorithm>

namespace
{
constexpr ColorRGBA32 kLookupWhite(255, 255, 255, 255);
}

ColorRGBA32 LookupGradientBlend(const OptimizedGradient& gradient, float t)
{
    const int n = std::min<int>(gradient.count, OptimizedGradient::kMaxTimes);
    if (n < 2)
        return kLookupWhite;
    int j = n - 1;
    // The search starts at 1 so that j - 1 exists; a t before the first breakpoint clamps to
    // weight 0 and gives the first colour.
    for (int k = 1; k < n; ++k)
        if (gradient.times[k] > t)
        {
            j = k;
            break;
        }
    // invDeltas is indexed by the segment's end. From a start of 0.2 with an inverse of 2.5, t =
    // 0.3 gives 63.75, cut to weight 63.
    const float along = std::clamp(t - gradient.times[j - 1], 0.0f, 1.0f) * gradient.invDeltas[j] * 255.0f;
    // NaN times and spacing beyond a whole step stay inside the weight's 8 bits.
    const uint32_t f = along >= 0.0f ? static_cast<uint32_t>(std::min(along, 255.0f)) : 0u;
    return BlendColor32(gradient.colors[j - 1], gradient.colors[j], f);
}

ColorRGBA32 LookupGradientFixed(const OptimizedGradient& gradient, float t)
{
    const int n = std::min<int>(gradient.count, OptimizedGradient::kMaxTimes);
    if (n <= 0)
        return kLookupWhite;
    // The test is strict, so a t equal to a breakpoint already takes the next colour.
    for (int k = 0; k < n; ++k)
        if (gradient.times[k] > t)
            return gradient.colors[k];
    return gradient.colors[n - 1];
}

#pragma once
// The 8-bit colour arithmetic of the colour modules: lookups in a baked gradient, the blend of
// two colours by a weight of 0..255 and the two ways of tinting a colour by another.
#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

// The blend lookup: the segment of the first breakpoint after t (or the last), its two colours
// blended by trunc(clamp(t - start, 0, 1) * invDelta * 255). White below two breakpoints.
ColorRGBA32 LookupGradientBlend(const OptimizedGradient& gradient, float t);
// The fixed lookup: the colour of the first breakpoint after t, or the last. White when empty.
ColorRGBA32 LookupGradientFixed(const OptimizedGradient& gradient, float t);
inline ColorRGBA32 LookupGradient(const OptimizedGradient& gradient, bool fixed, float t)
{
    return fixed ? LookupGradientFixed(gradient, t) : LookupGradientBlend(gradient, t);
}

// a + (((b - a) * w + 128) >> 8) per channel in 16-bit wrapping arithmetic, w in 0..255.
inline ColorRGBA32 BlendColor32(ColorRGBA32 a, ColorRGBA32 b, uint32_t w)
{
    auto channel = [w](uint8_t x, uint8_t y) {
        const uint16_t d = static_cast<uint16_t>(y - x);
        const uint16_t p = static_cast<uint16_t>(d * w + 128u);
        return static_cast<uint8_t>(x + (p >> 8));
    };
    return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// c * g / 255 rounded to nearest: x = c * g + 128, (x + (x >> 8)) >> 8 (the batch tint).
inline ColorRGBA32 MultiplyColor32(ColorRGBA32 c, ColorRGBA32 g)
{
    auto channel = [](uint32_t x, uint32_t y) {
        const uint32_t p = x * y + 128u;
        return static_cast<uint8_t>((p + (p >> 8)) >> 8);
    };
    return ColorRGBA32(channel(c.r, g.r), channel(c.g, g.g), channel(c.b, g.b), channel(c.a, g.a));
}

// (c * (g + 1)) >> 8 (the one-particle tint).
inline ColorRGBA32 MultiplyColor32Single(ColorRGBA32 c, ColorRGBA32 g)
{
    auto channel = [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * (y + 1u)) >> 8); };
    return ColorRGBA32(channel(c.r, g.r), channel(c.g, g.g), channel(c.b, g.b), channel(c.a, g.a));
}

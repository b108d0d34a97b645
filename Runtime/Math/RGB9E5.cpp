/*
 * Packs three floats into one shared-exponent word and unpacks it again. Packing takes the
 * exponent from the largest clamped channel and rounds all three against that one scale, so a
 * small channel beside a large one loses precision or becomes 0.
 */
#include "Runtime/Math/RGB9E5.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kMaxRGB9E5 = 65408.0f; // 511 x 2^7

float ClampChannel(float v)
{
    // Not above 0, and NaN, give 0.
    if (!(v > 0.0f))
        return 0.0f;
    return std::min(v, kMaxRGB9E5);
}

int UnbiasedExponent(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return static_cast<int>((bits >> 23) & 0xFF) - 127;
}
} // namespace

void FloatToRGB9E5(float r, float g, float b, uint32_t& out)
{
    const float cr = ClampChannel(r);
    const float cg = ClampChannel(g);
    const float cb = ClampChannel(b);
    const float largest = std::max(cr, std::max(cg, cb));
    // A black pixel has unbiased exponent -127 and is raised to -16, which stores 0. For 1.0 the
    // exponent is 0, the scale 1/256 and the mantissa 256.
    int exponent = std::max(-16, UnbiasedExponent(largest));
    float scale = static_cast<float>(std::ldexp(1.0, exponent - 8));
    // Rounding can reach 512, which the 9-bit mask would turn into 0: 1.999 / (1/256) rounds to
    // 512, so the scale doubles and the mantissa becomes 256.
    if (std::floor(static_cast<double>(largest) / scale + 0.5) == 512.0)
    {
        scale *= 2.0f;
        exponent += 1;
    }
    const auto mantissa = [scale](float v) {
        return static_cast<uint32_t>(std::floor(v / scale + 0.5f)) & 0x1FFu;
    };
    out = mantissa(cr) | (mantissa(cg) << 9) | (mantissa(cb) << 18) | (static_cast<uint32_t>(exponent + 16) << 27);
}

void RGB9E5ToFloat4(uint32_t word, float out[4])
{
    const int exponent = static_cast<int>(word >> 27);
    const float scale = std::ldexp(1.0f, exponent - 24);
    out[0] = static_cast<float>(word & 0x1FFu) * scale;
    out[1] = static_cast<float>((word >> 9) & 0x1FFu) * scale;
    out[2] = static_cast<float>((word >> 18) & 0x1FFu) * scale;
    out[3] = 1.0f;
}

#include "Runtime/Math/RGB9E5.h"
#include <cmath>
#include <cstring>

namespace
{
constexpr float kMaxValue = 65408.0f; // 511 x 2^7: the largest mantissa at the largest exponent
constexpr int kExponentBias = 16;
constexpr int kMantissaBits = 9;

float ClampChannel(float value)
{
    // Written so that NaN fails the test and becomes 0.
    if (!(value > 0.0f))
        return 0.0f;
    return value < kMaxValue ? value : kMaxValue;
}

// floor(log2(value)) from the float's exponent field; zero and denormals give -127.
int UnbiasedExponent(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return static_cast<int>((bits >> 23) & 0xFFu) - 127;
}
} // namespace

void FloatToRGB9E5(float r, float g, float b, uint32_t& packed)
{
    const float red = ClampChannel(r);
    const float green = ClampChannel(g);
    const float blue = ClampChannel(b);
    float largest = red > green ? red : green;
    largest = largest > blue ? largest : blue;

    int exponent = UnbiasedExponent(largest);
    if (exponent < -kExponentBias)
        exponent = -kExponentBias;
    double scale = std::ldexp(1.0, exponent - (kMantissaBits - 1));
    float scaleF = static_cast<float>(scale);
    // Rounding the largest channel up to 512 needs the next exponent.
    if (std::floor(static_cast<double>(largest) / static_cast<double>(scaleF) + 0.5) == 512.0)
    {
        scaleF *= 2.0f;
        ++exponent;
    }
    const auto mantissa = [scaleF](float channel)
    { return static_cast<uint32_t>(std::floor(channel / scaleF + 0.5f)) & 0x1FFu; };
    packed = mantissa(red) | (mantissa(green) << 9) | (mantissa(blue) << 18) |
             (static_cast<uint32_t>(exponent + kExponentBias) << 27);
}

void RGB9E5ToFloat4(uint32_t packed, float rgba[4])
{
    const int exponent = static_cast<int>(packed >> 27);
    const float scale = std::ldexp(1.0f, exponent - kExponentBias - (kMantissaBits - 1));
    rgba[0] = static_cast<float>(packed & 0x1FFu) * scale;
    rgba[1] = static_cast<float>((packed >> 9) & 0x1FFu) * scale;
    rgba[2] = static_cast<float>((packed >> 18) & 0x1FFu) * scale;
    rgba[3] = 1.0f;
}

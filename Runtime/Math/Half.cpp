#include "Runtime/Math/Half.h"
#include <array>
#include <cstring>

namespace
{
// Entry: bits 0..15 twice the half pattern of the smallest value with this exponent, bits
// 16..23 the mantissa shift minus one.
constexpr uint32_t MakeEntry(uint32_t base, uint32_t shift)
{
    return (base & 0xFFFFu) | ((shift - 1u) << 16);
}

constexpr std::array<uint32_t, 256> BuildTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        if (i <= 101)
            table[i] = MakeEntry(0, 25); // too small: zero
        else if (i <= 112)
            table[i] = MakeEntry(0x400u >> (112 - i), 126 - i); // half denormals
        else if (i <= 142)
            table[i] = MakeEntry((i - 112) << 11, 13); // half normals
        else if (i <= 254)
            table[i] = MakeEntry(0xF800, 25); // overflow: infinity
        else
            table[i] = MakeEntry(0xF800, 13); // infinity and NaN
    }
    return table;
}

constinit std::array<uint32_t, 256> g_FloatToHalfTable = BuildTable();
} // namespace

void InitFloatToHalfTable()
{
    g_FloatToHalfTable = BuildTable();
}

uint16_t FloatToHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    const uint32_t entry = g_FloatToHalfTable[(bits >> 23) & 0xFF];
    const uint32_t v = entry | ((bits & 0x7FFFFFu) >> ((entry >> 16) & 0x1F));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const bool isNaN = (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x7FFFFFu) != 0;
    if (isNaN)
        return static_cast<uint16_t>(sign | ((v >> 1) & 0x7FFFu) | 0x100u);
    // Rounds on the extra bit; a carry may raise the exponent, up to infinity.
    return static_cast<uint16_t>(sign | (((v & 0xFFFFu) + 1u) >> 1));
}

float HalfToFloat(uint16_t h)
{
    const uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    const uint32_t m = h & 0x7FFFu;
    uint32_t bits = 0;
    float result;
    if (m != 0)
    {
        const uint32_t shifted = m << 13;
        const uint32_t e = shifted & 0x0F800000u;
        if (e == 0x0F800000u)
            bits = shifted + 0x70000000u;
        else if (e != 0)
            bits = shifted + 0x38000000u;
        else
        {
            // Denormal: build 1.m x 2^-14 and take 2^-14 away, which is exact.
            bits = shifted + 0x38800000u;
            std::memcpy(&result, &bits, sizeof(result));
            result -= 6.103515625e-05f;
            std::memcpy(&bits, &result, sizeof(bits));
        }
    }
    bits |= sign;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

// The shared-exponent colour word: channel layout, clamping, the rounding step that moves to the
// next exponent, the smallest exponent, and the way back.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include "Runtime/Math/RGB9E5.h"

namespace
{
constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t storedExponent)
{
    return r | (g << 9) | (b << 18) | (storedExponent << 27);
}
} // namespace

TEST(RGB9E5, PacksChannelsOverTheLargestChannelsExponent)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float r, g, b;
        uint32_t packed;
        float decoded[3];
    } cases[] = {
        // 2 = 2^1: scale 2^-7, stored exponent 1 + 16.
        {0.5f, 1.0f, 2.0f, Pack(64, 128, 256, 17), {0.5f, 1.0f, 2.0f}},
        {0.0f, 0.0f, 0.0f, Pack(0, 0, 0, 0), {0.0f, 0.0f, 0.0f}},
        // Negative values and NaN count as 0; the largest value is 511 x 2^7.
        {-3.0f, nan, 1.0e6f, Pack(0, 0, 511, 31), {0.0f, 0.0f, 65408.0f}},
        {std::numeric_limits<float>::infinity(), 0.0f, 0.0f, Pack(511, 0, 0, 31), {65408.0f, 0.0f, 0.0f}},
        // 511.6 rounds to 512 at exponent 8: the scale doubles to 2 and the exponent becomes 9.
        {511.6f, 1.0f, 0.0f, Pack(256, 1, 0, 25), {512.0f, 2.0f, 0.0f}},
        // Exponents below -16 stay at -16 (scale 2^-24): 2^-20 is 16 steps, 2^-30 none.
        {std::ldexp(1.0f, -20), std::ldexp(1.0f, -30), 0.0f, Pack(16, 0, 0, 0), {std::ldexp(1.0f, -20), 0.0f, 0.0f}},
        // Smaller channels lose the bits below the shared scale, rounding to nearest.
        {1000.0f, 3.0f, 1.5f, Pack(500, 2, 1, 25), {1000.0f, 4.0f, 2.0f}},
    };
    for (const auto& c : cases)
    {
        uint32_t packed = 0xDEADBEEFu;
        FloatToRGB9E5(c.r, c.g, c.b, packed);
        EXPECT_EQ(packed, c.packed) << c.r << " " << c.g << " " << c.b;
        float rgba[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        RGB9E5ToFloat4(packed, rgba);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(rgba[channel], c.decoded[channel]) << c.r << " channel " << channel;
        EXPECT_EQ(rgba[3], 1.0f);
    }
}

TEST(RGB9E5, UnpacksEveryExponent)
{
    for (uint32_t stored = 0; stored < 32; ++stored)
    {
        float rgba[4];
        RGB9E5ToFloat4(Pack(1, 511, 256, stored), rgba);
        const float step = std::ldexp(1.0f, static_cast<int>(stored) - 24);
        EXPECT_EQ(rgba[0], step) << stored;
        EXPECT_EQ(rgba[1], 511.0f * step) << stored;
        EXPECT_EQ(rgba[2], 256.0f * step) << stored;
    }
}

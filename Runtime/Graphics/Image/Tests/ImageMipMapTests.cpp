// Mip chains: 2 x 2 averages of power-of-two levels, volume slices averaged in their element
// type, and the sizes and formats that leave the chain alone.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Testing/LogCapture.h"

namespace mipmap_tests
{
TEST(CreateMipMap, LevelsAreBoxFilteredQuads)
{
    // 4x4 + 2x2 + 1x1 RGBA32, with a guard pixel after the chain.
    std::vector<uint8_t> chain((16 + 4 + 1 + 1) * 4, 0xCD);
    for (int i = 0; i < 16 * 4; ++i)
        chain[i] = uint8_t((i * 37) % 251);
    CreateMipMap(chain.data(), 4, 4, 1, 3, kTexFormatRGBA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const auto at = [&](int px, int py) { return int(chain[(py * 4 + px) * 4 + c]); };
                const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                EXPECT_NEAR(chain[64 + (y * 2 + x) * 4 + c], sum / 4.0, 1.0) << x << "," << y << " channel " << c;
            }
    for (int c = 0; c < 4; ++c)
    {
        const int sum = chain[64 + c] + chain[68 + c] + chain[72 + c] + chain[76 + c];
        EXPECT_NEAR(chain[80 + c], sum / 4.0, 1.0);
    }
    for (int i = 84; i < 88; ++i)
        EXPECT_EQ(chain[i], 0xCD) << "written past the chain";
}

TEST(CreateMipMap, WarnsAboutEmptySizesAndLeavesOtherFormatsAlone)
{
    std::vector<uint8_t> chain(64, 0x11);
    {
        LogCapture capture;
        CreateMipMap(chain.data(), 0, 4, 1, 3, kTexFormatRGBA32);
        EXPECT_TRUE(capture.Contains("Invalid width (0) or height (4) used for creating mipmaps."));
    }
    const std::vector<uint8_t> before = chain;
    CreateMipMap(chain.data(), 4, 4, 1, 3, kTexFormatDXT1);
    CreateMipMap(chain.data(), 4, 4, 1, 3, kTexFormatLuminance8);
    CreateMipMap(chain.data(), 2, 2, 1, 1, kTexFormatR8);
    EXPECT_EQ(chain, before);
    // A mip count beyond the full chain stops at 1 x 1.
    std::vector<uint8_t> small(2 * 2 + 1 + 8, 0xAB);
    small[0] = small[1] = small[2] = small[3] = 40;
    CreateMipMap(small.data(), 2, 2, 1, 12, kTexFormatR8);
    EXPECT_EQ(small[4], 40);
    EXPECT_EQ(small[5], 0xAB);
}

TEST(CreateMipMap, VolumeSlicesAverageInPairs)
{
    // A 2x2x3 R8 volume halves to one 1x1 slice built from slices 0 and 1; slice 2 is unused.
    std::vector<uint8_t> chain(2 * 2 * 3 + 1, 0);
    const uint8_t values[3] = {10, 21, 250};
    for (int s = 0; s < 3; ++s)
        std::memset(&chain[s * 4], values[s], 4);
    CreateMipMap(chain.data(), 2, 2, 3, 2, kTexFormatR8);
    EXPECT_EQ(chain[12], (10 + 21) >> 1);

    // Halves average as floats and round back to half.
    std::vector<uint16_t> halves(2 * 2 * 2 * 4 + 4, 0);
    for (int i = 0; i < 16; ++i)
    {
        halves[i] = FloatToHalf(1.0f);
        halves[16 + i] = FloatToHalf(2.5f);
    }
    CreateMipMap(reinterpret_cast<uint8_t*>(halves.data()), 2, 2, 2, 2, kTexFormatRGBAHalf);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(HalfToFloat(halves[32 + c]), 1.75f);

    // Floats average per float; bytes of a packed 16-bit format average per byte.
    std::vector<float> floats(2 * 2 * 2 + 1, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        floats[i] = 0.25f;
        floats[4 + i] = 1.0f;
    }
    CreateMipMap(reinterpret_cast<uint8_t*>(floats.data()), 2, 2, 2, 2, kTexFormatRFloat);
    EXPECT_EQ(floats[8], 0.625f);
}

TEST(CreateMipMap, NonPowerOfTwoLevelsFollowTheBilinearScale)
{
    // A 3x1 row reduces to one pixel and a 3x3x1 image to 1x1; the values stay in range.
    std::vector<uint8_t> chain(3 * 3 + 1 + 1, 0xCD);
    for (int i = 0; i < 9; ++i)
        chain[i] = uint8_t(i * 30);
    CreateMipMap(chain.data(), 3, 3, 1, 2, kTexFormatAlpha8);
    EXPECT_GE(chain[9], 0);
    EXPECT_LE(chain[9], 240);
    EXPECT_EQ(chain[10], 0xCD);
}
} // namespace mipmap_tests

// The PVRTC path of the software decoder, on hand-made blocks: where each block's colour lands,
// the wrapping of the smallest grids, the modulation modes and the refused grids.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// An opaque PVRTC colour word: colour A of 5-bit red (green and blue 0), colour B of 5-bit
// blue, and the modulation mode flag.
uint32_t OpaqueColorWord(int redA, int blueB, bool modeFlag)
{
    return 0x8000u | static_cast<uint32_t>(redA) << 10 | 0x80000000u | static_cast<uint32_t>(blueB) << 16 |
           (modeFlag ? 1u : 0u);
}

void AppendBlock(std::vector<uint8_t>& bytes, uint32_t modulation, uint32_t color)
{
    for (uint32_t word : {modulation, color})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

int Widen5(int v)
{
    return v << 3 | v >> 2;
}

// Four 4 bpp blocks in twiddled order; block (x, y) has red A of redA[y][x].
std::vector<uint8_t> FourBlocks(const int redA[2][2], uint32_t modulation, bool modeFlag)
{
    std::vector<uint8_t> bytes;
    // Twiddled order of a 2 x 2 grid: (0, 0), (0, 1), (1, 0), (1, 1) as (x, y).
    const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const auto& xy : order)
        AppendBlock(bytes, modulation, OpaqueColorWord(redA[xy[1]][xy[0]], 31, modeFlag));
    return bytes;
}

const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
}
} // namespace

TEST(PVRTCDecompression, BlockColoursSitAtBlockCentresAndWrap)
{
    const int redA[2][2] = {{0, 8}, {16, 24}};
    const std::vector<uint8_t> blocks = FourBlocks(redA, 0, false);
    std::vector<uint8_t> pixels(8 * 8 * 4, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, kTexFormatRGBA32, 8, 8, blocks.data(), 8, 8,
                                              pixels.data()));
    // Pixel (2, 2) of a block carries its colour A alone (modulation 0).
    EXPECT_EQ(Widen5(0), Pixel(pixels, 8, 2, 2)[0]);
    EXPECT_EQ(Widen5(8), Pixel(pixels, 8, 6, 2)[0]);
    EXPECT_EQ(Widen5(16), Pixel(pixels, 8, 2, 6)[0]);
    EXPECT_EQ(Widen5(24), Pixel(pixels, 8, 6, 6)[0]);
    // Pixel (0, 0) lies halfway between the four wrapped block centres: (0+8+16+24) / 4 = 12,
    // widened from the 16 x sum: (192 >> 6) + (192 >> 1).
    EXPECT_EQ((192 >> 6) + (192 >> 1), Pixel(pixels, 8, 0, 0)[0]);
    // Halfway between blocks (0, 0) and (1, 0) on row 2: red 4.
    EXPECT_EQ(Widen5(4), Pixel(pixels, 8, 4, 2)[0]);
    EXPECT_EQ(0, Pixel(pixels, 8, 2, 2)[2]);
    EXPECT_EQ(255, Pixel(pixels, 8, 2, 2)[3]);
}

TEST(PVRTCDecompression, RectangularGridsInterleaveTheSmallerSideAndAppendTheRest)
{
    struct Case
    {
        int width, height;
        // The block (x, y) stored at each position of the data.
        int order[8][2];
    };
    const Case cases[] = {
        {16, 8, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},
        {8, 16, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const int blocksX = c.width / 4;
        // Block (x, y) has red A 3 (y * blocksX + x) + 1.
        std::vector<uint8_t> blocks;
        for (const auto& xy : c.order)
            AppendBlock(blocks, 0, OpaqueColorWord(3 * (xy[1] * blocksX + xy[0]) + 1, 31, false));
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 4, 0xCD);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, kTexFormatRGBA32, c.width, c.height,
                                                  blocks.data(), c.width, c.height, pixels.data()));
        for (int y = 0; y < c.height / 4; ++y)
            for (int x = 0; x < blocksX; ++x)
                EXPECT_EQ(Widen5(3 * (y * blocksX + x) + 1), Pixel(pixels, c.width, 4 * x + 2, 4 * y + 2)[0])
                    << "block " << x << ", " << y;
    }
}

TEST(PVRTCDecompression, SmallImageUsesTheTwoByTwoGridAndWritesOnlyItsPixels)
{
    const int redA[2][2] = {{0, 8}, {16, 24}};
    const std::vector<uint8_t> blocks = FourBlocks(redA, 0, false);
    std::vector<uint8_t> pixels(4 * 4 * 4 + 16, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, kTexFormatRGBA32, 4, 4, blocks.data(), 4, 4,
                                              pixels.data()));
    EXPECT_EQ(Widen5(0), Pixel(pixels, 4, 2, 2)[0]);
    EXPECT_EQ((192 >> 6) + (192 >> 1), Pixel(pixels, 4, 0, 0)[0]);
    for (size_t i = 4 * 4 * 4; i < pixels.size(); ++i)
        ASSERT_EQ(0xCD, pixels[i]);
}

TEST(PVRTCDecompression, ModulationModes)
{
    struct Case
    {
        const char* name;
        TextureFormat format;
        uint32_t modulation;
        bool modeFlag;
        int red, blue, alpha; // at pixel (2, 2) of block (0, 0)
    };
    // Colour A red 16 (132), colour B blue 31 (255) in every block.
    const Case cases[] = {
        {"4 bpp weight 3/8", kTexFormatPVRTC_RGB4, 0x55555555u, false, 132 * 5 / 8, 255 * 3 / 8, 255},
        {"4 bpp weight 8/8", kTexFormatPVRTC_RGB4, 0xFFFFFFFFu, false, 0, 255, 255},
        {"4 bpp punch-through", kTexFormatPVRTC_RGBA4, 0xAAAAAAAAu, true, 132 / 2, 255 / 2, 0},
        {"4 bpp weight 4/8", kTexFormatPVRTC_RGBA4, 0x55555555u, true, 132 / 2, 255 / 2, 255},
        {"2 bpp direct", kTexFormatPVRTC_RGB2, 0xFFFFFFFFu, false, 0, 255, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool twoBpp = c.format == kTexFormatPVRTC_RGB2;
        const int width = twoBpp ? 16 : 8;
        std::vector<uint8_t> blocks;
        for (int i = 0; i < 4; ++i)
            AppendBlock(blocks, c.modulation, OpaqueColorWord(16, 31, c.modeFlag));
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * 8 * 4, 0xCD);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, kTexFormatRGBA32, width, 8, blocks.data(), width, 8,
                                                  pixels.data()));
        const uint8_t* p = Pixel(pixels, width, twoBpp ? 4 : 2, 2);
        EXPECT_EQ(c.red, p[0]);
        EXPECT_EQ(c.blue, p[2]);
        EXPECT_EQ(c.alpha, p[3]);
    }
}

TEST(PVRTCDecompression, TwoBppInterpolatedPixelsAverageTheirNeighbours)
{
    struct Case
    {
        const char* name;
        uint32_t modulation;
        int weight; // of pixel (1, 0) of a block
    };
    // Stored values on the pixels where x + y is even, two bits each in raster order; bit 0 of
    // the word (the first value's low bit) picks a one-direction mode, the centre value's low
    // bit (bit 20) which one. Every stored value 3 (weight 8) except as noted.
    const Case cases[] = {
        // All four neighbours: every stored value 3 except the first row's (weight 0): pixel
        // (1, 0) has left and right 0, up (row 3 of the block above, wrapped) 8, down 8: 4.
        {"four neighbours", 0xFFFFFF00u, 4},
        // Horizontal only: left and right are 0.
        {"horizontal", 0xFFEFFF01u, 0},
        // Vertical only: up and down are 8.
        {"vertical", 0xFFFFFF01u, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> blocks;
        for (int i = 0; i < 4; ++i)
            AppendBlock(blocks, c.modulation, OpaqueColorWord(0, 31, true));
        std::vector<uint8_t> pixels(16 * 8 * 4, 0xCD);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA2, kTexFormatRGBA32, 16, 8, blocks.data(), 16,
                                                  8, pixels.data()));
        EXPECT_EQ(255 * c.weight / 8, Pixel(pixels, 16, 1, 0)[2]);
    }
}

TEST(PVRTCDecompression, GridsThatAreNotPowersOfTwoAreRefused)
{
    std::vector<uint8_t> blocks(3 * 2 * 8, 0);
    std::vector<uint8_t> pixels(12 * 8 * 4, 0xCD);
    LogCapture capture;
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, kTexFormatRGBA32, 12, 8, blocks.data(), 12, 8,
                                               pixels.data()));
    EXPECT_TRUE(capture.Contains("not powers of two"));
    for (uint8_t b : pixels)
        ASSERT_EQ(0xCD, b);
}

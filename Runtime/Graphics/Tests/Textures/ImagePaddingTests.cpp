// Padding helpers: compressed block rows into a larger grid, uncompressed edges repeated, and the
// inputs they refuse without writing.
#include <gtest/gtest.h>
#include <cstdint>
#include <numeric>
#include <vector>
#include "Runtime/Graphics/Textures/ImagePadding.h"
#include "Runtime/Testing/LogCapture.h"

namespace padding_tests
{
std::vector<uint8_t> Counting(size_t size)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}

TEST(ImagePadding, BlockDimensions)
{
    const struct
    {
        TextureFormat format;
        int side;
    } cases[] = {{kTexFormatASTC_4x4, 4},     {kTexFormatASTC_5x5, 5},       {kTexFormatASTC_HDR_6x6, 6},
                 {kTexFormatASTC_8x8, 8},     {kTexFormatASTC_HDR_10x10, 10}, {kTexFormatASTC_12x12, 12},
                 {kTexFormatDXT5, 4},         {kTexFormatETC2_RGBA8, 4},     {kTexFormatRGBA32, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.side, GetCompressedBlockDimension(c.format)) << c.format;
}

struct PadCase
{
    const char* name;
    TextureFormat format;
    int srcW, srcH, dstW, dstH;
    int blockBytes, sourceBlocksX, sourceBlockRows, destinationBlocksX, destinationBlockRows;
};

// Every source block row lands at the start of a destination block row; with zero-fill the rest
// of each row and the rows below are zero; without it they keep what was there.
TEST(ImagePadding, CompressedBlockRowsGoIntoTheLargerGrid)
{
    const PadCase cases[] = {
        {"DXT1 4x4 into 8x8", kTexFormatDXT1, 4, 4, 8, 8, 8, 1, 1, 2, 2},
        {"ASTC 6x6 7x7 into 12x12", kTexFormatASTC_6x6, 7, 7, 12, 12, 16, 2, 2, 2, 2},
        {"ASTC 6x6 7x7 into 18x12", kTexFormatASTC_6x6, 7, 7, 18, 12, 16, 2, 2, 3, 2},
        {"EAC_R 5x9 into 16x16", kTexFormatEAC_R, 5, 9, 16, 16, 8, 2, 3, 4, 4},
        {"BC7 4x4 into 4x12", kTexFormatBC7, 4, 4, 4, 12, 16, 1, 1, 1, 3},
        {"ASTC HDR 12x12 13x1 into 30x30", kTexFormatASTC_HDR_12x12, 13, 1, 30, 30, 16, 2, 1, 3, 3},
    };
    for (const PadCase& c : cases)
        for (bool zeroFill : {true, false})
        {
            SCOPED_TRACE(testing::Message() << c.name << (zeroFill ? ", zero-filled" : ", not filled"));
            const size_t sourceRow = size_t(c.blockBytes) * c.sourceBlocksX;
            const size_t destinationRow = size_t(c.blockBytes) * c.destinationBlocksX;
            const std::vector<uint8_t> source = Counting(sourceRow * c.sourceBlockRows);
            std::vector<uint8_t> destination(destinationRow * c.destinationBlockRows + 16, 0xAB);
            ASSERT_TRUE(CopyCompressedImagePadded(c.format, source.data(), c.srcW, c.srcH, destination.data(), c.dstW,
                                                  c.dstH, zeroFill));
            for (size_t row = 0; row < size_t(c.destinationBlockRows); ++row)
                for (size_t i = 0; i < destinationRow; ++i)
                {
                    const bool copied = row < size_t(c.sourceBlockRows) && i < sourceRow;
                    const uint8_t expected = copied ? source[row * sourceRow + i] : zeroFill ? 0 : 0xAB;
                    ASSERT_EQ(expected, destination[row * destinationRow + i]) << "block row " << row << " byte " << i;
                }
            // Nothing past the destination's grid.
            for (size_t i = destinationRow * c.destinationBlockRows; i < destination.size(); ++i)
                ASSERT_EQ(0xAB, destination[i]);
        }
}

TEST(ImagePadding, ASTC6x6RowsOf48BytesEndInSixteenZeros)
{
    const std::vector<uint8_t> source = Counting(64);
    std::vector<uint8_t> destination(96, 0xFF);
    ASSERT_TRUE(CopyCompressedImagePadded(kTexFormatASTC_6x6, source.data(), 7, 7, destination.data(), 18, 12, true));
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_EQ(std::vector<uint8_t>(source.begin() + row * 32, source.begin() + row * 32 + 32),
                  std::vector<uint8_t>(destination.begin() + row * 48, destination.begin() + row * 48 + 32));
        EXPECT_EQ(std::vector<uint8_t>(16, 0),
                  std::vector<uint8_t>(destination.begin() + row * 48 + 32, destination.begin() + row * 48 + 48));
    }
}

// A destination smaller than the source would be written past its end; PVRTC blocks lie in
// Morton order, so copying rows of them scrambles the picture; uncompressed and crunched data is
// no block grid. All are refused with an error, and nothing is written.
TEST(ImagePadding, RefusedCopiesWriteNothing)
{
    const struct
    {
        const char* name;
        TextureFormat format;
        int srcW, srcH, dstW, dstH;
        const char* message;
    } cases[] = {
        {"narrower destination", kTexFormatDXT1, 8, 8, 4, 8, "into a smaller one of 4 x 8"},
        {"lower destination", kTexFormatASTC_6x6, 12, 12, 18, 6, "into a smaller one of 18 x 6"},
        {"PVRTC 4 bits", kTexFormatPVRTC_RGBA4, 8, 8, 16, 16, "not a row-major grid"},
        {"PVRTC 2 bits", kTexFormatPVRTC_RGB2, 16, 8, 32, 16, "not a row-major grid"},
        {"crunched", kTexFormatDXT5Crunched, 8, 8, 16, 16, "not a row-major grid"},
        {"uncompressed", kTexFormatRGBA32, 8, 8, 16, 16, "not a row-major grid"},
        {"empty source", kTexFormatDXT5, 0, 4, 16, 16, "of size 0 x 4"},
    };
    const std::vector<uint8_t> source = Counting(1024);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> destination(2048, 0x11);
        LogCapture capture;
        EXPECT_FALSE(
            CopyCompressedImagePadded(c.format, source.data(), c.srcW, c.srcH, destination.data(), c.dstW, c.dstH, true));
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        EXPECT_EQ(std::vector<uint8_t>(2048, 0x11), destination);
    }
}

TEST(ImagePadding, EdgesRepeatTheLastUsedColumnAndRow)
{
    // A 4 x 2 RGBA32 image with used size 2 x 1: both rows become p, q, q, q.
    const uint32_t p = 0x11223344, q = 0x55667788, junk = 0xDEADBEEF;
    std::vector<uint32_t> image = {p, q, junk, junk, junk, junk, junk, junk};
    ASSERT_TRUE(ExtendImageEdges(image.data(), 4, 2, 16, kTexFormatRGBA32, 2, 1));
    EXPECT_EQ((std::vector<uint32_t>{p, q, q, q, p, q, q, q}), image);

    // 3-byte pixels in rows with padding: the padding stays, the corner takes the corner pixel.
    std::vector<uint8_t> rgb(4 * 3 * 8, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[size_t(y) * 12 + x * 3 + c] = uint8_t(10 * (y * 2 + x) + c + 1);
    for (int y = 0; y < 3; ++y)
        rgb[size_t(y) * 12 + 9] = rgb[size_t(y) * 12 + 10] = rgb[size_t(y) * 12 + 11] = 0x77; // padding
    ASSERT_TRUE(ExtendImageEdges(rgb.data(), 3, 3, 12, kTexFormatRGB24, 2, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const int sx = x < 2 ? x : 1, sy = y < 2 ? y : 1;
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(uint8_t(10 * (sy * 2 + sx) + c + 1), rgb[size_t(y) * 12 + x * 3 + c]) << x << ", " << y;
            EXPECT_EQ(0x77, rgb[size_t(y) * 12 + 9]);
        }

    // The whole image used: nothing changes.
    std::vector<uint32_t> whole = {1, 2, 3, 4};
    ASSERT_TRUE(ExtendImageEdges(whole.data(), 2, 2, 8, kTexFormatRGBA32, 2, 2));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), whole);
}

TEST(ImagePadding, RefusedEdgeExtensionsWriteNothing)
{
    const struct
    {
        const char* name;
        TextureFormat format;
        int width, height, rowBytes, usedW, usedH;
    } cases[] = {
        {"used wider than the image", kTexFormatRGBA32, 4, 4, 16, 5, 2},
        {"used height 0", kTexFormatRGBA32, 4, 4, 16, 2, 0},
        {"compressed", kTexFormatDXT1, 4, 4, 16, 2, 2},
        {"rows shorter than the width", kTexFormatRGBA32, 4, 4, 12, 2, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image(64, 0x3C);
        image[0] = 1;
        LogCapture capture;
        EXPECT_FALSE(ExtendImageEdges(image.data(), c.width, c.height, c.rowBytes, c.format, c.usedW, c.usedH));
        EXPECT_TRUE(capture.Contains("Cannot extend")) << capture.Text();
        std::vector<uint8_t> expected(64, 0x3C);
        expected[0] = 1;
        EXPECT_EQ(expected, image);
    }
}
} // namespace padding_tests

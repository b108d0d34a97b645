// Converting pixel data between graphics formats: slices copied with conversion, compressed
// sources decoded, and the sources nothing can decode refused without writing.
#include <gtest/gtest.h>
#include <cstdint>
#include <random>
#include <vector>
#include "Runtime/Graphics/Format/ConvertImageData.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

namespace convert_image_data_tests
{
TEST(ConvertImageData, UncompressedSlicesConvertIntoPaddedRows)
{
    // Two 2 x 2 RGBA8 slices into BGRA8 rows of 12 bytes: each destination slice starts after the
    // previous one's last padded row.
    std::vector<uint8_t> source(2 * 2 * 2 * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> destination(2 * 2 * 12, 0xEE);
    ASSERT_TRUE(ConvertImageData(kFormatRGBA8_UNorm, source.data(), kFormatBGRA8_UNorm, destination.data(), 12, 2, 2, 2));
    for (int slice = 0; slice < 2; ++slice)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                const uint8_t* in = &source[size_t(slice) * 16 + (y * 2 + x) * 4];
                const uint8_t* out = &destination[size_t(slice) * 24 + y * 12 + x * 4];
                EXPECT_EQ(out[0], in[2]);
                EXPECT_EQ(out[1], in[1]);
                EXPECT_EQ(out[2], in[0]);
                EXPECT_EQ(out[3], in[3]);
            }
    for (size_t row = 0; row < 4; ++row)
        for (size_t i = 8; i < 12; ++i)
            EXPECT_EQ(destination[row * 12 + i], 0xEE) << "row padding " << row;
}

TEST(ConvertImageData, CompressedSourcesDecodeIntoTheDestinationFormat)
{
    std::mt19937 random(7);
    std::vector<uint8_t> blocks(size_t(ComputeTextureImageSize(8, 8, kTexFormatETC2_RGBA8)));
    for (uint8_t& b : blocks)
        b = uint8_t(random());
    std::vector<uint8_t> expected(8 * 8 * 4), actual(8 * 8 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, 8, 8, blocks.data(), 8, 8,
                                              expected.data()));
    ASSERT_TRUE(ConvertImageData(kFormatRGBA_ETC2_UNorm, blocks.data(), kFormatRGBA8_UNorm, actual.data(), 32, 8, 8, 1));
    EXPECT_EQ(actual, expected);
}

// The caller would upload what it gets: a source nothing decodes, or formats without pixel
// views, must answer false and leave the destination as it was.
TEST(ConvertImageData, UndecodableSourcesAreRefusedWithoutWriting)
{
    const std::vector<uint8_t> blocks(8 * 8 * 4, 0x5A);
    for (GraphicsFormat source : {kFormatRGBA_DXT1_UNorm, kFormatRGBA_DXT5_SRGB, kFormatRGBA_BC7_UNorm,
                                  kFormatRGB_BC6H_UFloat, kFormatR_BC4_UNorm, kFormatRG_BC5_SNorm, kFormatR_EAC_SNorm,
                                  kFormatRG_EAC_SNorm})
    {
        SCOPED_TRACE(testing::Message() << "format " << source);
        std::vector<uint8_t> destination(8 * 8 * 16, 0xEE);
        EXPECT_FALSE(ConvertImageData(source, blocks.data(), kFormatRGBA8_UNorm, destination.data(), 32, 8, 8, 1));
        EXPECT_EQ(destination, std::vector<uint8_t>(8 * 8 * 16, 0xEE));
    }
    std::vector<uint8_t> destination(8 * 8 * 4, 0xEE);
    EXPECT_FALSE(ConvertImageData(kFormatD32_SFloat, blocks.data(), kFormatRGBA8_UNorm, destination.data(), 32, 8, 8, 1));
    EXPECT_FALSE(ConvertImageData(kFormatRGBA8_UNorm, blocks.data(), kFormatRGBA_DXT5_UNorm, destination.data(), 32, 8, 8, 1));
    EXPECT_FALSE(ConvertImageData(kFormatRGBA8_UNorm, nullptr, kFormatRGBA8_UNorm, destination.data(), 32, 8, 8, 1));
    EXPECT_EQ(destination, std::vector<uint8_t>(8 * 8 * 4, 0xEE));
}
} // namespace convert_image_data_tests

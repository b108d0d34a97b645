// Upload helpers: mip levels skipped for quality and for the device's size limit, the bytes they
// save, and the formats HDR block textures decode into.
#include <gtest/gtest.h>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/GfxDevice/TextureUploadUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The shared capabilities record, restored after each test.
class TextureUploadUtility : public ::testing::Test
{
protected:
    void SetUp() override { m_Saved = GetGraphicsCaps(); }
    void TearDown() override { GetGraphicsCaps() = m_Saved; }

private:
    GraphicsCaps m_Saved;
};
} // namespace

TEST_F(TextureUploadUtility, MipsToSkip)
{
    struct Case
    {
        int request, mipCount, width, height;
        bool keepOneMore;
        int maxSize, expected;
    };
    const Case cases[] = {
        {3, 7, 64, 16, false, 4096, 1},     // 16 >> 2 is below 8
        {3, 7, 64, 16, true, 4096, 0},      // and one level more kept
        {2, 9, 256, 256, false, 4096, 2},   // the request as it stands
        {2, 9, 256, 256, true, 4096, 1},    //
        {0, 14, 8192, 8192, false, 2048, 2}, // the size limit forces two levels
        {1, 14, 8192, 8192, true, 2048, 2},  // and wins over keeping one more
        {5, 3, 1024, 1024, false, 4096, 2}, // at most mipCount - 1
        {0, 1, 8192, 8192, false, 2048, 0}, // a single level cannot be skipped
        {-3, 9, 256, 256, false, 4096, 0},  // a negative request asks for nothing
        {40, 9, 256, 256, false, 4096, 5},  // shifts past the width stop at 8 texels
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().maxTextureSize = c.maxSize;
        EXPECT_EQ(c.expected, CalculateMipsToSkip(c.request, c.mipCount, c.width, c.height, c.keepOneMore))
            << c.request << " of " << c.mipCount << " for " << c.width << "x" << c.height;
    }
}

TEST_F(TextureUploadUtility, SkippingAddsTheLevelsBytesAndHalvesTheSize)
{
    GetGraphicsCaps().maxTextureSize = 2048;
    uint64_t bytes = 100;
    int width = 8192, height = 4096, skipped = -1;
    EXPECT_TRUE(SkipMipLevels(0, kFormatRGBA8_UNorm, 14, bytes, width, height, skipped, false));
    EXPECT_EQ(2, skipped);
    EXPECT_EQ(2048, width);
    EXPECT_EQ(1024, height);
    EXPECT_EQ(100u + 8192u * 4096u * 4u + 4096u * 2048u * 4u, bytes);

    bytes = 0;
    width = 8192;
    height = 8192;
    EXPECT_FALSE(SkipMipLevels(0, kFormatRGBA8_UNorm, 1, bytes, width, height, skipped, false))
        << "one level that stays too large";
    EXPECT_EQ(0, skipped);
    EXPECT_EQ(0u, bytes);
}

TEST_F(TextureUploadUtility, HdrBlockFormatsDecodeToFloatWhereTheDeviceHasIt)
{
    struct Case
    {
        int format;
        bool half, rgb9e5;
        int expected;
    };
    const Case cases[] = {
        {kTexFormatBC6H, true, false, kTexFormatRGBAHalf},
        {kTexFormatBC6H, false, true, kTexFormatRGBA32},
        {kTexFormatASTC_HDR_4x4, false, true, kTexFormatRGB9e5Float},
        {kTexFormatASTC_HDR_12x12, true, true, kTexFormatRGB9e5Float},
        {kTexFormatASTC_HDR_12x12, true, false, kTexFormatRGBA32},
        {kTexFormatASTC_4x4, true, true, kTexFormatRGBA32},
        {kTexFormatBC6H + 1, true, true, kTexFormatRGBA32},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().formatUsage[kFormatRGBA16_SFloat] = c.half ? 1u : 0u;
        GetGraphicsCaps().formatUsage[kFormatRGB9E5_UFloat] = c.rgb9e5 ? 1u : 0u;
        EXPECT_EQ(c.expected, GetDecompressionFormat(c.format)) << c.format;
    }
}

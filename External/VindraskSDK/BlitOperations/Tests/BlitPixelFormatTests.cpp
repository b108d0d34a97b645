/*
 * Checks the pixel format records, the converter format list and the channel conversion rules that
 * blitting builds on. The record tests compare each record with a table written by hand and pin
 * what formats without a record get. The channel tests pin exact results, in places as bit
 * patterns, for rounding, clamping, NaN and the limits of 8-bit, 16-bit, half and shared-exponent
 * values. The tests share no state that changes, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <limits>
#include "External/VindraskSDK/BlitOperations/BlitChannelRules.h"
#include "External/VindraskSDK/BlitOperations/BlitPixelFormats.h"
#include "Runtime/Math/RGB9E5.h"

namespace
{
// One expected record. For kind 1 a mask follows from bits and shift: red of format 7 has 5 bits
// at shift 11, so 0x1F << 11 = 0xF800. For kinds 2 and 4 a channel that is present counts as 1 bit
// and its shift is its position in the pixel: in format 6 red follows alpha, so it has shift 1 and
// mask 0x2.
struct DescRow
{
    uint32_t format, kind, bytes, alphaBits, redBits, greenBits, blueBits, alphaShift, redShift, greenShift, blueShift,
        alphaMask, redMask, greenMask, blueMask;
};

// The 24 records, written out field by field.
const DescRow kDescRows[] = {
    {1, 1, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0},
    {2, 1, 2, 4, 4, 4, 4, 12, 8, 4, 0, 0xF000, 0xF00, 0xF0, 0xF},
    {3, 1, 3, 0, 8, 8, 8, 0, 0, 8, 16, 0, 0xFF, 0xFF00, 0xFF0000},
    {4, 1, 4, 8, 8, 8, 8, 24, 0, 8, 16, 0xFF000000, 0xFF, 0xFF00, 0xFF0000},
    {5, 1, 4, 8, 8, 8, 8, 0, 8, 16, 24, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {6, 2, 16, 1, 1, 1, 1, 0, 1, 2, 3, 0x1, 0x2, 0x4, 0x8},
    {7, 1, 2, 0, 5, 6, 5, 0, 11, 5, 0, 0, 0xF800, 0x7E0, 0x1F},
    {8, 1, 3, 0, 8, 8, 8, 0, 16, 8, 0, 0, 0xFF0000, 0xFF00, 0xFF},
    {9, 1, 2, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0, 0},
    {13, 1, 2, 4, 4, 4, 4, 0, 12, 8, 4, 0xF, 0xF000, 0xF00, 0xF0},
    {14, 1, 4, 8, 8, 8, 8, 24, 16, 8, 0, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
    {15, 4, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x1, 0, 0},
    {16, 4, 4, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0x1, 0x2, 0},
    {17, 4, 8, 1, 1, 1, 1, 3, 0, 1, 2, 0x8, 0x1, 0x2, 0x4},
    {18, 2, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x1, 0, 0},
    {19, 2, 8, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0x1, 0x2, 0},
    {20, 2, 16, 1, 1, 1, 1, 3, 0, 1, 2, 0x8, 0x1, 0x2, 0x4},
    {21, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {22, 0, 4, 0, 9, 9, 9, 0, 0, 9, 18, 0, 0x1FF, 0x3FE00, 0x7FC0000},
    {23, 2, 12, 0, 1, 1, 1, 0, 0, 1, 2, 0, 0x1, 0x2, 0x4},
    {62, 1, 2, 0, 8, 8, 0, 0, 0, 8, 0, 0, 0xFF, 0xFF00, 0},
    {63, 1, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0},
    {1000, 1, 4, 8, 8, 8, 8, 0, 24, 16, 8, 0xFF, 0xFF000000, 0xFF0000, 0xFF00},
    {1002, 1, 2, 1, 5, 5, 5, 15, 10, 5, 0, 0x8000, 0x7C00, 0x3E0, 0x1F},
};

TEST(BlitPixelFormats, EveryRecordHoldsItsFields)
{
    for (const DescRow& row : kDescRows)
    {
        SCOPED_TRACE(row.format);
        const PixelFormatDesc& d = *GetPixelFormatDesc(static_cast<TextureFormat>(row.format));
        EXPECT_EQ(d.GetKind(), row.kind);
        EXPECT_EQ(d.GetBytesPerPixel(), row.bytes);
        EXPECT_EQ(d.GetLuminanceBits(), 0u);
        EXPECT_EQ(d.GetAlphaBits(), row.alphaBits);
        EXPECT_EQ(d.GetRedBits(), row.redBits);
        EXPECT_EQ(d.GetGreenBits(), row.greenBits);
        EXPECT_EQ(d.GetBlueBits(), row.blueBits);
        EXPECT_EQ(d.GetAlphaShift(), row.alphaShift);
        EXPECT_EQ(d.GetRedShift(), row.redShift);
        EXPECT_EQ(d.GetGreenShift(), row.greenShift);
        EXPECT_EQ(d.GetBlueShift(), row.blueShift);
        EXPECT_EQ(d.luminanceMask, 0u);
        EXPECT_EQ(d.alphaMask, row.alphaMask);
        EXPECT_EQ(d.redMask, row.redMask);
        EXPECT_EQ(d.greenMask, row.greenMask);
        EXPECT_EQ(d.blueMask, row.blueMask);
        // The two unset bit ranges stay zero.
        EXPECT_EQ(d.word0 >> 28, 0u);
        EXPECT_EQ(d.word1 >> 30, 0u);
    }
}

TEST(BlitPixelFormats, FormatsWithoutARecordGetTheAlpha8One)
{
    const PixelFormatDesc* alpha8 = GetPixelFormatDesc(kTexFormatAlpha8);
    // The values probe the edges of the gaps between records, such as 24 just after 23 and 61 just
    // before 62. Pointers are compared, so these formats must share the Alpha8 record itself.
    for (uint32_t f : {0u, 10u, 11u, 12u, 24u, 34u, 47u, 61u, 64u, 71u, 999u, 1001u, 1003u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(f);
        EXPECT_EQ(GetPixelFormatDesc(static_cast<TextureFormat>(f)), alpha8);
    }
}

TEST(BlitPixelFormats, ConverterIndicesFollowTheFormatList)
{
    int found = 0;
    for (uint32_t f = 0; f < 1100; ++f)
    {
        const int index = GetConverterFormatIndex(static_cast<TextureFormat>(f));
        if (index < 0)
            continue;
        ++found;
        // An index must lead back to the format it came from, so no two formats can share one.
        // With found equal to the list length, each list entry is then reached exactly once.
        EXPECT_EQ(static_cast<uint32_t>(kConverterFormats[index]), f);
    }
    EXPECT_EQ(found, kConverterFormatCount);
    EXPECT_EQ(GetConverterFormatIndex(kTexFormatYUY2), -1);
    EXPECT_EQ(GetConverterFormatIndex(kTexFormatDXT1), -1);
    EXPECT_EQ(GetConverterFormatIndex(static_cast<TextureFormat>(0xFFFFFFFFu)), -1);
    EXPECT_EQ(GetConverterFormatIndex(kTexFormatARGB32), 0);
    EXPECT_EQ(GetConverterFormatIndex(kTexFormatRGB9e5Float), 23);
}

TEST(BlitPixelFormats, FloatClassIsTheHalfFloatAndSharedExponentFormats)
{
    for (uint32_t f = 0; f < 1003; ++f)
    {
        // Format 21 lies inside the run of numbers but is not a float format, while 22 is one
        // although its record has kind 0, so neither a plain range nor the kind decides this.
        const bool expected = (f >= 15 && f <= 20) || f == 6 || f == 22 || f == 23;
        EXPECT_EQ(IsBlitFloatFormat(static_cast<TextureFormat>(f)), expected) << f;
    }
}

TEST(BlitChannelRules, LuminanceTableEntriesAreTruncatedSinglePrecisionProducts)
{
    for (int i = 0; i < 256; ++i)
    {
        const volatile float fi = static_cast<float>(i);
        EXPECT_EQ(kLuminanceTable[i].red, static_cast<int>(fi * 0.299f)) << i;
        EXPECT_EQ(kLuminanceTable[i].green, static_cast<int>(fi * 0.587f)) << i;
        EXPECT_EQ(kLuminanceTable[i].blue, static_cast<int>(fi * 0.114f)) << i;
    }
    // Each part is truncated on its own, 76.2 to 76, 149.7 to 149 and 29.07 to 29, so full white
    // sums to 254, not 255.
    EXPECT_EQ(kLuminanceTable[255].red + kLuminanceTable[255].green + kLuminanceTable[255].blue, 254);
}

TEST(BlitChannelRules, BytesRoundTripThroughFloat)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(BlitByteToFloat(1)), 0x3B808081u);
    EXPECT_EQ(BlitByteToFloat(255), 1.0f);
    for (uint32_t v = 0; v < 256; ++v)
        EXPECT_EQ(BlitFloatToByte(BlitByteToFloat(v)), v);
    EXPECT_EQ(BlitFloatToByte(-0.0f), 0);
    EXPECT_EQ(BlitFloatToByte(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(BlitFloatToByte(1.0f), 255);
    EXPECT_EQ(BlitFloatToByte(0.5f), 128);
    EXPECT_EQ(BlitFloatToByte(2.0f), 255);
    EXPECT_EQ(BlitFloatToByte(-3.0f), 0);
}

TEST(BlitChannelRules, SixteenBitsClampBeforeConverting)
{
    EXPECT_EQ(BlitFloatToUnorm16(1.5f), 65535);
    EXPECT_EQ(BlitFloatToUnorm16(-0.5f), 0);
    EXPECT_EQ(BlitFloatToUnorm16(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(BlitFloatToUnorm16(std::numeric_limits<float>::infinity()), 65535);
    // 0.25 x 65535 = 16383.75 gives 16383: this conversion truncates, unlike the 8-bit one, which
    // takes 127.5 to 128.
    EXPECT_EQ(BlitFloatToUnorm16(0.25f), 16383);
    EXPECT_EQ(BlitFloatToUnorm16(1.0f), 65535);
    EXPECT_EQ(BlitUnorm16ToFloat(65535), 1.0f);
}

struct HalfCase
{
    // Kept as bits because -0.0 compares equal to 0.0 and NaN compares equal to nothing.
    uint32_t floatBits;
    uint16_t half;
};

TEST(BlitChannelRules, FloatToHalfRoundsThroughTheExponentTable)
{
    // 65520 lies halfway between 65504, the largest finite half, and 65536; 2^-25 lies halfway
    // between 0 and 2^-24. Both ties go up, the first one to infinity.
    const HalfCase cases[] = {
        {0x3F800000u, 0x3C00}, // 1.0
        {0x477FE000u, 0x7BFF}, // 65504
        {0x477FF000u, 0x7C00}, // 65520: infinity
        {0x33000000u, 0x0001}, // 2^-25: the smallest denormal
        {0x32800000u, 0x0000}, // 2^-26
        {0x7FC00000u, 0x7F00}, // quiet NaN
        {0x7F800000u, 0x7C00}, // infinity
        {0xFF800000u, 0xFC00}, // -infinity
        {0xBF800000u, 0xBC00}, // -1.0
        {0x80000000u, 0x8000}, // -0.0
    };
    for (const HalfCase& c : cases)
        EXPECT_EQ(FloatToHalf(std::bit_cast<float>(c.floatBits)), c.half) << std::hex << c.floatBits;
}

TEST(BlitChannelRules, HalfToFloatIsExact)
{
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x03FF), 1023.0f * std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(HalfToFloat(0x8000)), 0x80000000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(HalfToFloat(0x7C00)), 0x7F800000u);
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7C01)));
    // The mantissa moves up by 13 bits, 1 << 13 = 0x2000, and the NaN is not made quiet on the
    // way.
    EXPECT_EQ(std::bit_cast<uint32_t>(HalfToFloat(0x7C01)), 0x7F802000u);
    // Every finite half survives the trip through float and back.
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        // Exponent 31 holds the infinities and NaNs, which have single cases of their own.
        if ((h & 0x7C00) == 0x7C00)
            continue;
        ASSERT_EQ(FloatToHalf(HalfToFloat(static_cast<uint16_t>(h))), h) << std::hex << h;
    }
}

TEST(BlitChannelRules, SharedExponentPacksAndUnpacks)
{
    uint32_t word = 0;
    FloatToRGB9E5(1.0f, 0.5f, 0.0f, word);
    float back[4];
    RGB9E5ToFloat4(word, back);
    // The largest channel, 1.0, sets a step of 1/256 for all three, so 1.0 is stored as 256 and
    // 0.5 as 128, both exact.
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[1], 0.5f);
    EXPECT_EQ(back[2], 0.0f);
    EXPECT_EQ(back[3], 1.0f);
    FloatToRGB9E5(1e9f, -1.0f, std::numeric_limits<float>::quiet_NaN(), word);
    RGB9E5ToFloat4(word, back);
    // The largest value the format holds is 511 x 128 = 65408. 1e9 clamps to it, while negative
    // and NaN channels become 0.
    EXPECT_EQ(back[0], 65408.0f);
    EXPECT_EQ(back[1], 0.0f);
    EXPECT_EQ(back[2], 0.0f);
    FloatToRGB9E5(0.0f, 0.0f, 0.0f, word);
    EXPECT_EQ(word, 0u);
    // A largest channel that rounds up to 512 moves to the next exponent.
    FloatToRGB9E5(511.9f, 0.0f, 0.0f, word);
    RGB9E5ToFloat4(word, back);
    // With a step of 1, 511.9 rounds to 512, which does not fit in 9 bits. The next exponent has a
    // step of 2, and 256 x 2 = 512.
    EXPECT_EQ(back[0], 512.0f);
}
} // namespace

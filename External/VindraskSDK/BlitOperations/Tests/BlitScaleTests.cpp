/*
 * Runs BlitPixels over images whose size changes and compares the result with pixels worked out by
 * hand or by a plain reference formula. Positions are 16.16 fixed point, and integer channels are
 * truncated after each blend, first along the row and then between rows. The reference functions
 * take their positions from ComputeBilinearMapping, so they check sampling and blending but not
 * the mapping itself, which the tests with literal pixels pin. Refused calls must log a message
 * and leave the 0xEE fill of the target as it was. Random images come from fixed seeds, so a
 * failure repeats.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "External/VindraskSDK/BlitOperations/BlitChannelRules.h"
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "External/VindraskSDK/BlitOperations/BlitScale.h"
#include "Runtime/Testing/LogCapture.h"

namespace scale_tests
{
using Bytes = std::vector<uint8_t>;

// Wraps the vector as a tightly packed image, with no padding between rows. The image points into
// the vector's own memory, so the vector must not be resized or freed while the view is in use.
// Nothing here checks that bytesPerPixel fits the format.
ImageReference View(Bytes& data, int width, int height, TextureFormat format, int bytesPerPixel)
{
    return ImageReference(width, height, width * bytesPerPixel, format, data.data());
}

TEST(BlitScale, BilinearDoublingLandsOnTheLastSourcePixelUpToTheStepTruncation)
{
    Bytes src = {0, 255}, dst(4, 0xEE);
    BlitPixels(View(src, 2, 1, kTexFormatR8, 1), View(dst, 4, 1, kTexFormatR8, 1), kBlitModeBilinear);
    // The step is 65536 / 3 = 21845 with the rest dropped, so the last sample lies at 65535, just
    // short of pixel 1. Its weight is 255 of 256, and (255 x 255) >> 8 = 254.
    EXPECT_EQ(dst, (Bytes{0, 84, 169, 254}));
}

TEST(BlitScale, BilinearTwoByTwoToThreeByThree)
{
    Bytes src = {0, 100, 200, 255}, dst(9, 0xEE);
    BlitPixels(View(src, 2, 2, kTexFormatAlpha8, 1), View(dst, 3, 3, kTexFormatAlpha8, 1), kBlitModeBilinear);
    // The step of 32768 is exact here, so the last column and row hit their source pixels. The
    // centre blends along the rows first, (0 + 100) >> 1 = 50 and (200 + 255) >> 1 = 227, then
    // between them, (50 + 227) >> 1 = 138.
    EXPECT_EQ(dst, (Bytes{0, 50, 100, 100, 138, 177, 200, 227, 255}));
}

TEST(BlitScale, BilinearHalvingAveragesPairs)
{
    Bytes src = {10, 20, 30, 41, 200, 100, 7, 8}, dst(8, 0xEE); // RGBA32, 2 pixels per channel pair
    Bytes wide(16);
    for (int i = 0; i < 16; ++i)
        wide[i] = static_cast<uint8_t>(i * 13 + 5);
    BlitPixels(View(wide, 4, 1, kTexFormatRGBA32, 4), View(dst, 2, 1, kTexFormatRGBA32, 4), kBlitModeBilinear);
    for (int c = 0; c < 4; ++c)
    {
        // Halving samples at 0.5 and 2.5, between pixels, instead of lining up the two ends as
        // growing does. Both weights are 128, which makes the blend (a + b) >> 1.
        EXPECT_EQ(dst[c], (wide[c] + wide[4 + c]) >> 1) << c;
        EXPECT_EQ(dst[4 + c], (wide[8 + c] + wide[12 + c]) >> 1) << c;
    }
}

TEST(BlitScale, PointPicksNearestPixels)
{
    Bytes src = {10, 20, 30, 40}, half(2, 0), twice(4, 0);
    BlitPixels(View(src, 4, 1, kTexFormatR8, 1), View(half, 2, 1, kTexFormatR8, 1), kBlitModePoint);
    // Output x reads source pixel floor((x + 0.5) x 2), so x = 0 takes index 1 and x = 1 takes
    // index 3.
    EXPECT_EQ(half, (Bytes{20, 40}));
    Bytes two = {10, 20};
    BlitPixels(View(two, 2, 1, kTexFormatR8, 1), View(twice, 4, 1, kTexFormatR8, 1), kBlitModePoint);
    EXPECT_EQ(twice, (Bytes{10, 10, 20, 20}));
}

TEST(BlitScale, OnePixelWideSourceBlendsOnlyVertically)
{
    Bytes src = {0, 255}, dst(3 * 3, 0xEE);
    BlitPixels(View(src, 1, 2, kTexFormatR8, 1), View(dst, 3, 3, kTexFormatR8, 1), kBlitModeBilinear);
    // In this packed image the byte right of the first pixel is the next row's 255, so a
    // horizontal blend that did not stop at the edge would show in the columns.
    for (int x = 0; x < 3; ++x)
    {
        EXPECT_EQ(dst[x], 0);
        EXPECT_EQ(dst[3 + x], 127); // (255 x 128) >> 8
        EXPECT_EQ(dst[6 + x], 255);
    }
}

TEST(BlitScale, R16WeightsRowsLikeEveryOtherFormat)
{
    Bytes src = {0, 0, 0xFF, 0xFF}, dst(6, 0);
    BlitPixels(View(src, 1, 2, kTexFormatR16, 2), View(dst, 1, 3, kTexFormatR16, 2), kBlitModeBilinear);
    uint16_t v[3];
    std::memcpy(v, dst.data(), 6);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 32767);
    EXPECT_EQ(v[2], 65535);
}

TEST(BlitScale, ARGB1555ScalesThroughARGB32)
{
    // Opaque pure red and opaque black: the blend keeps alpha and narrows red back to 5 bits.
    Bytes src = {0x00, 0xFC, 0x00, 0x80}, dst(2 * 3, 0);
    BlitPixels(View(src, 2, 1, kTexFormatARGB1555, 2), View(dst, 3, 1, kTexFormatARGB1555, 2), kBlitModeBilinear);
    uint16_t v[3];
    std::memcpy(v, dst.data(), 6);
    // The source bytes are little-endian: 0x00, 0xFC is 0xFC00, alpha set and red 31, which widens
    // to 255 and narrows back to 31.
    EXPECT_EQ(v[0], 0xFC00);
    EXPECT_EQ(v[1], 0x8000 | (((255 * 128) >> 8 >> 3) << 10)); // 127 >> 3 = 15
    EXPECT_EQ(v[2], 0x8000); // the last pixel samples 65535: red (255 x 1) >> 8 = 0
}

TEST(BlitScale, PointScalingOfHalvesBlendsBilinearly)
{
    const uint16_t halves[8] = {0x0000, 0x0000, 0x0000, 0x3C00, 0x3C00, 0x3C00, 0x3C00, 0x3C00}; // black, white
    Bytes src(16), dst(8);
    std::memcpy(src.data(), halves, 16);
    BlitPixels(View(src, 2, 1, kTexFormatRGBAHalf, 8), View(dst, 1, 1, kTexFormatRGBAHalf, 8), kBlitModePoint);
    uint16_t out[4];
    std::memcpy(out, dst.data(), 8);
    EXPECT_EQ(out[0], 0x3800); // 0.5, not a copy of either pixel
    EXPECT_EQ(out[3], 0x3C00);
}

struct FloatFormatCase
{
    TextureFormat format;
    int bytes;
};

TEST(BlitScale, EveryFloatFormatBlendsHalfwayBetweenTwoPixels)
{
    // Pixel 0 all channels 0, pixel 1 all channels 1: doubling to 3 samples 0, 0.5 and 1.
    const FloatFormatCase cases[] = {{kTexFormatRFloat, 4},   {kTexFormatRGFloat, 8},  {kTexFormatRGBFloat, 12},
                                     {kTexFormatRGBAFloat, 16}, {kTexFormatARGBFloat, 16}, {kTexFormatRHalf, 2},
                                     {kTexFormatRGHalf, 4},   {kTexFormatRGBAHalf, 8}, {kTexFormatRGB9e5Float, 4}};
    for (const FloatFormatCase& c : cases)
    {
        SCOPED_TRACE(c.format);
        Bytes src(2 * c.bytes), dst(3 * c.bytes, 0xEE);
        const ImageReference s = View(src, 2, 1, c.format, c.bytes);
        Bytes zero(16, 0), one(16);
        const float ones[4] = {1, 1, 1, 1};
        std::memcpy(one.data(), ones, 16);
        // Written and read back through RGBAFloat, so every format has its own encoding.
        BlitPixels(ImageReference(1, 1, 16, kTexFormatRGBAFloat, zero.data()), ImageReference(1, 1, c.bytes, c.format, src.data()), kBlitModeCopy);
        BlitPixels(ImageReference(1, 1, 16, kTexFormatRGBAFloat, one.data()), ImageReference(1, 1, c.bytes, c.format, src.data() + c.bytes), kBlitModeCopy);
        BlitPixels(s, View(dst, 3, 1, c.format, c.bytes), kBlitModeBilinear);
        Bytes back(3 * 16);
        BlitPixels(View(dst, 3, 1, c.format, c.bytes), ImageReference(3, 1, 48, kTexFormatRGBAFloat, back.data()), kBlitModeCopy);
        float v[12];
        std::memcpy(v, back.data(), 48);
        // Indices 0, 4 and 8 are the red channel of the three RGBA pixels, the one channel that
        // every format in the list stores.
        EXPECT_EQ(v[0], 0.0f);
        EXPECT_EQ(v[4], 0.5f);
        EXPECT_EQ(v[8], 1.0f);
    }
}

// The refusal is for two float formats that differ. A float source with an integer target, and the
// reverse, do rescale, as the next two tests show.
TEST(BlitScale, DifferentFloatFormatsDoNotRescale)
{
    Bytes src(4 * 4, 0), dst(2 * 2, 0xEE);
    LogCapture capture;
    BlitPixels(View(src, 4, 1, kTexFormatRFloat, 4), View(dst, 2, 1, kTexFormatRHalf, 2), kBlitModeBilinear);
    EXPECT_TRUE(capture.Contains("Bilinear floating-point blitter is not supported for different pixel formats"));
    EXPECT_EQ(dst, Bytes(4, 0xEE));
}

TEST(BlitScale, FloatSourceScalesInItsFormatThenConverts)
{
    const float values[2] = {0.0f, 1.0f};
    Bytes src(8), dst(3 * 4, 0);
    std::memcpy(src.data(), values, 8);
    // The target bytes run alpha, red, green, blue, and the channels that RFloat lacks come out as
    // 1.0, hence 0xFF.
    BlitPixels(View(src, 2, 1, kTexFormatRFloat, 4), View(dst, 3, 1, kTexFormatARGB32, 4), kBlitModePoint);
    // The middle pixel samples position 0.5 in float: q(0.5) = 128, where 8-bit blending gives 127.
    EXPECT_EQ(dst, (Bytes{0xFF, 0, 0xFF, 0xFF, 0xFF, 128, 0xFF, 0xFF, 0xFF, 255, 0xFF, 0xFF}));
}

TEST(BlitScale, IntegerSourceConvertsThenScalesInTheFloatFormat)
{
    Bytes src = {0, 255}, dst(3 * 4, 0);
    BlitPixels(View(src, 2, 1, kTexFormatR8, 1), View(dst, 3, 1, kTexFormatRFloat, 4), kBlitModeBilinear);
    float out[3];
    std::memcpy(out, dst.data(), 12);
    EXPECT_EQ(out[0], 0.0f);
    // Blending after the conversion gives exactly 0.5; blending the bytes first would give 127 /
    // 255, about 0.498.
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], 1.0f);
}

TEST(BlitScale, MissingConverterStageIsReportedAndWritesNothing)
{
    // YUY2 has no bilinear sampler and no converters: the ARGB32 working format cannot be reached.
    Bytes src(4 * 2 * 2, 0x40), dst(2 * 2 * 2, 0xEE);
    LogCapture capture;
    BlitPixels(View(src, 4, 2, kTexFormatYUY2, 2), View(dst, 2, 2, kTexFormatYUY2, 2), kBlitModeBilinear);
    EXPECT_TRUE(capture.Contains("Remapping between formats 21 -> 5 is not supported"));
    EXPECT_EQ(dst, Bytes(8, 0xEE));

    // Into a converter format the same.
    Bytes argb(2 * 2 * 4, 0xEE);
    // Without clearing, the message from the first call would satisfy the next check.
    capture.Clear();
    BlitPixels(View(src, 4, 2, kTexFormatYUY2, 2), View(argb, 2, 2, kTexFormatARGB32, 4), kBlitModeBilinear);
    EXPECT_TRUE(capture.Contains("Remapping between formats 21 -> 5 is not supported"));
    EXPECT_EQ(argb, Bytes(16, 0xEE));
}

TEST(BlitScale, SizesBeyondTheFixedPointRangeAreRefused)
{
    // 32767 << 16 still fits a signed 32-bit integer, while 32768 << 16 is 2^31 and does not. The
    // limit holds for height as well as width, and on the float path too, which the second image
    // covers.
    Bytes big(32768, 0x80), dst(2, 0xEE);
    LogCapture capture;
    BlitPixels(View(big, 32768, 1, kTexFormatR8, 1), View(dst, 2, 1, kTexFormatR8, 1), kBlitModeBilinear);
    EXPECT_TRUE(capture.Contains("Scaling images larger than 32767 pixels on a side is not supported"));
    EXPECT_EQ(dst, Bytes(2, 0xEE));
    Bytes floats(32768 * 4, 0), floatDst(8, 0xEE);
    capture.Clear();
    BlitPixels(View(floats, 1, 32768, kTexFormatRFloat, 4), View(floatDst, 1, 2, kTexFormatARGB32, 4), kBlitModeBilinear);
    EXPECT_TRUE(capture.Contains("Scaling images larger than 32767"));
    EXPECT_EQ(floatDst, Bytes(8, 0xEE));

    // The largest size still scales, and a plain copy of a larger image is not a rescale.
    capture.Clear();
    Bytes largest(32767);
    // The edge lies mid-row, so the two samples must fall on either side of it, with no blending
    // across it.
    for (int i = 0; i < 32767; ++i)
        largest[i] = static_cast<uint8_t>(i < 16384 ? 0 : 200);
    BlitPixels(View(largest, 32767, 1, kTexFormatR8, 1), View(dst, 2, 1, kTexFormatR8, 1), kBlitModeBilinear);
    EXPECT_FALSE(capture.Contains("not supported"));
    EXPECT_EQ(dst, (Bytes{0, 200}));
    Bytes copy(32768, 0);
    BlitPixels(View(big, 32768, 1, kTexFormatR8, 1), View(copy, 32768, 1, kTexFormatR8, 1), kBlitModeBilinear);
    EXPECT_EQ(copy, big);
}

// The bilinear formula per channel, from the mapping and the weights, for 8-bit channels.
uint8_t ReferenceBilinear8(const Bytes& src, int sw, int sh, int channels, int c, int dw, int dh, int x, int y)
{
    const BlitAxisMapping mx = ComputeBilinearMapping(sw, dw), my = ComputeBilinearMapping(sh, dh);
    const uint32_t xi = mx.start + static_cast<uint32_t>(x) * static_cast<uint32_t>(mx.step);
    const uint32_t yi = my.start + static_cast<uint32_t>(y) * static_cast<uint32_t>(my.step);
    // The right and lower neighbours stop at the edge: a sample on the last pixel has j = sw - 1,
    // and j + 1 would lie outside the row.
    const int j = xi >> 16, j1 = std::min(j + 1, sw - 1), sy = yi >> 16, sy1 = std::min(sy + 1, sh - 1);
    // Only the top 8 of the 16 fraction bits become the weight, so a fraction of 21845 gives 85
    // and the left pixel gets 256 - 85 = 171.
    const uint32_t fx = (xi >> 8) & 255, fy = (yi & 0xFFFF) >> 8;
    const auto at = [&](int px, int row) { return static_cast<uint32_t>(src[(row * sw + px) * channels + c]); };
    // With one column j1 equals j and the horizontal weights add up to 256, so that pass would
    // return the pixel unchanged. Only the vertical blend is left.
    if (sw < 2)
        return static_cast<uint8_t>((at(j, sy) * (256 - fy) + at(j, sy1) * fy) >> 8);
    // The two truncations cannot be merged into one. For rows 0, 1 and 1, 2 sampled at the centre,
    // the passes give 0 and 1, then 0, while a single division of the sum would give 4 / 4 = 1.
    const uint32_t h0 = (at(j, sy) * (256 - fx) + at(j1, sy) * fx) >> 8;
    const uint32_t h1 = (at(j, sy1) * (256 - fx) + at(j1, sy1) * fx) >> 8;
    return static_cast<uint8_t>((h0 * (256 - fy) + h1 * fy) >> 8);
}

TEST(BlitScale, BilinearMatchesThePerChannelFormulaAtManySizes)
{
    std::mt19937 random(93);
    const struct
    {
        int sw, sh, dw, dh;
    } sizes[] = {{7, 5, 3, 2}, {3, 2, 7, 5}, {16, 16, 8, 8}, {1, 4, 5, 9}, {9, 1, 4, 1}, {13, 11, 13, 4}, {2, 2, 31, 17}};
    for (const auto& s : sizes)
        for (TextureFormat f : {kTexFormatRGBA32, kTexFormatRGB24, kTexFormatAlpha8})
        {
            const int channels = f == kTexFormatRGBA32 ? 4 : (f == kTexFormatRGB24 ? 3 : 1);
            Bytes src(s.sw * s.sh * channels), dst(s.dw * s.dh * channels);
            for (uint8_t& b : src)
                b = static_cast<uint8_t>(random());
            BlitPixels(View(src, s.sw, s.sh, f, channels), View(dst, s.dw, s.dh, f, channels), kBlitModeBilinear);
            for (int y = 0; y < s.dh; ++y)
                for (int x = 0; x < s.dw; ++x)
                    for (int c = 0; c < channels; ++c)
                        ASSERT_EQ(dst[(y * s.dw + x) * channels + c],
                                  ReferenceBilinear8(src, s.sw, s.sh, channels, c, s.dw, s.dh, x, y))
                            << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " format " << f << " at " << x
                            << "," << y << " channel " << c;
        }
}

struct PackedFormat
{
    TextureFormat format;
    int bytes;
    uint32_t precision; // weight bits
};

// The per-channel formula over the channel masks of the format record, weights quantised to k bits.
uint32_t ReferenceBilinearPacked(const Bytes& src, const PackedFormat& f, int sw, int sh, int dw, int dh, int x, int y)
{
    const BlitAxisMapping mx = ComputeBilinearMapping(sw, dw), my = ComputeBilinearMapping(sh, dh);
    const uint32_t xi = mx.start + static_cast<uint32_t>(x) * static_cast<uint32_t>(mx.step);
    const uint32_t yi = my.start + static_cast<uint32_t>(y) * static_cast<uint32_t>(my.step);
    const int j = xi >> 16, j1 = std::min(j + 1, sw - 1), sy = yi >> 16, sy1 = std::min(sy + 1, sh - 1);
    // With k weight bits a full weight is S = 2^k. For RGB565 k is 5, so a fraction of 0x8000
    // becomes 0x8000 >> 11 = 16 of 32, and the 6-bit green channel uses the same 5-bit weights.
    const uint64_t k = f.precision, S = 1ull << k;
    const uint64_t fx = k == 16 ? (xi & 0xFFFF) : ((xi >> (16 - k)) & (S - 1));
    const uint64_t fy = k == 16 ? (yi & 0xFFFF) : ((yi & 0xFFFF) >> (16 - k));
    const auto pixel = [&](int px, int row) {
        // Starts at zero because only 2 or 3 of its 4 bytes are copied in. The masks then match on
        // a little-endian machine, where the first byte is the lowest.
        uint32_t v = 0;
        std::memcpy(&v, &src[(row * sw + px) * f.bytes], f.bytes);
        return v;
    };
    const PixelFormatDesc& d = *GetPixelFormatDesc(f.format);
    uint32_t out = 0;
    for (uint32_t mask : {d.alphaMask, d.redMask, d.greenMask, d.blueMask})
    {
        // A channel the format lacks has mask 0, and __builtin_ctz of 0 is undefined.
        if (mask == 0)
            continue;
        const int shift = __builtin_ctz(mask);
        const auto ch = [&](int px, int row) { return static_cast<uint64_t>((pixel(px, row) & mask) >> shift); };
        uint64_t r;
        if (sw < 2)
            r = (ch(j, sy) * (S - fy) + ch(j, sy1) * fy) >> k;
        else
        {
            const uint64_t h0 = (ch(j, sy) * (S - fx) + ch(j1, sy) * fx) >> k;
            const uint64_t h1 = (ch(j, sy1) * (S - fx) + ch(j1, sy1) * fx) >> k;
            r = (h0 * (S - fy) + h1 * fy) >> k;
        }
        // The two weights of a blend add up to S, so r is never larger than the largest input and
        // cannot spill into the next channel.
        out |= static_cast<uint32_t>(r) << shift;
    }
    return out;
}

TEST(BlitScale, PackedFormatsBlendEachChannelInItsOwnWidth)
{
    const PackedFormat formats[] = {{kTexFormatRGB565, 2, 5}, {kTexFormatARGB4444, 2, 4}, {kTexFormatRGBA4444, 2, 4},
                                    {kTexFormatRG16, 2, 16},  {kTexFormatR16, 2, 16},     {kTexFormatBGR24, 3, 8}};
    const struct
    {
        int sw, sh, dw, dh;
    } sizes[] = {{7, 5, 3, 2}, {3, 2, 7, 5}, {1, 4, 5, 9}, {9, 1, 4, 1}, {2, 2, 13, 6}};
    std::mt19937 random(1093);
    for (const PackedFormat& f : formats)
        for (const auto& s : sizes)
        {
            Bytes src(s.sw * s.sh * f.bytes), dst(s.dw * s.dh * f.bytes);
            for (uint8_t& b : src)
                b = static_cast<uint8_t>(random());
            BlitPixels(View(src, s.sw, s.sh, f.format, f.bytes), View(dst, s.dw, s.dh, f.format, f.bytes), kBlitModeBilinear);
            for (int y = 0; y < s.dh; ++y)
                for (int x = 0; x < s.dw; ++x)
                {
                    uint32_t actual = 0;
                    std::memcpy(&actual, &dst[(y * s.dw + x) * f.bytes], f.bytes);
                    ASSERT_EQ(actual, ReferenceBilinearPacked(src, f, s.sw, s.sh, s.dw, s.dh, x, y))
                        << "format " << f.format << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " at "
                        << x << "," << y;
                }
        }
}

TEST(BlitScale, ConvertedRowsGiveWhatConvertingFirstGives)
{
    // RGB565 into RGBA32 scales in RGBA32 (the first working format either side has); the cached
    // source rows must hold exactly the rows a whole-image conversion makes.
    std::mt19937 random(7);
    // Width shrinks while height grows from 7 to 11, so neighbouring target rows need the same
    // source rows again, which exercises the cached ones.
    const int sw = 9, sh = 7, dw = 4, dh = 11;
    Bytes src(sw * sh * 2);
    for (uint8_t& b : src)
        b = static_cast<uint8_t>(random());
    Bytes converted(sw * sh * 4), expected(dw * dh * 4), actual(dw * dh * 4);
    BlitPixels(View(src, sw, sh, kTexFormatRGB565, 2), View(converted, sw, sh, kTexFormatRGBA32, 4), kBlitModeCopy);
    BlitPixels(View(converted, sw, sh, kTexFormatRGBA32, 4), View(expected, dw, dh, kTexFormatRGBA32, 4), kBlitModeBilinear);
    // Blending in RGB565 and widening afterwards would use 5-bit weights and could give other
    // bytes than the expected image.
    BlitPixels(View(src, sw, sh, kTexFormatRGB565, 2), View(actual, dw, dh, kTexFormatRGBA32, 4), kBlitModeBilinear);
    EXPECT_EQ(actual, expected);

    // Point mode converts on the narrower side: into a wider RGBA32 image it samples RGBA32.
    Bytes widePoint(16 * 3 * 4), wideExpected(16 * 3 * 4);
    BlitPixels(View(converted, sw, sh, kTexFormatRGBA32, 4), View(wideExpected, 16, 3, kTexFormatRGBA32, 4), kBlitModePoint);
    BlitPixels(View(src, sw, sh, kTexFormatRGB565, 2), View(widePoint, 16, 3, kTexFormatRGBA32, 4), kBlitModePoint);
    EXPECT_EQ(widePoint, wideExpected);
}
} // namespace scale_tests

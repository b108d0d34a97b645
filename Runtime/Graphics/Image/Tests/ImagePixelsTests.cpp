// Pixel rectangles of images: the per-format reads and writes, the rectangle checks and their
// messages, and compressed reads that decode only the covering blocks.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Testing/LogCapture.h"

namespace image_pixels_tests
{
// The order of the checks shows where two of them fail at once: x = -1 with y = 14 breaks both the
// left and the top bound, and the expected text is the y one, 14 + 4 > 16. The rows with
// 2147483647 need a sum wider than 32 bits, since a wrapped 2147483647 + 1 is negative and would
// pass as inside.
TEST(ImagePixels, RectangleChecksNameTheLastFailingTest)
{
    uint8_t pixels[16 * 16 * 4] = {};
    const struct
    {
        int x, y, w, h;
        const char* message;
    } cases[] = {
        {0, 0, 0, 4, "Width and height must be positive"},
        {0, 0, 4, -1, "Width and height must be positive"},
        {-1, 0, 4, 4, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, -2, 4, 4, "Texture rectangle is out of bounds (-2 < 0)"},
        {-1, 14, 4, 4, "Texture rectangle is out of bounds (14 + 4 > 16)"},
        {13, 0, 4, 4, "Texture rectangle is out of bounds (13 + 4 > 16)"},
        {2147483647, 0, 1, 1, "Texture rectangle is out of bounds (2147483647 + 1 > 16)"},
        {0, 2147483647, 1, 1, "Texture rectangle is out of bounds (2147483647 + 1 > 16)"},
        {1, 1, 2147483647, 1, "Texture rectangle is out of bounds (1 + 2147483647 > 16)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        ColorRGBAf floats[16] = {};
        ColorRGBA32 bytes[16] = {};
        LogCapture capture;
        EXPECT_FALSE(GetImagePixels(pixels, 16, 16, kTexFormatRGBA32, c.x, c.y, c.w, c.h, floats));
        EXPECT_FALSE(GetImagePixels32(pixels, 16, 16, kTexFormatRGBA32, c.x, c.y, c.w, c.h, bytes));
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        // With a positive size, the size message must stay out of the log, so a bounds failure is
        // not reported as a size failure too.
        if (c.w > 0 && c.h > 0)
        {
            EXPECT_FALSE(capture.Contains("Width and height"));
        }
        capture.Clear();
        const ColorRGBAf colors[16] = {};
        // The claimed count of 2^30 covers every rectangle here but the last, so a short array
        // cannot be what refuses those. The array really holds 16 colours, so the call has to fail
        // before it reads by that count.
        EXPECT_FALSE(SetImagePixels(pixels, 16, 16, kTexFormatRGBA32, c.x, c.y, c.w, c.h, 1 << 30, colors));
    }
}

// One stored pixel and what the two readers must make of it: the float reader keeps the range, the
// byte reader clamps to 0..255.
struct ReadCase
{
    TextureFormat format;
    // In memory order; its length doubles as the format's bytes per pixel.
    std::vector<uint8_t> pixel;
    ColorRGBAf asFloat;
    ColorRGBA32 asBytes;
};

// Copies a value's own bytes, so multi-byte pixels get the host's byte order, just as if the image
// had been filled through a typed pointer.
std::vector<uint8_t> Bytes(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

TEST(ImagePixels, UncompressedReadsConvertPerFormat)
{
    // The expected bytes come from repeating the top bits: red 3 gives 3 << 3 | 3 >> 2 = 24, while
    // rounding 3 * 255 / 31 would give 25. Green 40 gives 160 | 2 = 162 and blue 17 gives 136 | 4
    // = 140.
    const uint16_t rgb565 = uint16_t(3 << 11 | 40 << 5 | 17);
    // The byte reader keeps the high byte, 0x12. Rounding 0x12FF / 257 = 18.9 would give 0x13, so
    // this value tells the two apart.
    const uint16_t r16 = 0x12FF;
    // As bytes, 0.5 is 127.5 and rounds up to 128, 2.0 clamps to 255, -1.0 clamps to 0 and 0.25 is
    // 63.75, so 64.
    const uint16_t half[4] = {FloatToHalf(0.5f), FloatToHalf(2.0f), FloatToHalf(-1.0f), FloatToHalf(0.25f)};
    const float rgbaf[4] = {0.25f, 1.5f, -0.5f, 0.75f};
    const float rf = 0.2f;
    const uint32_t e5 = 15u << 27 | 256u; // red 256 x 2^(15 - 15 - 9) = 0.5
    const ReadCase cases[] = {
        {kTexFormatAlpha8, {51}, {1, 1, 1, 0.2f}, {255, 255, 255, 51}},
        {kTexFormatRGB24, {51, 102, 153}, {0.2f, 0.4f, 0.6f, 1}, {51, 102, 153, 255}},
        {kTexFormatRGBA32, {51, 102, 153, 204}, {0.2f, 0.4f, 0.6f, 0.8f}, {51, 102, 153, 204}},
        {kTexFormatARGB32, {204, 51, 102, 153}, {0.2f, 0.4f, 0.6f, 0.8f}, {51, 102, 153, 204}},
        {kTexFormatBGRA32, {153, 102, 51, 204}, {0.2f, 0.4f, 0.6f, 0.8f}, {51, 102, 153, 204}},
        {kTexFormatRGB565, Bytes(&rgb565, 2), {3 / 31.0f, 40 / 63.0f, 17 / 31.0f, 1}, {24, 162, 140, 255}},
        {kTexFormatR16, Bytes(&r16, 2), {0x12FF / 65535.0f, 1, 1, 1}, {0x12, 255, 255, 255}},
        {kTexFormatRHalf, Bytes(half, 2), {0.5f, 1, 1, 1}, {128, 255, 255, 255}},
        {kTexFormatRGBAHalf, Bytes(half, 8), {0.5f, 2.0f, -1.0f, 0.25f}, {128, 255, 0, 64}},
        {kTexFormatRFloat, Bytes(&rf, 4), {0.2f, 1, 1, 1}, {51, 255, 255, 255}},
        {kTexFormatRGBAFloat, Bytes(rgbaf, 16), {0.25f, 1.5f, -0.5f, 0.75f}, {64, 255, 0, 191}},
        {kTexFormatRGB9e5Float, Bytes(&e5, 4), {0.5f, 0, 0, 1}, {128, 0, 0, 255}},
        {kTexFormatR8, {51}, {0.2f, 1, 1, 1}, {51, 255, 255, 255}},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // A 3 x 2 image whose pixel (2, 1) holds the case's bytes; the rest is 0.
        const size_t bpp = c.pixel.size();
        // The offsets below are built from the case's length, so a length that differs from the
        // format's real pixel size would put the pixel in the wrong place.
        ASSERT_EQ(bpp, GetBytesPerPixelForTextureFormat(c.format));
        std::vector<uint8_t> image(3 * 2 * bpp, 0);
        std::memcpy(&image[(1 * 3 + 2) * bpp], c.pixel.data(), bpp);
        ColorRGBAf f[2];
        ColorRGBA32 b[2];
        // The rectangle starts at x = 1 and is two wide, so the pixel at (2, 1) arrives as element
        // 1. A reader that ignored x or y would return zero bytes there instead.
        ASSERT_TRUE(GetImagePixels(image.data(), 3, 2, c.format, 1, 1, 2, 1, f));
        ASSERT_TRUE(GetImagePixels32(image.data(), 3, 2, c.format, 1, 1, 2, 1, b));
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(f[1].GetPtr()[i], c.asFloat.GetPtr()[i]) << "channel " << i;
        EXPECT_EQ(b[1], c.asBytes) << int(b[1].r) << " " << int(b[1].g) << " " << int(b[1].b) << " " << int(b[1].a);
    }
}

// Reading and writing support different sets of formats: BGRA32 reads in the test above but is
// refused for writing here, and RGBA4444 is refused for reading but written in the next test.
TEST(ImagePixels, FormatsWithoutReadersOrWritersAreRefused)
{
    // Sixteen bytes per pixel, enough for the widest format listed, four floats.
    uint8_t pixels[4 * 4 * 16] = {};
    ColorRGBAf colors[16] = {};
    ColorRGBA32 bytes[16] = {};
    for (TextureFormat f : {kTexFormatRGBA4444, kTexFormatBGR24, kTexFormatARGB4444, kTexFormatYUY2, kTexFormatRG16,
                            kTexFormatRGHalf, kTexFormatARGBFloat, kTexFormatABGR32})
    {
        LogCapture capture;
        EXPECT_FALSE(GetImagePixels(pixels, 4, 4, f, 0, 0, 2, 2, colors));
        EXPECT_FALSE(GetImagePixels32(pixels, 4, 4, f, 0, 0, 2, 2, bytes));
        const std::string expected = "Unsupported TextureFormat(" + std::to_string(f) + ") for GetPixel operations.";
        EXPECT_TRUE(capture.Contains(expected)) << capture.Text();
    }
    for (TextureFormat f : {kTexFormatBGRA32, kTexFormatBGR24, kTexFormatARGB4444, kTexFormatYUY2, kTexFormatRGBFloat,
                            kTexFormatARGBFloat, kTexFormatABGR32, kTexFormatDXT1, kTexFormatETC2_RGB})
    {
        // Refilled for each format, so that a refused call which wrote even one byte shows up in
        // the loop below.
        std::memset(pixels, 0x3C, sizeof(pixels));
        LogCapture capture;
        EXPECT_FALSE(SetImagePixels(pixels, 4, 4, f, 0, 0, 2, 2, 4, colors));
        const std::string expected = "Unsupported TextureFormat(" + std::to_string(f) + ") for SetPixel operations.";
        EXPECT_TRUE(capture.Contains(expected)) << capture.Text();
        for (uint8_t v : pixels)
            ASSERT_EQ(v, 0x3C);
    }
}

TEST(ImagePixels, SetPixelsWritesOnlyTheRectangle)
{
    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 0}, {0.2f, 0.4f, 0.6f, 0.8f}};
    std::vector<uint8_t> rgba(4 * 3 * 4, 0xEE);
    {
        LogCapture capture;
        // A 2 x 2 rectangle needs four colours and three are offered.
        EXPECT_FALSE(SetImagePixels(rgba.data(), 4, 3, kTexFormatRGBA32, 1, 1, 2, 2, 3, colors));
        EXPECT_TRUE(capture.Contains("Array size must be at least width*height"));
        // Here the count is right, but 3 + 2 = 5 runs past the width of 4.
        EXPECT_FALSE(SetImagePixels(rgba.data(), 4, 3, kTexFormatRGBA32, 3, 1, 2, 2, 4, colors));
        EXPECT_TRUE(capture.Contains("Texture rectangle is out of bounds"));
    }
    ASSERT_TRUE(SetImagePixels(rgba.data(), 4, 3, kTexFormatRGBA32, 1, 1, 2, 2, 4, colors));
    ColorRGBA32 back[4];
    // Reading back the same rectangle returns the colours in the order they were given, row by row
    // from (1, 1). Alpha 0.5 is 127.5 and comes back as 128.
    ASSERT_TRUE(GetImagePixels32(rgba.data(), 4, 3, kTexFormatRGBA32, 1, 1, 2, 2, back));
    EXPECT_EQ(back[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(back[1], ColorRGBA32(0, 255, 0, 128));
    EXPECT_EQ(back[3], ColorRGBA32(51, 102, 153, 204));
    // Pixel index is y * 4 + x, so the rectangle covers 5, 6, 9 and 10 and these are the eight
    // others. Their first byte still holds the fill, which also shows that the two refused calls
    // left them alone.
    for (int i : {0, 1, 2, 3, 4, 7, 8, 11})
        EXPECT_EQ(rgba[i * 4], 0xEE) << "pixel " << i << " is outside the rectangle";

    uint16_t packed[2] = {};
    // Starts at the third colour. Each channel becomes a nibble, red highest and alpha lowest:
    // blue with alpha 0 is 0x00F0, and 0.2, 0.4, 0.6, 0.8 times 15 are 3, 6, 9, 12, which gives
    // 0x369C.
    ASSERT_TRUE(SetImagePixels(packed, 2, 1, kTexFormatRGBA4444, 0, 0, 2, 1, 2, colors + 2));
    EXPECT_EQ(packed[0], 0x00F0);
    EXPECT_EQ(packed[1], 0x369C);
}

// Four void-extent ASTC blocks of constant colours.
std::vector<uint8_t> ConstantAstcBlocks(const std::vector<ColorRGBA32>& colors)
{
    std::vector<uint8_t> blocks;
    for (const ColorRGBA32& c : colors)
    {
        const uint8_t head[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // Eight head bytes plus four channels of two bytes make the 16 bytes of one ASTC block.
        // Blocks follow the order of the colours, so a two-block-wide image takes them row by row.
        blocks.insert(blocks.end(), head, head + 8);
        for (uint8_t v : {c.r, c.g, c.b, c.a})
        {
            blocks.push_back(v); // unorm16 v x 257: both bytes v
            blocks.push_back(v);
        }
    }
    return blocks;
}

TEST(ImagePixels, CompressedReadsDecodeOnlyTheCoveringBlocks)
{
    const std::vector<ColorRGBA32> colors = {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {130, 140, 150, 160}};
    const std::vector<uint8_t> blocks = ConstantAstcBlocks(colors); // 16 x 16 in 8 x 8 blocks
    const struct
    {
        int x, y, w, h;
        // The width of the decoded buffer is that of the blocks touched. Columns 5 to 6 stay in
        // the first block, so 8; columns 7 to 8 straddle two, so 16; columns 9 to 15 lie in the
        // second block only, so 8 again.
        int bufferWidth, blockSize;
    } regions[] = {{5, 5, 2, 2, 8, 8}, {7, 7, 2, 2, 16, 8}, {9, 0, 7, 3, 8, 8}, {0, 0, 16, 16, 16, 16}};
    for (const auto& r : regions)
    {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << " " << r.w << " x " << r.h);
        const DecompressedRegion region = DecompressImageRegion(blocks.data(), 16, 16, kTexFormatASTC_8x8, r.x, r.y, r.w, r.h);
        ASSERT_NE(region.pixels, nullptr);
        EXPECT_EQ(region.width, r.bufferWidth);
        EXPECT_EQ(region.blockSize, r.blockSize);
        EXPECT_FALSE(region.isFloat);
        // The caller owns the decoded buffer and frees it under the temporary label.
        TEVRA_FREE(kMemTempAlloc, region.pixels);

        std::vector<ColorRGBA32> out(size_t(r.w) * r.h);
        ASSERT_TRUE(GetImagePixels32(blocks.data(), 16, 16, kTexFormatASTC_8x8, r.x, r.y, r.w, r.h, out.data()));
        for (int i = 0; i < r.h; ++i)
            for (int j = 0; j < r.w; ++j)
            {
                // Picks the block that holds the texel: (8, 7) gives (7 / 8) * 2 + 8 / 8 = 1, the
                // second colour. The rectangle at (7, 7) meets all four blocks, one texel from
                // each.
                const ColorRGBA32& expected = colors[((r.y + i) / 8) * 2 + (r.x + j) / 8];
                EXPECT_EQ(out[size_t(i) * r.w + j], expected) << "pixel " << r.x + j << ", " << r.y + i;
            }
    }
    // The same blocks read as the HDR format must come back as float pixels, so callers have to
    // look at isFloat before they interpret the buffer.
    const DecompressedRegion hdr = DecompressImageRegion(blocks.data(), 16, 16, kTexFormatASTC_HDR_8x8, 5, 5, 2, 2);
    EXPECT_TRUE(hdr.isFloat);
    ASSERT_NE(hdr.pixels, nullptr);
    TEVRA_FREE(kMemTempAlloc, hdr.pixels);
}

// Partial reads of ETC-family blocks see the same texels as decoding the whole image.
TEST(ImagePixels, PartialReadsMatchTheWholeDecode)
{
    // A fixed seed gives the same blocks on every run, so a failure can be repeated.
    std::mt19937 random(94);
    // Neither block size divides the image evenly: 4 x 4 blocks leave two unused rows at the
    // bottom, and 5 x 5 blocks leave three unused columns at the right.
    const int width = 12, height = 10;
    for (TextureFormat format : {kTexFormatETC_RGB4, kTexFormatEAC_R, kTexFormatEAC_RG, kTexFormatETC2_RGB,
                                 kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8, kTexFormatASTC_5x5, kTexFormatASTC_4x4})
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        std::vector<uint8_t> blocks(size_t(ComputeTextureImageSize(width, height, format)));
        for (uint8_t& b : blocks)
            b = uint8_t(random());
        std::vector<ColorRGBA32> whole(width * height);
        // The full decode is the reference that each partial read is held against.
        ASSERT_TRUE(DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, blocks.data(), width, height,
                                                  whole.data()));
        // The whole image, a rectangle across the block edge between rows 3 and 4, one that
        // reaches the right and bottom edges, the very last pixel, and a single full-width row.
        const int rects[][4] = {{0, 0, 12, 10}, {5, 3, 2, 2}, {3, 6, 9, 4}, {11, 9, 1, 1}, {0, 4, 12, 1}};
        for (const auto& rect : rects)
        {
            std::vector<ColorRGBA32> out(size_t(rect[2]) * rect[3]);
            ASSERT_TRUE(GetImagePixels32(blocks.data(), width, height, format, rect[0], rect[1], rect[2], rect[3], out.data()));
            std::vector<ColorRGBAf> floats(out.size());
            ASSERT_TRUE(GetImagePixels(blocks.data(), width, height, format, rect[0], rect[1], rect[2], rect[3], floats.data()));
            for (int i = 0; i < rect[3]; ++i)
                for (int j = 0; j < rect[2]; ++j)
                {
                    // Shifts the rectangle's pixel (j, i) back to image coordinates. In the
                    // rectangle at (5, 3), pixel (1, 1) is row 4, column 6, so 4 * 12 + 6 = 54.
                    const ColorRGBA32& expected = whole[size_t(rect[1] + i) * width + rect[0] + j];
                    ASSERT_EQ(out[size_t(i) * rect[2] + j], expected) << rect[0] + j << ", " << rect[1] + i;
                    ASSERT_FLOAT_EQ(floats[size_t(i) * rect[2] + j].g, expected.g / 255.0f);
                }
        }
    }
}

// Formats the decoder does not write are refused with the crunch message and leave the output
// as it was, instead of handing back a buffer nothing wrote.
TEST(ImagePixels, UndecodableCompressedReadsAreRefused)
{
    std::vector<uint8_t> blocks(16 * 16 * 2, 0x5A);
    const struct
    {
        TextureFormat format;
        // The PVRTC row asks for the left half of the image only; the full rectangle of that
        // format is accepted at the end of the test.
        int x, y, w, h;
    } cases[] = {
        {kTexFormatDXT5, 0, 0, 8, 8},          {kTexFormatBC7, 4, 4, 4, 4},
        {kTexFormatEAC_R_SIGNED, 4, 0, 4, 4},  {kTexFormatEAC_RG_SIGNED, 0, 0, 8, 8},
        {kTexFormatETC_RGB4Crunched, 0, 0, 8, 8}, {kTexFormatETC2_RGBA8Crunched, 4, 4, 2, 2},
        {kTexFormatPVRTC_RGBA4, 0, 0, 4, 8},   {kTexFormatDXT1Crunched, 0, 0, 8, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // Values that no call put there, sized for the largest rectangle, 8 x 8. Comparing the
        // full vectors afterwards shows that a refused read touched none of them.
        std::vector<ColorRGBA32> bytes(64, ColorRGBA32(1, 2, 3, 4));
        std::vector<ColorRGBAf> floats(64, ColorRGBAf(5, 6, 7, 8));
        LogCapture capture;
        EXPECT_FALSE(GetImagePixels32(blocks.data(), 8, 8, c.format, c.x, c.y, c.w, c.h, bytes.data()));
        EXPECT_FALSE(GetImagePixels(blocks.data(), 8, 8, c.format, c.x, c.y, c.w, c.h, floats.data()));
        EXPECT_TRUE(capture.Contains("Cannot access pixel data of compressed texture formats which cannot be partially "
                                     "decompressed (such as Crunch)."));
        EXPECT_EQ(bytes, std::vector<ColorRGBA32>(64, ColorRGBA32(1, 2, 3, 4)));
        EXPECT_EQ(floats, std::vector<ColorRGBAf>(64, ColorRGBAf(5, 6, 7, 8)));
    }
    // The whole of a PVRTC image can be read.
    std::vector<uint8_t> pvrtc(32, 0);
    std::vector<ColorRGBA32> whole(64);
    // At 4 bits a pixel, 8 x 8 pixels take the 32 bytes above. The refusal in the table therefore
    // depends on the rectangle being partial, not on the format alone.
    EXPECT_TRUE(GetImagePixels32(pvrtc.data(), 8, 8, kTexFormatPVRTC_RGBA4, 0, 0, 8, 8, whole.data()));
}
} // namespace image_pixels_tests

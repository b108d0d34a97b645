/*
 * Drives the public blit calls on small images and compares the resulting bytes: copying, placing
 * at an offset, flipping, clearing, and writing single float colours. Buffers are filled by
 * Numbered or with a marker such as 0xEE, so that moved pixels can be recognised and stray writes
 * show. View wraps a buffer for ordinary formats, while RawView sets the fields itself for a
 * format that the normal constructor strips of its data. The last test starts eight threads
 * together and checks their output against the same blits run one after another.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>
#include "External/VindraskSDK/BlitOperations/BlitFloatPixelWriter.h"
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/Testing/LogCapture.h"

namespace entry_tests
{
using Bytes = std::vector<uint8_t>;

// Passing 0 for rowBytes means tightly packed rows. The view points into the caller's buffer,
// which has to stay alive and keep its size while the view is used.
ImageReference View(Bytes& data, int width, int height, TextureFormat format, int bytesPerPixel, int rowBytes = 0)
{
    return ImageReference(width, height, rowBytes ? rowBytes : width * bytesPerPixel, format, data.data());
}

// A view over any format, Luminance8 included, which ordinary views refuse to carry pixels for.
class RawView : public ImageReference
{
public:
    RawView(int width, int height, int rowBytes, TextureFormat format, uint8_t* data)
    {
        // The fields are set after the base has been default-built, which goes round the
        // constructor's step of replacing the data pointer with null for formats like Luminance8.
        m_Width = width;
        m_Height = height;
        m_RowBytes = rowBytes;
        m_Format = format;
        m_Image = data;
    }
};

// Since 7 is odd, the first 256 bytes are all different and the pattern then repeats, so a shifted
// row or pixel shows up in small images.
Bytes Numbered(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

TEST(BlitEntryPoints, EmptyViewsChangeNothing)
{
    Bytes src = Numbered(5 * 4), dst(5 * 5 * 4, 0xEE);
    BlitPixels(View(src, 0, 5, kTexFormatRGBA32, 4), View(dst, 5, 5, kTexFormatRGBA32, 4), kBlitModeBilinear);
    // Here the source has pixels and the destination has no memory, so the call must return before
    // it writes.
    BlitPixels(View(src, 5, 1, kTexFormatRGBA32, 4), ImageReference(5, 5, 20, kTexFormatRGBA32, nullptr), kBlitModeCopy);
    BlitPixelsRect(View(src, 0, 5, kTexFormatRGBA32, 4), View(dst, 5, 5, kTexFormatRGBA32, 4), 1, 1);
    EXPECT_EQ(dst, Bytes(dst.size(), 0xEE));
    // Views of formats that carry no pixels keep no data.
    EXPECT_EQ(ImageReference(4, 4, 4, kTexFormatLuminance8, dst.data()).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(4, 4, 8, kTexFormatDXT1, dst.data()).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(-4, 4, 16, kTexFormatRGBA32, dst.data()).GetImageData(), nullptr);
}

TEST(BlitEntryPoints, CopyModeCopiesOrConvertsTheTopLeftRectangle)
{
    Bytes src = Numbered(8 * 8 * 4);
    // An 8 x 8 source and a 4 x 16 destination share 4 x 8 pixels. The same-format copy and the
    // converting copy are held to the same rectangle, and rows 8 to 15 must keep their fill.
    Bytes same(4 * 16 * 4, 0xEE), other(4 * 16 * 4, 0xEE);
    BlitPixels(View(src, 8, 8, kTexFormatRGBA32, 4), View(same, 4, 16, kTexFormatRGBA32, 4), kBlitModeCopy);
    BlitPixels(View(src, 8, 8, kTexFormatRGBA32, 4), View(other, 4, 16, kTexFormatARGB32, 4), kBlitModeCopy);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t* s = &src[(y * 8 + x) * 4];
            const uint8_t* a = &same[(y * 4 + x) * 4];
            const uint8_t* b = &other[(y * 4 + x) * 4];
            if (y < 8)
            {
                EXPECT_EQ(Bytes(a, a + 4), Bytes(s, s + 4));
                EXPECT_EQ(Bytes(b, b + 4), (Bytes{s[3], s[0], s[1], s[2]}));
            }
            else
            {
                EXPECT_EQ(Bytes(a, a + 4), Bytes(4, 0xEE));
                EXPECT_EQ(Bytes(b, b + 4), Bytes(4, 0xEE));
            }
        }
}

TEST(BlitEntryPoints, RectPlacesTheSourceClippedToTheDestination)
{
    Bytes src = Numbered(4 * 4), dst(8 * 5, 0xEE);
    BlitPixelsRect(View(src, 4, 4, kTexFormatR8, 1), View(dst, 8, 5, kTexFormatR8, 1), -2, 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // With offset (-2, 3), source columns 2 and 3 land in columns 0 and 1, and source rows
            // 0 and 1 in rows 3 and 4. The other two rows and columns are clipped away.
            const uint8_t expected = (x <= 1 && y >= 3) ? src[(y - 3) * 4 + (x + 2)] : 0xEE;
            EXPECT_EQ(dst[y * 8 + x], expected) << x << "," << y;
        }
    // Far outside, in any direction, or with offsets whose sums would wrap: nothing.
    for (const auto& offset : {std::pair{8, 0}, std::pair{0, -4}, std::pair{std::numeric_limits<int>::max(), 0},
                               std::pair{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}})
    {
        // Offset 8 starts at the first column past the right edge and -4 ends just above row 0, so
        // both touch the image without overlapping it. With the largest int, x + width would
        // overflow if added as int.
        Bytes untouched(8 * 5, 0xEE);
        BlitPixelsRect(View(src, 4, 4, kTexFormatR8, 1), View(untouched, 8, 5, kTexFormatR8, 1), offset.first, offset.second);
        EXPECT_EQ(untouched, Bytes(8 * 5, 0xEE)) << offset.first << "," << offset.second;
    }
}

TEST(BlitEntryPoints, IntersectRectKeepsTheOverlap)
{
    BlitRect a{0, 0, 8, 5};
    // The first rectangle is changed in place. Columns 0 to 7 and -2 to 1 share 0 and 1; rows 0 to
    // 4 and 3 to 6 share 3 and 4.
    IntersectRect(a, BlitRect{-2, 3, 4, 4});
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 3);
    EXPECT_EQ(a.width, 2);
    EXPECT_EQ(a.height, 2);
    BlitRect apart{0, 0, 2, 2};
    // Rectangles that do not meet must give size 0, not the negative difference 2 - 5 = -3.
    IntersectRect(apart, BlitRect{5, 5, 2, 2});
    EXPECT_EQ(apart.width, 0);
    EXPECT_EQ(apart.height, 0);
}

TEST(BlitEntryPoints, FlippedBlitsReadTheSourceBottomUp)
{
    Bytes src = Numbered(3 * 3 * 4), dst(3 * 3 * 4, 0);
    BlitPixelsFlipped(View(src, 3, 3, kTexFormatRGBA32, 4), View(dst, 3, 3, kTexFormatRGBA32, 4), kBlitModeCopy);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(0, std::memcmp(&dst[y * 12], &src[(2 - y) * 12], 12)) << y;
    Bytes placed(4 * 4 * 4, 0);
    // Three rows placed at y = 2 in a 4-row image leave room for two. The flip counts from the
    // source's full height, so its rows 2 and 1 are shown and row 0 falls off the bottom.
    BlitPixelsRectFlipped(View(src, 3, 3, kTexFormatRGBA32, 4), View(placed, 4, 4, kTexFormatRGBA32, 4), 1, 2);
    EXPECT_EQ(0, std::memcmp(&placed[(2 * 4 + 1) * 4], &src[2 * 12], 12));
    EXPECT_EQ(0, std::memcmp(&placed[(3 * 4 + 1) * 4], &src[1 * 12], 12));
}

TEST(BlitEntryPoints, FlipSwapsRowsAndKeepsPaddingAndTheMiddleRow)
{
    // 2 pixels of RGB24 in rows of 8 bytes: the two padding bytes of each row stay.
    Bytes image = Numbered(3 * 8), original = image;
    FlipPixelsY(View(image, 2, 3, kTexFormatRGB24, 3, 8));
    for (int y = 0; y < 3; ++y)
    {
        // For y = 1 the middle row is compared with itself, so it must come through the swap
        // unchanged.
        EXPECT_EQ(0, std::memcmp(&image[y * 8], &original[(2 - y) * 8], 6)) << y;
        EXPECT_EQ(0, std::memcmp(&image[y * 8 + 6], &original[y * 8 + 6], 2)) << y;
    }
    Bytes floats = Numbered(2 * 16), floatsOriginal = floats;
    FlipPixelsY(View(floats, 1, 2, kTexFormatRGBAFloat, 16));
    EXPECT_EQ(0, std::memcmp(floats.data(), &floatsOriginal[16], 16));
    EXPECT_EQ(0, std::memcmp(&floats[16], floatsOriginal.data(), 16));
    // A bottom-up view flips too.
    Bytes rows = Numbered(4 * 2), rowsOriginal = rows;
    // The view starts at the last of four 2-byte rows, at byte 6, and steps backwards. Flipping it
    // reverses the rows in memory just as for a top-down view.
    FlipPixelsY(ImageReference(2, 4, -2, kTexFormatR8, rows.data() + 6));
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(&rows[y * 2], &rowsOriginal[(3 - y) * 2], 2)) << y;
    // One row: nothing.
    Bytes single = Numbered(4), singleOriginal = single;
    FlipPixelsY(View(single, 4, 1, kTexFormatR8, 1));
    EXPECT_EQ(single, singleOriginal);
}

struct ClearCase
{
    // The before and after values hold a pixel as a little-endian number, of which the low bytes
    // are used. In mask, 1 selects the colour channels and 2 selects alpha.
    TextureFormat format;
    int bytes;
    uint32_t before;
    ColorRGBA32 color;
    uint32_t mask;
    uint32_t after;
};

TEST(BlitEntryPoints, ClearSetsTheChosenChannelBits)
{
    const ColorRGBA32 c(0x12, 0x34, 0x56, 0x78);
    // Channels are cut to their top bits: ARGB4444 takes 7, 1, 3, 5 from 0x78, 0x12, 0x34, 0x56,
    // giving 0x7135. R16 puts the red byte on top and leaves the low byte zero, 0x1200, where the
    // converter reference would repeat it as 0x1212. Selecting alpha changes nothing in RGB24,
    // which has none, while Luminance8 responds to alpha alone.
    const ClearCase cases[] = {
        {kTexFormatARGB4444, 2, 0x0000, c, 3, 0x7135},
        {kTexFormatARGB4444, 2, 0xA000, c, 1, 0xA135},
        {kTexFormatARGB4444, 2, 0xAFFF, c, 2, 0x7FFF},
        {kTexFormatRGB24, 3, 0xABCDEF, c, 2, 0xABCDEF},
        {kTexFormatRGB24, 3, 0x000000, c, 1, 0x563412},
        {kTexFormatR16, 2, 0xFFFF, ColorRGBA32(0x12, 0, 0, 0), 1, 0x1200},
        {kTexFormatARGB32, 4, 0x00000000, c, 3, 0x56341278},
        {kTexFormatRGB565, 2, 0x0000, ColorRGBA32(0xFF, 0x80, 0x08, 0xFF), 1, 0xFC01},
        {kTexFormatARGB1555, 2, 0x7FFF, ColorRGBA32(0, 0, 0, 0x80), 2, 0xFFFF},
        {kTexFormatLuminance8, 1, 0x44, c, 1, 0x44},
        {kTexFormatLuminance8, 1, 0x44, c, 2, 0x78},
    };
    for (const ClearCase& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << k.format << " mask " << k.mask);
        Bytes image(3 * 2 * k.bytes);
        for (int i = 0; i < 6; ++i)
            std::memcpy(&image[i * k.bytes], &k.before, k.bytes);
        ClearPixels(RawView(3, 2, 3 * k.bytes, k.format, image.data()), k.color, k.mask);
        for (int i = 0; i < 6; ++i)
        {
            // Zeroed first because fewer than four bytes may be copied in, and the rest must
            // compare as 0.
            uint32_t pixel = 0;
            std::memcpy(&pixel, &image[i * k.bytes], k.bytes);
            EXPECT_EQ(pixel, k.after) << "pixel " << i;
        }
    }
}

TEST(BlitEntryPoints, ClearRefusesFloatImages)
{
    Bytes image(4 * 8, 0x11);
    LogCapture capture;
    // The refusal has two parts, a log message and an untouched image; the 0x11 fill proves the
    // second.
    ClearPixels(View(image, 4, 1, kTexFormatRGBAHalf, 8), ColorRGBA32(1, 2, 3, 4), 3);
    EXPECT_TRUE(capture.Contains("Clearing float images not supported in player"));
    EXPECT_EQ(image, Bytes(32, 0x11));
}

struct WriterCase
{
    TextureFormat format;
    ColorRGBAf color;
    Bytes expected;
};

Bytes FloatBytes(std::initializer_list<float> values)
{
    Bytes b(values.size() * 4);
    std::memcpy(b.data(), values.begin(), b.size());
    return b;
}

TEST(BlitFloatPixelWriter, WritesEveryFormatItKnows)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Results are rounded to nearest: 0.25 * 255 = 63.75 gives 64 and 0.5 * 15 = 7.5 gives 8.
    // Integer formats clamp and take NaN as 0, whereas RFloat keeps -3.0. White in Luminance8 is
    // 255 here, unlike the 254 of the row converters. In RGB9e5Float, red 1.0 is mantissa 256 with
    // exponent 16, which makes 0x80000100.
    const ColorRGBAf c(1.0f, 0.5f, 0.0f, 0.25f);
    const WriterCase cases[] = {
        {kTexFormatAlpha8, c, {64}},
        {kTexFormatARGB4444, c, {0x80, 0x4F}},
        {kTexFormatRGBA4444, c, {0x04, 0xF8}},
        {kTexFormatRGB24, c, {255, 128, 0}},
        {kTexFormatBGR24, c, {0, 128, 255}},
        {kTexFormatRGBA32, c, {255, 128, 0, 64}},
        {kTexFormatARGB32, c, {64, 255, 128, 0}},
        {kTexFormatBGRA32, c, {0, 128, 255, 64}},
        {kTexFormatABGR32, c, {64, 0, 128, 255}},
        {kTexFormatRG16, c, {255, 128}},
        {kTexFormatR8, ColorRGBAf(2.0f, 0, 0, 0), {255}},
        {kTexFormatR8, ColorRGBAf(nan, 0, 0, 0), {0}},
        {kTexFormatRGB565, c, {0x00, 0xFC}},
        {kTexFormatR16, ColorRGBAf(1.5f, 0, 0, 0), {0xFF, 0xFF}},
        {kTexFormatR16, ColorRGBAf(-0.5f, 0, 0, 0), {0x00, 0x00}},
        {kTexFormatLuminance8, ColorRGBAf(1, 1, 1, 1), {255}},
        {kTexFormatARGB1555, c, {0x00, 0x7E}},
        {kTexFormatARGB1555, ColorRGBAf(0, 0, 0, 0.6f), {0x00, 0x80}},
        {kTexFormatARGBFloat, c, FloatBytes({0.25f, 1.0f, 0.5f, 0.0f})},
        {kTexFormatRFloat, ColorRGBAf(-3.0f, 0, 0, 0), FloatBytes({-3.0f})},
        {kTexFormatRGBFloat, c, FloatBytes({1.0f, 0.5f, 0.0f})},
        {kTexFormatRGBAFloat, c, FloatBytes({1.0f, 0.5f, 0.0f, 0.25f})},
        {kTexFormatRHalf, c, {0x00, 0x3C}},
        {kTexFormatRGHalf, c, {0x00, 0x3C, 0x00, 0x38}},
        {kTexFormatRGBAHalf, c, {0x00, 0x3C, 0x00, 0x38, 0x00, 0x00, 0x00, 0x34}},
        {kTexFormatRGB9e5Float, ColorRGBAf(1, 0, 0, 1), {0x00, 0x01, 0x00, 0x80}},
    };
    for (const WriterCase& k : cases)
    {
        SCOPED_TRACE(k.format);
        // One spare byte after the pixel catches a write that is too wide, such as four bytes for
        // RGB24.
        Bytes out(k.expected.size() + 1, 0xEE);
        EXPECT_TRUE(WriteFloatPixel(k.format, out.data(), k.color));
        EXPECT_EQ(Bytes(out.begin(), out.end() - 1), k.expected);
        EXPECT_EQ(out.back(), 0xEE); // nothing past the pixel
    }
}

TEST(BlitFloatPixelWriter, RefusesFormatsItDoesNotKnow)
{
    Bytes out(16, 0xEE);
    LogCapture capture;
    EXPECT_FALSE(WriteFloatPixel(kTexFormatYUY2, out.data(), ColorRGBAf(1, 1, 1, 1)));
    EXPECT_FALSE(WriteFloatPixel(kTexFormatDXT5, out.data(), ColorRGBAf(1, 1, 1, 1)));
    // 21 and 12 are the numeric values of YUY2 and DXT5, so this text depends on the TextureFormat
    // numbering.
    EXPECT_TRUE(capture.Contains("Unsupported TextureFormat(21) for SetPixel operations."));
    EXPECT_TRUE(capture.Contains("Unsupported TextureFormat(12) for SetPixel operations."));
    EXPECT_EQ(out, Bytes(16, 0xEE));
}

// Run in a process of its own, this is the first blit: eight threads build nothing twice and
// race on nothing (the thread sanitizer build checks it).
TEST(BlitEntryPoints, EightThreadsBlitFromAColdStart)
{
    constexpr int kThreads = 8;
    // One row per thread, so the table must have kThreads entries. Some pairs are direct and
    // others need an intermediate format, so different kinds of setup run at the same moment.
    const TextureFormat pairs[][2] = {{kTexFormatRGB24, kTexFormatARGB32},   {kTexFormatRGB565, kTexFormatRGBA32},
                                      {kTexFormatRGBAFloat, kTexFormatBGRA32}, {kTexFormatR8, kTexFormatRGBAHalf},
                                      {kTexFormatARGB4444, kTexFormatR16},   {kTexFormatRHalf, kTexFormatARGB32},
                                      {kTexFormatBGR24, kTexFormatAlpha8},   {kTexFormatRGBA32, kTexFormatARGB1555}};
    std::atomic<int> ready{0};
    std::vector<Bytes> results(kThreads), expected(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // 4096 bytes hold 16 x 16 pixels of up to 16 bytes. Rows are 256 bytes apart whatever
            // the format, so narrower pixels leave unused space at the end of a row.
            Bytes src = Numbered(16 * 16 * 16);
            results[t].assign(16 * 16 * 16, 0);
            // Each thread reports in and then waits for the other seven, so that the blits begin
            // as nearly together as possible. Without the wait, an early thread could finish the
            // first-use work alone.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            BlitPixels(ImageReference(16, 16, 16 * 16, pairs[t][0], src.data()),
                       ImageReference(8, 8, 16 * 8, pairs[t][1], results[t].data()), kBlitModeBilinear);
        });
    // The results may be read only after the join; until then the threads are still writing to
    // their own entries.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        Bytes src = Numbered(16 * 16 * 16);
        expected[t].assign(16 * 16 * 16, 0);
        // The same blits run again one at a time, giving the values that the simultaneous first
        // run must have produced. Bytes the blit does not reach are zero in both buffers.
        BlitPixels(ImageReference(16, 16, 16 * 16, pairs[t][0], src.data()),
                   ImageReference(8, 8, 16 * 8, pairs[t][1], expected[t].data()), kBlitModeBilinear);
        EXPECT_EQ(results[t], expected[t]) << t;
    }
}
} // namespace entry_tests

// CPU images: clipping views, owning and reformatting pixel blocks, and copies in every blit mode.
#include <gtest/gtest.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/ImageResampler.h"
#include "Runtime/Math/Color.h"

namespace image_tests
{
TEST(ImageReference, ClipImageKeepsTheRectangleInsideTheView)
{
    uint8_t pixels[8 * 8 * 4] = {};
    const ImageReference view(8, 8, 32, kTexFormatRGBA32, pixels);
    const struct
    {
        int x, y, w, h;
        int width, height;
        // In bytes from the first pixel, y * 32 + x * 4: a clip at (2, 3) starts at 3 * 32 + 8 =
        // 104.
        ptrdiff_t offset; // -1: no data
    } cases[] = {
        {-3, 2, 10, 100, 8, 6, 2 * 32},   // negative x moves to 0 and keeps the width
        {2, 3, 4, 2, 4, 2, 3 * 32 + 8},   // inside
        {6, 6, 10, 10, 2, 2, 6 * 32 + 24}, // cut at the right and bottom edges
        {8, 0, 4, 4, 0, 4, -1},           // starts at the right edge: empty
        {2147483647, 0, 1, 1, 0, 1, -1},  // a far start plus a width must not wrap around
        {0, 2147483647, 1, 1, 1, 0, -1},
        {3, 3, 2147483647, 2147483647, 5, 5, 3 * 32 + 12},
        {0, -5, 4, 4, 4, 4, 0},
        {1, 1, -2, 3, 0, 3, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
        // The size is limited by what is left after the start: from (3, 3), a huge rectangle keeps
        // 8 - 3 = 5 columns and rows. A negative width ends as 0, while the height is worked out
        // on its own and stays 3.
        const ImageReference clip = view.ClipImage(c.x, c.y, c.w, c.h);
        EXPECT_EQ(clip.GetWidth(), c.width);
        EXPECT_EQ(clip.GetHeight(), c.height);
        // The pitch and format carry over even when the clip is empty; only the data pointer is
        // dropped.
        EXPECT_EQ(clip.GetRowBytes(), 32);
        EXPECT_EQ(clip.GetFormat(), kTexFormatRGBA32);
        EXPECT_EQ(clip.GetImageData(), c.offset < 0 ? nullptr : pixels + c.offset);
    }
    // A DXT1 view has no data to start with, and its clip is a default view: pitch 0 as well,
    // unlike the empty clips above.
    const ImageReference empty = ImageReference(8, 8, 32, kTexFormatDXT1, pixels).ClipImage(0, 0, 4, 4);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_EQ(empty.GetRowBytes(), 0);
    EXPECT_EQ(empty.GetImageData(), nullptr);
}

TEST(Image, AllocatesOnlyValidViews)
{
    const Image rgba(5, 3, kTexFormatRGBA32);
    ASSERT_NE(rgba.GetImageData(), nullptr);
    // Five pixels of four bytes, with no padding by default.
    EXPECT_EQ(rgba.GetRowBytes(), 20);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rgba.GetImageData()) % 16, 0u);
    EXPECT_EQ(rgba.GetLabel().identifier, kMemImage.identifier);

    Image padded(kMemTexture);
    // Five RGB24 pixels take 15 bytes, so a pitch of 16 leaves one spare byte per row.
    padded.AllocateImageData(5, 3, kTexFormatRGB24, 16);
    EXPECT_EQ(padded.GetRowBytes(), 16);
    EXPECT_NE(padded.GetImageData(), nullptr);

    EXPECT_EQ(Image(4, 4, kTexFormatDXT5).GetImageData(), nullptr);
    EXPECT_EQ(Image(4, 4, kTexFormatLuminance8).GetImageData(), nullptr);
    EXPECT_EQ(Image(0, 4, kTexFormatRGBA32).GetImageData(), nullptr);
    // Rows of more than 2^31 bytes do not fit the view's row pitch: refused, nothing allocated.
    EXPECT_EQ(Image(1 << 29, 1, kTexFormatRGBAFloat).GetImageData(), nullptr);
}

TEST(Image, ReformatKeepsTheBlockUnlessItMustChange)
{
    Image image(8, 8, kTexFormatRGBA32);
    uint8_t* const block = image.GetImageData();
    std::memset(block, 0x5A, 8 * 8 * 4);

    // 4 x 4 RGB24 needs 48 bytes and the block has 256, so only the view's size, format and pitch
    // change.
    image.ReformatImage(4, 4, kTexFormatRGB24, 0);
    EXPECT_EQ(image.GetImageData(), block); // smaller without the exact flag: kept, bytes and all
    EXPECT_EQ(image.GetRowBytes(), 12);
    EXPECT_EQ(image.GetImageData()[0], 0x5A);

    image.ReformatImage(4, 4, kTexFormatRGB24, kReformatExactSize);
    EXPECT_EQ(image.GetImageData(), block); // the same size: kept

    // Now 24 bytes are wanted exactly, so the block may be replaced. The address is not compared,
    // since an allocator may hand the same one back.
    image.ReformatImage(4, 2, kTexFormatRGB24, kReformatExactSize);
    EXPECT_NE(image.GetImageData(), nullptr);
    EXPECT_EQ(image.GetHeight(), 2);

    image.ReformatImage(4, 4, kTexFormatDXT1, 0);
    EXPECT_EQ(image.GetImageData(), nullptr); // a view of a compressed format carries no pixels
    // After a format without pixels, the image must still be able to get storage again.
    image.ReformatImage(2, 2, kTexFormatR8, 0);
    EXPECT_NE(image.GetImageData(), nullptr);
}

TEST(Image, SetImageCopiesSizeFormatAndPixels)
{
    Image source(3, 2, kTexFormatRGBA32);
    for (int i = 0; i < 3 * 2 * 4; ++i)
        source.GetImageData()[i] = uint8_t(i * 7);
    // Starts smaller and in another format, so the copy has to take over size, format and storage,
    // not just bytes.
    Image copy(1, 1, kTexFormatAlpha8);
    copy.SetImage(source, 0);
    ASSERT_NE(copy.GetImageData(), nullptr);
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(copy.GetHeight(), 2);
    EXPECT_EQ(copy.GetFormat(), kTexFormatRGBA32);
    // Both images have 12-byte rows without padding, so one comparison of 24 bytes covers all the
    // pixels.
    EXPECT_EQ(0, std::memcmp(copy.GetImageData(), source.GetImageData(), 24));
    // Setting an image from itself must not lose its size.
    copy.SetImage(copy, 0);
    EXPECT_EQ(copy.GetWidth(), 3);
}

TEST(ImageReference, OffsetBlitsPlaceAndFlipTheSource)
{
    uint8_t rows[2][2] = {{1, 2}, {3, 4}};
    const ImageReference source(2, 2, 2, kTexFormatAlpha8, rows);
    uint8_t target[4 * 3] = {};
    ImageReference view(4, 3, 4, kTexFormatAlpha8, target);
    // Pixel (1, 1) is byte 1 * 4 + 1 = 5, and the second source row follows one target row later,
    // at 9.
    view.BlitImage(1, 1, source);
    const uint8_t placed[12] = {0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0};
    EXPECT_EQ(0, std::memcmp(target, placed, 12));
    // Row 0 gets the source's last row, 3 and 4, and row 1 gets 1 and 2. Row 2 still holds 0, 3,
    // 4, 0 from the blit before.
    view.BlitImageFlipped(0, 0, source);
    EXPECT_EQ(target[0], 3);
    EXPECT_EQ(target[4], 1);
    // Rows 0 and 2 trade places and the middle one stays: the 3 from byte 0 moves to byte 8, and
    // the 0 from byte 8 moves to byte 0.
    view.FlipImageY();
    EXPECT_EQ(target[8], 3);
    EXPECT_EQ(target[0], 0);
    // Mode 3 sets both the colour and the alpha bits; an Alpha8 pixel stores just the alpha, 9.
    view.ClearImage(ColorRGBA32(0, 0, 0, 9), 3);
    for (uint8_t v : target)
        EXPECT_EQ(v, 9);

    // Views without data are left alone.
    ImageReference none(4, 3, 4, kTexFormatDXT1, target);
    // This view was built on the target's own memory but dropped the pointer, so neither direction
    // of the blit may change the 9s.
    none.BlitImage(source, 0);
    none.FlipImageY();
    view.BlitImage(none, 0);
    EXPECT_EQ(target[0], 9);
}

// The high-quality mode picks its working format from the pair and rescales there.
TEST(ImageReference, HighQualityBlitResamplesInTheWorkingFormat)
{
    const struct
    {
        const char* name;
        TextureFormat source, destination;
        int sourceBytes, destinationBytes;
        // A flat source stays flat under any filter whose weights sum to one, so just the format
        // conversions can change the value. In the last case 0x1234 has red 2 and green 3, which
        // widen to 0x22 and 0x33.
        std::vector<uint8_t> pixel, expected; // a flat source pixel and the pixel it becomes
    } cases[] = {
        {"RGB565 to RGB565 through RGB24", kTexFormatRGB565, kTexFormatRGB565, 2, 2, {0x1F, 0xF8}, {0x1F, 0xF8}},
        {"RGBA32 to RGB24 in RGBA32", kTexFormatRGBA32, kTexFormatRGB24, 4, 3, {10, 20, 30, 40}, {10, 20, 30}},
        {"RGB24 to RGBA32 in RGB24", kTexFormatRGB24, kTexFormatRGBA32, 3, 4, {10, 20, 30}, {10, 20, 30, 255}},
        {"RGBA4444 to RGBA4444 through RGBA32", kTexFormatRGBA4444, kTexFormatRGBA4444, 2, 2, {0x34, 0x12}, {0x34, 0x12}},
        {"ARGB4444 to RG16 through ARGB32", kTexFormatARGB4444, kTexFormatRG16, 2, 2, {0x34, 0x12}, {0x22, 0x33}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> source(size_t(6) * 5 * c.sourceBytes);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = c.pixel[i % c.sourceBytes];
        std::vector<uint8_t> destination(size_t(3) * 2 * c.destinationBytes, 0xEE);
        ImageReference out(3, 2, 3 * c.destinationBytes, c.destination, destination.data());
        // Shrinks 6 x 5 to 3 x 2, so the sizes differ on both axes and a real rescale is needed.
        out.BlitImage(ImageReference(6, 5, 6 * c.sourceBytes, c.source, source.data()), kBlitModeHighQuality);
        for (size_t i = 0; i < destination.size(); ++i)
            EXPECT_EQ(destination[i], c.expected[i % c.destinationBytes]) << i;
    }
}
// A packed 16-bit image is widened, resampled and narrowed again, not merely copied.
TEST(ImageReference, HighQualityBlitOfRGB565GoesThroughRGB24)
{
    std::vector<uint16_t> source(8 * 4);
    // Neighbouring pixels differ in all three channels, so a filtered result cannot pass for a
    // plain copy of the top-left corner.
    for (int i = 0; i < 8 * 4; ++i)
        source[i] = uint16_t(((i * 5) % 32) << 11 | ((i * 9) % 64) << 5 | (31 - i % 32));
    const ImageReference in(8, 4, 16, kTexFormatRGB565, source.data());

    // Builds the expected result by hand in the three steps the blit must take: widen to RGB24,
    // resample to 3 x 3, narrow to RGB565.
    Image wide(8, 4, kTexFormatRGB24), scaled(3, 3, kTexFormatRGB24);
    wide.BlitImage(in, kBlitModeCopy);
    ASSERT_TRUE(ResampleImage(wide, scaled));
    std::vector<uint16_t> expected(9), copied(9), actual(9);
    ImageReference(3, 3, 6, kTexFormatRGB565, expected.data()).BlitImage(scaled, kBlitModeCopy);
    ImageReference(3, 3, 6, kTexFormatRGB565, copied.data()).BlitImage(in, kBlitModeCopy);
    ImageReference(3, 3, 6, kTexFormatRGB565, actual.data()).BlitImage(in, kBlitModeHighQuality);
    EXPECT_EQ(actual, expected);
    // Fails if the high-quality mode did no more than copy the top-left 3 x 3 pixels.
    EXPECT_NE(actual, copied);

    // No working format for the pair: nothing is written.
    std::vector<uint16_t> halves(9, 0x7777);
    std::vector<uint16_t> sourceHalves(8 * 4, 0x3C00);
    ImageReference(3, 3, 6, kTexFormatRHalf, halves.data())
        .BlitImage(ImageReference(8, 4, 16, kTexFormatRHalf, sourceHalves.data()), kBlitModeHighQuality);
    // The source holds 0x3C00 throughout, so even one written pixel would differ from the 0x7777
    // fill.
    EXPECT_EQ(halves, std::vector<uint16_t>(9, 0x7777));
}
} // namespace image_tests

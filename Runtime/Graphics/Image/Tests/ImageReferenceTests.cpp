/*
 * Checks when a view keeps the pointer it is given and how row addresses follow the pitch. The
 * tests compare addresses and sizes only, over small stack arrays.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include "Runtime/Graphics/Image/ImageReference.h"

namespace image_reference_tests
{
TEST(ImageReference, KeepsItsPixelsOnlyForPlainPixelFormats)
{
    uint8_t pixels[64] = {};
    for (uint32_t f = 0; f < 1010; ++f)
    {
        // The loop runs past 1002, the highest accepted value, so the gaps between the ranges are
        // tested as refusals too.
        const bool plain = (f >= 1 && f <= 9) || (f >= 13 && f <= 23) || f == 62 || f == 63 || f == 1000 || f == 1002;
        const auto format = static_cast<TextureFormat>(f);
        EXPECT_EQ(IsValidImageFormat(2, 2, format), plain) << f;
        const ImageReference view(2, 2, 16, format, pixels);
        EXPECT_EQ(view.GetImageData(), plain ? pixels : nullptr) << f;
        EXPECT_EQ(view.GetFormat(), format);
    }
}

TEST(ImageReference, EmptySizesCarryNoPixels)
{
    uint8_t pixels[16] = {};
    EXPECT_EQ(ImageReference(0, 4, 4, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(4, 0, 16, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(-1, 4, 16, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    const ImageReference view;
    EXPECT_EQ(view.GetImageData(), nullptr);
    EXPECT_EQ(view.GetWidth(), 0);
}

TEST(ImageReference, RowsFollowTheSignedPitch)
{
    uint8_t pixels[3 * 8] = {};
    const ImageReference down(2, 3, 8, kTexFormatRGBA32, pixels);
    EXPECT_EQ(down.GetRowPtr(2), pixels + 16);
    // A bottom-up view starts at the last row in memory: row 2 is 16 + 2 * -8 = 0, the start of
    // the array.
    const ImageReference up(2, 3, -8, kTexFormatRGBA32, pixels + 16);
    EXPECT_EQ(up.GetRowPtr(2), pixels);
    EXPECT_EQ(up.GetRowBytes(), -8);
}
} // namespace image_reference_tests

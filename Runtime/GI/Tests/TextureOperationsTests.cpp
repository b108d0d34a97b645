// Dilation and downsampling of GI images: holes take the alpha-weighted average of their
// non-empty neighbours of the same chart, box steps halve the image, and images too small for the
// neighbour sets (or with a mask of another size) are never read outside.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GI/ChartMask.h"
#include "Runtime/GI/TextureOperations.h"
#include "Runtime/Math/Half.h"

namespace
{
struct TextureOperationsTestImage
{
    int32_t width;
    int32_t height;
    std::vector<uint8_t> texels;

    TextureOperationsTestImage(int32_t w, int32_t h) : width(w), height(h), texels(size_t(w) * h * 4, 0) {}
    uint8_t* At(int32_t x, int32_t y) { return &texels[(size_t(y) * width + x) * 4]; }
    void Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        uint8_t* t = At(x, y);
        t[0] = r, t[1] = g, t[2] = b, t[3] = a;
    }
};
} // namespace

TEST(TextureOperations, OneOpaqueTexelFillsItsEightNeighboursAndTheCornersStayEmpty)
{
    TextureOperationsTestImage image(5, 5);
    image.Set(2, 2, 10, 20, 30, 255);
    TextureOperationsTestImage out(5, 5);
    DilateAndDownsample8(image.texels.data(), 5, 5, 0, 1, out.texels.data(), nullptr);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
        {
            const bool filled = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(filled ? 255 : 0, out.At(x, y)[3]) << x << "," << y;
            if (filled)
            {
                EXPECT_EQ(10, out.At(x, y)[0]);
                EXPECT_EQ(30, out.At(x, y)[2]);
            }
        }
}

TEST(TextureOperations, HoleTakesTheAlphaWeightedMix)
{
    TextureOperationsTestImage image(3, 2);
    image.Set(0, 0, 255, 0, 0, 255);
    image.Set(2, 0, 0, 0, 255, 51);
    // Fill the second row so that only the two texels of the first row neighbour... they are all
    // neighbours of (1, 0), so give the second row a chart of its own.
    ChartMask mask;
    std::vector<uint32_t> charts = {1, 1, 1, 2, 2, 2};
    mask.width = 3;
    mask.height = 2;
    mask.pixels = charts.data();
    TextureOperationsTestImage out(3, 2);
    DilateAndDownsample8(image.texels.data(), 3, 2, 0, 1, out.texels.data(), &mask);
    EXPECT_EQ(212, out.At(1, 0)[0]); // 5/6 of 255
    EXPECT_EQ(0, out.At(1, 0)[1]);
    EXPECT_EQ(42, out.At(1, 0)[2]); // 1/6 of 255
    EXPECT_EQ(153, out.At(1, 0)[3]);
    // The second row is another chart: nothing reaches it.
    EXPECT_EQ(0, out.At(1, 1)[3]);

    // Both neighbours of another chart than the hole: it stays empty.
    charts = {1, 2, 1, 3, 3, 3};
    DilateAndDownsample8(image.texels.data(), 3, 2, 0, 1, out.texels.data(), &mask);
    EXPECT_EQ(0, out.At(1, 0)[3]);
    mask.pixels = nullptr;
}

TEST(TextureOperations, DownsampleHalvesAndNothingCopiesUnchanged)
{
    TextureOperationsTestImage image(16, 8);
    for (size_t i = 0; i < image.texels.size(); ++i)
        image.texels[i] = uint8_t(i * 7);
    TextureOperationsTestImage out(16, 8);
    DilateAndDownsample8(image.texels.data(), 16, 8, 0, 0, out.texels.data(), nullptr);
    EXPECT_EQ(image.texels, out.texels);

    std::vector<uint8_t> quarter(4 * 2 * 4, 0xEE);
    DilateAndDownsample8(image.texels.data(), 16, 8, 2, 0, quarter.data(), nullptr);
    // Texel (0, 0) of the result averages the 4 x 4 block at the origin (two truncating steps).
    uint32_t first[4];
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t a = (uint32_t(*(image.At(0, 0) + k)) + *(image.At(1, 0) + k) + *(image.At(0, 1) + k) + *(image.At(1, 1) + k)) >> 2;
        const uint32_t b = (uint32_t(*(image.At(2, 0) + k)) + *(image.At(3, 0) + k) + *(image.At(2, 1) + k) + *(image.At(3, 1) + k)) >> 2;
        const uint32_t c = (uint32_t(*(image.At(0, 2) + k)) + *(image.At(1, 2) + k) + *(image.At(0, 3) + k) + *(image.At(1, 3) + k)) >> 2;
        const uint32_t d = (uint32_t(*(image.At(2, 2) + k)) + *(image.At(3, 2) + k) + *(image.At(2, 3) + k) + *(image.At(3, 3) + k)) >> 2;
        first[k] = (a + b + c + d) >> 2;
        EXPECT_EQ(first[k], quarter[k]) << k;
    }
}

TEST(TextureOperations, HalfFloatImagesDilateToo)
{
    std::vector<uint16_t> image(3 * 3 * 4, 0);
    const float red[4] = {2.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 4; ++k)
        image[(1 * 3 + 1) * 4 + k] = FloatToHalf(red[k]);
    std::vector<uint16_t> out(image.size(), 0);
    DilateAndDownsampleHalf(image.data(), 3, 3, 0, 1, out.data(), nullptr);
    EXPECT_EQ(2.0f, HalfToFloat(out[0]));
    EXPECT_EQ(1.0f, HalfToFloat(out[3]));
}

// Too small for the neighbour sets, or a mask that describes another image: copied undilated.
TEST(TextureOperations, SmallImagesAndForeignMasksAreCopiedUndilated)
{
    const struct
    {
        int32_t width;
        int32_t height;
    } sizes[] = {{1, 4}, {4, 1}, {1, 1}};
    for (const auto& size : sizes)
    {
        TextureOperationsTestImage image(size.width, size.height);
        image.Set(0, 0, 9, 9, 9, 255);
        TextureOperationsTestImage out(size.width, size.height);
        DilateAndDownsample8(image.texels.data(), size.width, size.height, 0, 3, out.texels.data(), nullptr);
        EXPECT_EQ(image.texels, out.texels) << size.width << " x " << size.height;
    }

    TextureOperationsTestImage image(4, 4);
    image.Set(0, 0, 9, 9, 9, 255);
    ChartMask small;
    std::vector<uint32_t> charts(4, 1);
    small.width = 2;
    small.height = 2;
    small.pixels = charts.data();
    TextureOperationsTestImage out(4, 4);
    DilateAndDownsample8(image.texels.data(), 4, 4, 0, 2, out.texels.data(), &small);
    EXPECT_EQ(image.texels, out.texels);
    small.pixels = nullptr;
}

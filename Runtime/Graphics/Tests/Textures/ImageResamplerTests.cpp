// The high-quality resampler: its filters on known rows, both directions of both axes, every
// channel form alike, float and 16-bit output, row pitches, and its refusals.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Graphics/Textures/ImageResampler.h"

namespace resampler_tests
{
struct CountingAllocator
{
    int allocations = 0;
    int frees = 0;
    bool refuse = false;

    static void* Allocate(size_t size, void* user)
    {
        CountingAllocator* self = static_cast<CountingAllocator*>(user);
        ++self->allocations;
        return self->refuse ? nullptr : ::operator new(size);
    }
    static void Free(void* pointer, void* user)
    {
        ++static_cast<CountingAllocator*>(user)->frees;
        ::operator delete(pointer);
    }
    ResampleAllocator Record()
    {
        ResampleAllocator allocator;
        allocator.allocate = &Allocate;
        allocator.free = &Free;
        allocator.userData = this;
        return allocator;
    }
};

std::vector<uint8_t> Resample8(const std::vector<uint8_t>& input, int inW, int inH, int outW, int outH, int channels,
                               ResampleFilter horizontal, ResampleFilter vertical)
{
    CountingAllocator counter;
    std::vector<uint8_t> output(size_t(outW) * outH * channels, 0xCD);
    EXPECT_TRUE(ResamplePixels(counter.Record(), input.data(), inW, inH, 0, output.data(), outW, outH, 0, channels,
                               kResampleChannelUInt8, horizontal, vertical));
    EXPECT_EQ(1, counter.allocations);
    EXPECT_EQ(1, counter.frees);
    return output;
}

struct ByteCase
{
    const char* name;
    std::vector<uint8_t> input;
    int inW, inH, outW, outH;
    ResampleFilter horizontal, vertical;
    std::vector<uint8_t> expected;
};

TEST(ImageResampler, KnownRowsAndColumns)
{
    const std::vector<uint8_t> step = {0, 0, 0, 0, 255, 255, 255, 255};
    const ResampleFilter bspline = kFilterCubicBSpline, mitchell = kFilterMitchell;
    const ResampleFilter nonNegative = kFilterMitchellNonNegative;
    const ByteCase cases[] = {
        {"upsampled row", {0, 255}, 2, 1, 4, 1, bspline, bspline, {18, 81, 174, 237}},
        {"upsampled column", {0, 255}, 1, 2, 1, 4, bspline, bspline, {18, 81, 174, 237}},
        {"unchanged axis still filtered", {0, 255, 0}, 3, 1, 3, 2, bspline, bspline, {43, 170, 43, 43, 170, 43}},
        {"halved row, Mitchell", step, 8, 1, 4, 1, mitchell, mitchell, {0, 28, 227, 255}},
        {"halved row, non-negative", step, 8, 1, 4, 1, nonNegative, nonNegative, {6, 43, 212, 249}},
        {"halved column, Mitchell", step, 1, 8, 1, 4, mitchell, mitchell, {0, 28, 227, 255}},
        {"halved column, non-negative", step, 1, 8, 1, 4, nonNegative, nonNegative, {6, 43, 212, 249}},
        {"default filter shrinks with Mitchell", step, 8, 1, 4, 1, kFilterDefault, kFilterDefault, {0, 28, 227, 255}},
        {"single pixel grows flat", {77}, 1, 1, 5, 3, kFilterCatmullRom, kFilterBox, std::vector<uint8_t>(15, 77)},
    };
    for (const ByteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Resample8(c.input, c.inW, c.inH, c.outW, c.outH, 1, c.horizontal, c.vertical));
    }
}

TEST(ImageResampler, FloatOutputIsNotClamped)
{
    const float step[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const struct
    {
        ResampleFilter filter;
        float expected[4];
    } cases[] = {{kFilterMitchell, {-0.0074f, 0.1089f, 0.8911f, 1.0074f}},
                 {kFilterMitchellNonNegative, {0.0229f, 0.1698f, 0.8302f, 0.9771f}}};
    for (const auto& c : cases)
    {
        CountingAllocator counter;
        float output[4] = {};
        ASSERT_TRUE(ResamplePixels(counter.Record(), step, 8, 1, 0, output, 4, 1, 0, 1, kResampleChannelFloat,
                                   c.filter, c.filter));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.expected[i], output[i], 1e-4f) << "filter " << c.filter << " pixel " << i;
    }
}

// A flat image stays flat whatever the filter and sizes: the weights of every output pixel sum
// to one, and every output pixel is written (the output starts as a sentinel).
TEST(ImageResampler, FlatImagesStayFlatAndEveryPixelIsWritten)
{
    const int sizes[][4] = {{7, 5, 19, 23}, {64, 48, 17, 13}, {31, 3, 31, 3}, {40, 9, 5, 41}, {3, 200, 1, 7}};
    for (int filter = kFilterBox; filter <= kFilterMitchellNonNegative; ++filter)
        for (const auto& size : sizes)
        {
            SCOPED_TRACE(testing::Message() << "filter " << filter << ", " << size[0] << " x " << size[1] << " to "
                                            << size[2] << " x " << size[3]);
            const std::vector<uint8_t> input(size_t(size[0]) * size[1] * 3, 93);
            const std::vector<uint8_t> output = Resample8(input, size[0], size[1], size[2], size[3], 3,
                                                          ResampleFilter(filter), ResampleFilter(filter));
            EXPECT_EQ(std::vector<uint8_t>(output.size(), 93), output);
        }
}

std::vector<float> ResampleFloat(const std::vector<float>& input, int inW, int inH, int outW, int outH,
                                 ResampleFilter horizontal, ResampleFilter vertical)
{
    CountingAllocator counter;
    std::vector<float> output(size_t(outW) * outH, -1000.0f);
    EXPECT_TRUE(ResamplePixels(counter.Record(), input.data(), inW, inH, 0, output.data(), outW, outH, 0, 1,
                               kResampleChannelFloat, horizontal, vertical));
    return output;
}

// The filter is separable: an image a(x) b(y) resamples to the product of a resampled as a row
// and b resampled as a column. Rows reaching the wrong output row, or the vertical weights of
// another row, break the product.
TEST(ImageResampler, ProductImagesResampleToTheProductOfTheirAxes)
{
    std::mt19937 random(161);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    const int sizes[][4] = {{37, 23, 11, 57}, {16, 64, 40, 9}, {50, 50, 13, 13}, {5, 7, 5, 7}, {9, 2, 30, 31}};
    const ResampleFilter filters[] = {kFilterBox, kFilterTriangle, kFilterCubicBSpline, kFilterCatmullRom,
                                      kFilterMitchell, kFilterMitchellNonNegative};
    for (const auto& size : sizes)
        for (ResampleFilter horizontal : filters)
        {
            const ResampleFilter vertical = filters[(horizontal + 2) % 6];
            SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1] << " to " << size[2] << " x " << size[3]
                                            << ", filters " << horizontal << " and " << vertical);
            std::vector<float> a(static_cast<size_t>(size[0])), b(static_cast<size_t>(size[1]));
            for (float& v : a)
                v = value(random);
            for (float& v : b)
                v = value(random);
            std::vector<float> image(a.size() * b.size());
            for (size_t y = 0; y < b.size(); ++y)
                for (size_t x = 0; x < a.size(); ++x)
                    image[y * a.size() + x] = a[x] * b[y];
            const std::vector<float> row = ResampleFloat(a, size[0], 1, size[2], 1, horizontal, vertical);
            const std::vector<float> column = ResampleFloat(b, 1, size[1], 1, size[3], horizontal, vertical);
            const std::vector<float> result = ResampleFloat(image, size[0], size[1], size[2], size[3], horizontal, vertical);
            for (int y = 0; y < size[3]; ++y)
                for (int x = 0; x < size[2]; ++x)
                    ASSERT_NEAR(row[size_t(x)] * column[size_t(y)], result[size_t(y) * size[2] + x], 2e-5f)
                        << x << ", " << y;
        }
}

// Channels are filtered on their own, and the forms for 1 to 4 channels and the general one give
// the same values: each channel of a 1- to 6-channel image equals that channel resampled alone.
TEST(ImageResampler, EveryChannelCountFiltersEachChannelAlone)
{
    std::mt19937 random(94);
    const int inW = 13, inH = 9, outW = 6, outH = 20;
    for (int channels = 1; channels <= 6; ++channels)
    {
        std::vector<uint8_t> input(size_t(inW) * inH * channels);
        for (uint8_t& value : input)
            value = uint8_t(random());
        const std::vector<uint8_t> together =
            Resample8(input, inW, inH, outW, outH, channels, kFilterMitchell, kFilterCatmullRom);
        for (int c = 0; c < channels; ++c)
        {
            std::vector<uint8_t> plane(size_t(inW) * inH);
            for (size_t i = 0; i < plane.size(); ++i)
                plane[i] = input[i * channels + c];
            const std::vector<uint8_t> alone =
                Resample8(plane, inW, inH, outW, outH, 1, kFilterMitchell, kFilterCatmullRom);
            for (size_t i = 0; i < alone.size(); ++i)
                ASSERT_EQ(alone[i], together[i * channels + c]) << channels << " channels, channel " << c << ", pixel " << i;
        }
    }
}

// Row pitches wider than a row leave the padding alone; a negative pitch walks a bottom-up view.
TEST(ImageResampler, RowPitchesAndBottomUpViews)
{
    const std::vector<uint8_t> rows = {0, 255, 255, 0}; // 2 x 2
    const std::vector<uint8_t> tight = Resample8(rows, 2, 2, 3, 5, 1, kFilterTriangle, kFilterCubicBSpline);

    const uint8_t padded[] = {0, 255, 9, 9, 255, 0, 9, 9};
    std::vector<uint8_t> output(5 * 8, 0xEE);
    CountingAllocator counter;
    ASSERT_TRUE(ResamplePixels(counter.Record(), padded, 2, 2, 4, output.data(), 3, 5, 8, 1, kResampleChannelUInt8,
                               kFilterTriangle, kFilterCubicBSpline));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(x < 3 ? tight[size_t(y) * 3 + x] : 0xEE, output[size_t(y) * 8 + x]) << x << ", " << y;

    // The same picture stored bottom-up and read through a view of its top row.
    const uint8_t flipped[] = {255, 0, 0, 255};
    std::vector<uint8_t> flippedOutput(15, 0);
    ASSERT_TRUE(ResamplePixels(counter.Record(), flipped + 2, 2, 2, -2, flippedOutput.data() + 12, 3, 5, -3, 1,
                               kResampleChannelUInt8, kFilterTriangle, kFilterCubicBSpline));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(tight[size_t(y) * 3 + x], flippedOutput[size_t(4 - y) * 3 + x]) << x << ", " << y;
}

TEST(ImageResampler, RefusalsLeaveTheOutputUntouched)
{
    const uint8_t input[4 * 65] = {};
    const struct
    {
        const char* name;
        int channels;
        int horizontal;
        int vertical;
        int type;
        bool allocatorRefuses;
        int inW;
    } cases[] = {
        {"65 channels", 65, 3, 3, 0, false, 2},  {"negative channels", -1, 3, 3, 0, false, 2},
        {"filter 7", 1, 7, 3, 0, false, 2},      {"vertical filter -1", 1, 3, -1, 0, false, 2},
        {"channel type 2", 1, 3, 3, 2, false, 2}, {"allocator refuses", 1, 3, 3, 0, true, 2},
        {"no width", 1, 3, 3, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingAllocator counter;
        counter.refuse = c.allocatorRefuses;
        std::vector<uint8_t> output(4 * 65, 0x5A);
        EXPECT_FALSE(ResamplePixels(counter.Record(), input, c.inW, 2, 0, output.data(), 4, 1, 0, c.channels,
                                    ResampleChannelType(c.type), ResampleFilter(c.horizontal),
                                    ResampleFilter(c.vertical)));
        EXPECT_EQ(std::vector<uint8_t>(4 * 65, 0x5A), output);
        EXPECT_EQ(0, counter.frees);
    }
    // 64 channels are accepted.
    CountingAllocator counter;
    std::vector<uint8_t> output(4 * 64);
    EXPECT_TRUE(ResamplePixels(counter.Record(), input, 2, 2, 0, output.data(), 4, 1, 0, 64, kResampleChannelUInt8,
                               kFilterMitchell, kFilterMitchell));
}

TEST(ImageResampler, ImagesPickTheirChannelsTypeAndFilters)
{
    // RGBA32 shrinks with Mitchell; RGBAFloat, a high-dynamic-range format, with the non-negative
    // filter, whose overshoot it would otherwise keep.
    uint8_t bytes[8 * 4];
    float floats[8 * 4];
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 4; ++c)
        {
            bytes[x * 4 + c] = x < 4 ? 0 : 255;
            floats[x * 4 + c] = x < 4 ? 0.0f : 1.0f;
        }
    uint8_t bytesOut[16];
    float floatsOut[16];
    ASSERT_TRUE(ResampleImage(bytes, 8, 1, 32, bytesOut, 4, 1, 16, kTexFormatRGBA32));
    ASSERT_TRUE(ResampleImage(floats, 8, 1, 128, floatsOut, 4, 1, 64, kTexFormatRGBAFloat));
    const uint8_t mitchell[4] = {0, 28, 227, 255};
    const float nonNegative[4] = {0.0229f, 0.1698f, 0.8302f, 0.9771f};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(mitchell[x], bytesOut[x * 4 + c]);
            EXPECT_NEAR(nonNegative[x], floatsOut[x * 4 + c], 1e-4f);
        }

    // Growing uses the cubic B-spline; R16 is scaled in 16 bits, rounding the same floats.
    const uint16_t r16[2] = {0, 65535};
    uint16_t r16Out[4];
    const float rFloat[6] = {0, 0, 0, 1, 1, 1};
    float rgbOut[12];
    ASSERT_TRUE(ResampleImage(r16, 2, 1, 4, r16Out, 4, 1, 8, kTexFormatR16));
    ASSERT_TRUE(ResampleImage(rFloat, 2, 1, 24, rgbOut, 4, 1, 48, kTexFormatRGBFloat));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(uint16_t(double(rgbOut[x * 3] * 65535.0f) + 0.5), r16Out[x]) << x;
    uint8_t alpha[2] = {0, 255}, alphaOut[4];
    ASSERT_TRUE(ResampleImage(alpha, 2, 1, 2, alphaOut, 4, 1, 4, kTexFormatAlpha8));
    EXPECT_EQ((std::vector<uint8_t>{18, 81, 174, 237}), std::vector<uint8_t>(alphaOut, alphaOut + 4));

    // Formats outside the ten it scales are refused.
    uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (TextureFormat format : {kTexFormatRGB565, kTexFormatRHalf, kTexFormatDXT1, kTexFormatR8})
    {
        EXPECT_FALSE(ResampleImage(bytes, 2, 1, 4, untouched, 2, 1, 4, format)) << format;
        EXPECT_EQ(1, untouched[0]);
    }
    EXPECT_EQ(-1, GetResampleChannelCount(kTexFormatRGBA4444));
    EXPECT_EQ(3, GetResampleChannelCount(kTexFormatBGR24));
}
} // namespace resampler_tests

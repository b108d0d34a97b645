/*
 * Fills empty texels from their neighbours and then halves the image step by step, working in two
 * temporary buffers so that the caller's texels are only read. One template holds the algorithm; a
 * small texel type supplies the channel type, the float conversions and the four-way average, and
 * each public function picks one. Dilation reads one buffer and writes the other, then the two
 * change roles, while downsampling shrinks the latest buffer in place. Dilation has to come first,
 * because the average weighs its four texels equally, holes included.
 */
#include "Runtime/GI/TextureOperations.h"
#include <cstring>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/ChartMask.h"
#include "Runtime/Math/Half.h"

namespace
{
struct TextureOperationsTexel8
{
    typedef uint8_t Channel;
    static float ToFloat(uint8_t value) { return float(value) / 255.0f; }
    static uint8_t FromFloat(float value)
    {
        // The fraction is dropped, not rounded: 0.5 scales to 127.5 and is stored as 127. Clamping
        // comes before the cast because converting a float that does not fit uint8_t is undefined.
        const float scaled = value * 255.0f;
        return scaled <= 0.0f ? 0 : scaled >= 255.0f ? 255 : uint8_t(scaled);
    }
    static uint8_t Average4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        // The sum can reach 1020, so it is formed in 32 bits. The shift rounds down: 255 + 255 +
        // 255 + 254 = 1019 gives 254.
        return uint8_t((uint32_t(a) + b + c + d) >> 2);
    }
};

struct TextureOperationsTexelHalf
{
    typedef uint16_t Channel;
    static float ToFloat(uint16_t value) { return HalfToFloat(value); }
    static uint16_t FromFloat(float value) { return FloatToHalf(value); }
    static uint16_t Average4(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        // Half-float bit patterns cannot be averaged as integers, so the mean is taken on decoded
        // values. Nothing here clamps to 1, unlike the 8-bit type.
        return FloatToHalf((HalfToFloat(a) + HalfToFloat(b) + HalfToFloat(c) + HalfToFloat(d)) * 0.25f);
    }
};

template <class TTexel>
void TextureOperationsDilatePass(const typename TTexel::Channel* source, typename TTexel::Channel* target,
                                 int32_t width, int32_t height, const uint32_t* charts)
{
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            const typename TTexel::Channel* texel = source + index * 4;
            if (TTexel::ToFloat(texel[3]) != 0.0f)
            {
                memcpy(target + index * 4, texel, 4 * sizeof(typename TTexel::Channel));
                continue;
            }
            float sums[3] = {0.0f, 0.0f, 0.0f};
            float alphaSum = 0.0f;
            int count = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
            {
                const int32_t ny = y + dy;
                if (ny < 0 || ny >= height)
                    continue;
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    const int32_t nx = x + dx;
                    if (nx < 0 || nx >= width)
                        continue;
                    const size_t neighbourIndex = size_t(ny) * size_t(width) + size_t(nx);
                    if (charts != nullptr && charts[neighbourIndex] != charts[index])
                        continue;
                    const typename TTexel::Channel* neighbour = source + neighbourIndex * 4;
                    const float alpha = TTexel::ToFloat(neighbour[3]);
                    // The hole itself is visited too, at dx = dy = 0, and drops out here because
                    // its alpha is 0.
                    if (alpha == 0.0f)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        sums[c] += alpha * TTexel::ToFloat(neighbour[c]);
                    alphaSum += alpha;
                    ++count;
                }
            }
            // The target texel is left as it stands and is still a hole. The second buffer starts
            // zeroed, and a texel with alpha in an older buffer would have been copied forward, so
            // whatever lies here has alpha 0.
            if (count == 0)
                continue;
            typename TTexel::Channel* out = target + index * 4;
            // Colour is divided by the summed alpha, but alpha by the number of contributing
            // neighbours. With alpha 1.0 and red 0.8 beside alpha 0.25 and red 0.3, red is 0.875 /
            // 1.25 = 0.7 and alpha is 1.25 / 2 = 0.625.
            for (int c = 0; c < 3; ++c)
                out[c] = TTexel::FromFloat(sums[c] / alphaSum);
            out[3] = TTexel::FromFloat(alphaSum / float(count));
        }
    }
}

template <class TTexel>
void TextureOperationsDilateAndDownsample(const typename TTexel::Channel* texels, int32_t width, int32_t height,
                                          int32_t downsampleCount, int32_t dilationCount,
                                          typename TTexel::Channel* destination, const ChartMask* chartMask)
{
    typedef typename TTexel::Channel Channel;
    if (texels == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    if (downsampleCount < 0)
        downsampleCount = 0;
    // Widened before multiplying: 32768 x 32768 x 4 is 2^32, too large for int32_t.
    const size_t channels = size_t(width) * size_t(height) * 4;
    dynamic_array<Channel> first(kMemTempAlloc);
    dynamic_array<Channel> second(kMemTempAlloc);
    first.resize_initialized(channels, true);
    second.resize_initialized(channels, true);
    memset(second.data(), 0, channels * sizeof(Channel));
    memcpy(first.data(), texels, channels * sizeof(Channel));

    // A mask without pixels counts as not fitting. No mask at all does fit, and then holes take
    // colour from any neighbour.
    const bool maskFits = chartMask == nullptr ||
                          (chartMask->width == width && chartMask->height == height && chartMask->pixels != nullptr);
    const uint32_t* charts = chartMask != nullptr && maskFits ? chartMask->pixels : nullptr;
    // The neighbour sets are made for images of at least 2 x 2; a mask of another layout does not
    // describe this image.
    const bool dilate = width >= 2 && height >= 2 && maskFits;
    // After each pass current names the newest image, whichever buffer that is; with no pass it is
    // the plain copy of the input.
    Channel* current = first.data();
    Channel* other = second.data();
    for (int32_t pass = 0; dilate && pass < dilationCount; ++pass)
    {
        TextureOperationsDilatePass<TTexel>(current, other, width, height, charts);
        Channel* swap = current;
        current = other;
        other = swap;
    }

    int32_t w = width;
    int32_t h = height;
    for (int32_t step = 0; step < downsampleCount && (w > 1 || h > 1); ++step)
    {
        const int32_t halfW = w / 2;
        const int32_t halfH = h / 2;
        for (int32_t y = 0; y < halfH; ++y)
        {
            for (int32_t x = 0; x < halfW; ++x)
            {
                const Channel* a = current + (size_t(2 * y) * size_t(w) + size_t(2 * x)) * 4;
                const Channel* b = a + 4;
                const Channel* c = a + size_t(w) * 4;
                const Channel* d = c + 4;
                // Writing in place works because the output index never passes the first texel
                // read: at w = 4, output texel 1 comes from texels 2, 3, 6 and 7. Output texel 0
                // overlaps its own input, hence the separate averaged array.
                Channel* out = current + (size_t(y) * size_t(halfW) + size_t(x)) * 4;
                Channel averaged[4];
                for (int k = 0; k < 4; ++k)
                    averaged[k] = TTexel::Average4(a[k], b[k], c[k], d[k]);
                memcpy(out, averaged, sizeof(averaged));
            }
        }
        w = halfW;
        h = halfH;
    }
    // Further steps of an image already down to one row or column leave nothing.
    const int32_t finalW = downsampleCount >= 31 ? 0 : width >> downsampleCount;
    // A positive int32_t shifted by 31 is already 0, and shifting by 32 or more is undefined, so
    // large counts skip the shift.
    const int32_t finalH = downsampleCount >= 31 ? 0 : height >> downsampleCount;
    if (finalW > 0 && finalH > 0)
        memcpy(destination, current, size_t(finalW) * size_t(finalH) * 4 * sizeof(Channel));
}
} // namespace

void DilateAndDownsample8(const uint8_t* texels, int32_t width, int32_t height, int32_t downsampleCount,
                          int32_t dilationCount, uint8_t* destination, const ChartMask* chartMask)
{
    TextureOperationsDilateAndDownsample<TextureOperationsTexel8>(texels, width, height, downsampleCount,
                                                                  dilationCount, destination, chartMask);
}

void DilateAndDownsampleHalf(const uint16_t* texels, int32_t width, int32_t height, int32_t downsampleCount,
                             int32_t dilationCount, uint16_t* destination, const ChartMask* chartMask)
{
    TextureOperationsDilateAndDownsample<TextureOperationsTexelHalf>(texels, width, height, downsampleCount,
                                                                     dilationCount, destination, chartMask);
}

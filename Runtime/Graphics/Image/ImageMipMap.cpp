/*
 * Builds a mip chain in place by walking from one level to the next inside a single packed buffer.
 * Each pass reads the level just finished and writes the one directly behind it, so levels must be
 * produced in order. Flat levels are reduced straight into place, while volume levels reduce two
 * slices and merge them through a temporary slice.
 */
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Half.h"

namespace
{
// into = (into + other) / 2 element by element, in the element type of the format.
void AverageSlices(uint8_t* into, const uint8_t* other, size_t bytes, TextureFormat format)
{
    if (IsHalfTextureFormat(format))
    {
        for (size_t i = 0; i + 2 <= bytes; i += 2)
        {
            // The bytes are copied out through memcpy, so neither slice has to be aligned for its
            // element type.
            uint16_t a, b;
            std::memcpy(&a, into + i, 2);
            std::memcpy(&b, other + i, 2);
            // Halves are widened to float for the sum, because their bit patterns cannot be
            // averaged as integers.
            const uint16_t mean = FloatToHalf((HalfToFloat(a) + HalfToFloat(b)) * 0.5f);
            std::memcpy(into + i, &mean, 2);
        }
    }
    else if (IsFloatTextureFormat(format))
    {
        for (size_t i = 0; i + 4 <= bytes; i += 4)
        {
            float a, b;
            std::memcpy(&a, into + i, 4);
            std::memcpy(&b, other + i, 4);
            const float mean = (a + b) * 0.5f;
            std::memcpy(into + i, &mean, 4);
        }
    }
    else
    {
        // The sum is at most 510 and the shift rounds down: 255 and 254 give 254.
        for (size_t i = 0; i < bytes; ++i)
            into[i] = uint8_t((unsigned(into[i]) + unsigned(other[i])) >> 1);
    }
}
} // namespace

void CreateMipMap(uint8_t* data, int width, int height, int depth, int mipCount, TextureFormat format)
{
    if (width <= 0 || height <= 0)
    {
        TEVRA_LOG_WARNING("Invalid width (%d) or height (%d) used for creating mipmaps.", width, height);
        return;
    }
    if (mipCount < 2 || data == nullptr || !IsValidImageFormat(width, height, format))
        return;
    // Levels past the 1 x 1 x 1 one would lie beyond any chain the caller can hold.
    mipCount = std::min(mipCount, CalculateMipMapCount(width, height, std::max(depth, 1)));
    const size_t bytesPerPixel = GetBytesPerPixelForTextureFormat(format);
    // A depth of 0 or less is handled as a single slice.
    int w = width, h = height, d = std::max(depth, 1);
    uint8_t* level = data;
    uint8_t* scratch = nullptr;
    for (int k = 1; k < mipCount; ++k)
    {
        const size_t sliceBytes = size_t(w) * size_t(h) * bytesPerPixel;
        // Odd sizes round down, so a width of 5 becomes 2, and a size of 1 stays 1.
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        const size_t nextSliceBytes = size_t(nw) * size_t(nh) * bytesPerPixel;
        // The next level starts after all d slices of this one. A 256 x 256 RGBA32 level with one
        // slice takes 262144 bytes, so level 1 starts at that offset.
        uint8_t* next = level + sliceBytes * size_t(d);
        const int rowBytes = int(size_t(w) * bytesPerPixel);
        const int nextRowBytes = int(size_t(nw) * bytesPerPixel);
        if (d < 2)
        {
            ImageReference(nw, nh, nextRowBytes, format, next)
                .BlitImage(ImageReference(w, h, rowBytes, format, level), 2);
        }
        else
        {
            // Allocated once, at the first volume level. Later slices are never larger, so the
            // same block serves the rest of the chain.
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, nextSliceBytes + bytesPerPixel, 16));
            const ImageReference scratchView(nw, nh, nextRowBytes, format, scratch);
            for (int j = 0; j < nd; ++j)
            {
                uint8_t* slice = next + size_t(j) * nextSliceBytes;
                ImageReference target(nw, nh, nextRowBytes, format, slice);
                // New slice j comes from old slices 2j and 2j + 1. With 5 slices nd is 2, so
                // slices 0 to 3 are used and the last one does not contribute.
                target.BlitImage(ImageReference(w, h, rowBytes, format, level + size_t(2 * j) * sliceBytes), 2);
                ImageReference(scratchView)
                    .BlitImage(ImageReference(w, h, rowBytes, format, level + size_t(2 * j + 1) * sliceBytes), 2);
                AverageSlices(slice, scratch, nextSliceBytes, format);
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (scratch != nullptr)
        TEVRA_FREE(kMemTempAlloc, scratch);
}

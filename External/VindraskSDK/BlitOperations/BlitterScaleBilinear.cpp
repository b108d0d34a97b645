/*
 * Handles blits that involve float formats, rescaling with the float bilinear samplers.
 * BlitFloatPixels sends unscaled blits to RemapPixels and scales directly when both sides are
 * float. If just one side is float, it goes through a temporary image so that the scaling itself
 * happens in the float format.
 */
#include <algorithm>
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "External/VindraskSDK/BlitOperations/BlitScale.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

void ScalePixelsBilinearFloat(const ImageReference& src, const ImageReference& dst)
{
    FAIL_IF(src.GetFormat() != dst.GetFormat(),
            "Bilinear floating-point blitter is not supported for different pixel formats");
    // Empty views must be turned away before the axis mappings divide by the sizes.
    if (IsEmptyView(src) || IsEmptyView(dst) || !CheckBlitScaleSizes(src, dst))
        return;
    const BlitRowRoutine sampler = GetFloatBilinearSampler(src.GetFormat());
    FAIL_IF(sampler == nullptr, "Bilinear floating-point blitter is not supported for format %d",
            static_cast<int>(src.GetFormat()));
    const BlitAxisMapping xMap = ComputeBilinearMapping(src.GetWidth(), dst.GetWidth());
    const BlitAxisMapping yMap = ComputeBilinearMapping(src.GetHeight(), dst.GetHeight());
    BlitSpan span;
    span.destinationBytesPerPixel = static_cast<uint8_t>(GetBytesPerPixelForTextureFormat(dst.GetFormat()));
    span.sourceBytesPerPixel = static_cast<uint8_t>(GetBytesPerPixelForTextureFormat(src.GetFormat()));
    span.count = static_cast<uint64_t>(dst.GetWidth());
    span.sourceWidth = static_cast<uint64_t>(src.GetWidth());
    span.x = xMap.start;
    span.step = xMap.step;
    for (int r = 0; r < dst.GetHeight(); ++r)
    {
        const uint32_t y = yMap.start + static_cast<uint32_t>(r) * static_cast<uint32_t>(yMap.step);
        const int sy = std::min(static_cast<int>(y >> 16), src.GetHeight() - 1);
        span.source = src.GetRowPtr(sy);
        // The last source row is paired with itself, so nothing is read below the image.
        span.source2 = sy < src.GetHeight() - 1 ? src.GetRowPtr(sy + 1) : span.source;
        // Turns the 16-bit fraction into a weight from 0 up to but not including 1; 0x8000 becomes
        // 0.5.
        span.weightFloat = static_cast<float>(y & 0xFFFFu) * (1.0f / 65536.0f);
        span.destination = dst.GetRowPtr(r);
        sampler(span);
    }
}

namespace
{
// A temporary image of its own, 16-byte aligned under the "Image" label.
struct TemporaryImage
{
    ImageReference view;
    void* block = nullptr;

    TemporaryImage(int width, int height, TextureFormat format)
    {
        const int rowBytes = width * static_cast<int>(GetBytesPerPixelForTextureFormat(format));
        // Rows are tightly packed, and the size is multiplied as size_t so a large image does not
        // overflow int.
        block = TEVRA_MALLOC_ALIGNED(kMemImage, static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 16);
        view = ImageReference(width, height, rowBytes, format, block);
    }
    ~TemporaryImage() { TEVRA_FREE(kMemImage, block); }
    // A copy would free the same block twice.
    TemporaryImage(const TemporaryImage&) = delete;
    TemporaryImage& operator=(const TemporaryImage&) = delete;
};
} // namespace

void BlitFloatPixels(const ImageReference& src, const ImageReference& dst, int mode)
{
    // Any other mode counts as no rescale, so differing sizes are then cropped by RemapPixels.
    // Mode 1 is also scaled bilinearly here.
    const bool rescale =
        (src.GetWidth() != dst.GetWidth() || src.GetHeight() != dst.GetHeight()) && (mode == 1 || mode == 2);
    const bool sourceFloat = IsBlitFloatFormat(src.GetFormat());
    const bool destinationFloat = IsBlitFloatFormat(dst.GetFormat());
    if (!rescale)
    {
        RemapPixels(src, dst);
        return;
    }
    if (sourceFloat && destinationFloat)
    {
        ScalePixelsBilinearFloat(src, dst);
        return;
    }
    // Checked before allocating: if the scaling step refused later, RemapPixels would still copy
    // the unwritten temporary into the destination.
    if (!CheckBlitScaleSizes(src, dst))
        return;
    if (sourceFloat)
    {
        // Scale in the float format, then convert.
        TemporaryImage temporary(dst.GetWidth(), dst.GetHeight(), src.GetFormat());
        // The temporary already has the destination's size, so the remap that follows covers every
        // pixel.
        ScalePixelsBilinearFloat(src, temporary.view);
        RemapPixels(temporary.view, dst);
    }
    else
    {
        // Convert into the float format, then scale there.
        TemporaryImage temporary(src.GetWidth(), src.GetHeight(), dst.GetFormat());
        // The temporary keeps the source's size, so this step changes the format alone and the
        // next one the size.
        RemapPixels(src, temporary.view);
        ScalePixelsBilinearFloat(temporary.view, dst);
    }
}

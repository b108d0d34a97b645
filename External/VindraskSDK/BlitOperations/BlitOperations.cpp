/*
 * Routes a blit between two image views to a byte copy, a format conversion, a rescale or the
 * float path, depending on sizes, formats and mode. The flipped and placed variants do no pixel
 * work themselves: they build adjusted views over the same memory and pass them to the plain blit.
 * Views are not copied into temporary images, so writes land directly in the destination's rows.
 */
#include <algorithm>
#include <cstring>
#include "External/VindraskSDK/BlitOperations/BlitConverter.h"
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "External/VindraskSDK/BlitOperations/BlitScale.h"

namespace
{
ImageReference BottomUpView(const ImageReference& src)
{
    // Row 0 of the new view is the last row in memory and the negative stride walks upwards: with
    // 4 rows, view row 1 is memory row 2. Without data or rows the pointer is null, so IsEmptyView
    // still recognises the result as empty.
    uint8_t* last = src.GetImageData() == nullptr || src.GetHeight() <= 0 ? nullptr : src.GetRowPtr(src.GetHeight() - 1);
    return ImageReference(src.GetWidth(), src.GetHeight(), -src.GetRowBytes(), src.GetFormat(), last);
}
} // namespace

void BlitPixels(const ImageReference& src, const ImageReference& dst, int mode)
{
    EnsureConverterTable();
    if (IsEmptyView(src) || IsEmptyView(dst))
        return;
    // Differing sizes matter just for modes 1 and 2; in the other modes the blit covers the
    // overlapping rectangle.
    const bool rescale =
        (src.GetWidth() != dst.GetWidth() || src.GetHeight() != dst.GetHeight()) && (mode == 1 || mode == 2);
    if (rescale || src.GetFormat() != dst.GetFormat())
    {
        // Tested before the integer paths, so one float side is enough to send the pair to the
        // float code, whether or not it rescales.
        if (IsBlitFloatFormat(src.GetFormat()) || IsBlitFloatFormat(dst.GetFormat()))
            BlitFloatPixels(src, dst, mode);
        else if (rescale)
            ScalePixels(src, dst, mode);
        else
            RemapPixels(src, dst);
        return;
    }
    // Equal formats, no rescale: a byte copy of the rows both views cover.
    const int rows = std::min(src.GetHeight(), dst.GetHeight());
    const size_t bytes = static_cast<size_t>(std::min(src.GetWidth(), dst.GetWidth())) *
                         GetPixelFormatDesc(src.GetFormat())->GetBytesPerPixel();
    for (int row = 0; row < rows; ++row)
        std::memmove(dst.GetRowPtr(row), src.GetRowPtr(row), bytes);
}

void BlitPixelsFlipped(const ImageReference& src, const ImageReference& dst, int mode)
{
    BlitPixels(BottomUpView(src), dst, mode);
}

void IntersectRect(BlitRect& a, const BlitRect& b)
{
    // In 64 bits: a corner far out must not wrap around into the image.
    const int64_t x = std::max(a.x, b.x);
    const int64_t y = std::max(a.y, b.y);
    const int64_t right = std::min(static_cast<int64_t>(a.x) + a.width, static_cast<int64_t>(b.x) + b.width);
    const int64_t bottom = std::min(static_cast<int64_t>(a.y) + a.height, static_cast<int64_t>(b.y) + b.height);
    a.x = static_cast<int32_t>(x);
    a.y = static_cast<int32_t>(y);
    // Disjoint rectangles give a negative difference, which becomes 0. Intersecting {0, 0, 100,
    // 100} with {-10, 90, 30, 30} gives {0, 90, 20, 10}.
    a.width = static_cast<int32_t>(std::max<int64_t>(0, right - x));
    a.height = static_cast<int32_t>(std::max<int64_t>(0, bottom - y));
}

void BlitPixelsRect(const ImageReference& src, const ImageReference& dst, int x, int y)
{
    if (IsEmptyView(src) || IsEmptyView(dst))
        return;
    BlitRect clip{0, 0, dst.GetWidth(), dst.GetHeight()};
    IntersectRect(clip, BlitRect{x, y, src.GetWidth(), src.GetHeight()});
    if (clip.width == 0 || clip.height == 0)
        return;
    const uint32_t dstBytes = GetPixelFormatDesc(dst.GetFormat())->GetBytesPerPixel();
    const uint32_t srcBytes = GetPixelFormatDesc(src.GetFormat())->GetBytesPerPixel();
    const ImageReference to(clip.width, clip.height, dst.GetRowBytes(), dst.GetFormat(),
                            dst.GetRowPtr(clip.y) + static_cast<size_t>(clip.x) * dstBytes);
    // Subtracting the offset turns destination coordinates into source coordinates: with x = -10
    // the clip starts at column 0, which is source column 10. Both views keep their original row
    // stride, so they step over the pixels outside the clip.
    const ImageReference from(clip.width, clip.height, src.GetRowBytes(), src.GetFormat(),
                              src.GetRowPtr(clip.y - y) + static_cast<size_t>(clip.x - x) * srcBytes);
    BlitPixels(from, to, kBlitModeCopy);
}

void BlitPixelsRectFlipped(const ImageReference& src, const ImageReference& dst, int x, int y)
{
    // The flip comes before the clip, so rows cut off at the destination's top are the last rows
    // of the source in memory.
    BlitPixelsRect(BottomUpView(src), dst, x, y);
}

#pragma once
// The blit library's entry points: copy, convert and rescale one image view into another, with
// the source read top-down or bottom-up, whole or placed at an offset; flip rows in place;
// clear colour and alpha bits.
//
//   BlitPixels(source, destination, kBlitModeBilinear); // rescale and convert
//   ClearPixels(view, ColorRGBA32(0x12, 0x34, 0x56, 0x78), kClearColor | kClearAlpha);
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"

enum BlitMode : int32_t
{
    kBlitModeCopy = 0,     // convert formats, no scaling: the overlapping top-left rectangle
    kBlitModePoint = 1,    // nearest source pixel
    kBlitModeBilinear = 2, // bilinear filtering
    kBlitModeHighQuality = 3,
};

enum ClearChannelMask : uint32_t
{
    kClearColor = 1,
    kClearAlpha = 2,
};

struct BlitRect
{
    int32_t x, y, width, height;
};

// No data, or a width or height not above 0.
inline bool IsEmptyView(const ImageReference& view)
{
    return view.GetImageData() == nullptr || view.GetWidth() <= 0 || view.GetHeight() <= 0;
}

// Empty views (no data, zero width or height) make these return without effect.
void BlitPixels(const ImageReference& source, const ImageReference& destination, int mode);
void BlitPixelsFlipped(const ImageReference& source, const ImageReference& destination, int mode);
// The source with its top-left pixel at (x, y) of the destination, clipped to it; no rescaling.
void BlitPixelsRect(const ImageReference& source, const ImageReference& destination, int x, int y);
void BlitPixelsRectFlipped(const ImageReference& source, const ImageReference& destination, int x, int y);

// Converts the overlapping top-left rectangle of two views; a pair that cannot convert is
// reported and the destination left untouched.
void RemapPixels(const ImageReference& source, const ImageReference& destination);

void FlipPixelsY(const ImageReference& view);
// Sets the colour (mask bit 0) and alpha (bit 1) bits of every pixel; other bits stay. Float
// formats are refused.
void ClearPixels(const ImageReference& view, ColorRGBA32 color, uint32_t channelMask);

// a becomes the intersection of a and b (an empty one has width or height 0).
void IntersectRect(BlitRect& a, const BlitRect& b);

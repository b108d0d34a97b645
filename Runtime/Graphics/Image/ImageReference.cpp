/*
 * Validates views of pixel memory and routes copies, scaling, flips and clears to the blit
 * library. The constructor drops the data pointer of a view that may not carry pixels, and the
 * drawing methods here use that null pointer as their signal to do nothing. High-quality scaling
 * is the one path with several steps: it picks a format the resampler accepts and converts through
 * temporary images where the source or destination is in another one.
 */
#include "Runtime/Graphics/Image/ImageReference.h"
#include <algorithm>
#include <cstdint>
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/ImageResampler.h"
#include "Runtime/Math/Color.h"

bool IsValidImageFormat(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return false;
    const uint32_t f = format;
    // The ranges depend on the numeric order of the enum, so a format inserted inside one of them
    // becomes valid without further change.
    return (f >= kTexFormatAlpha8 && f <= kTexFormatR16) || (f >= kTexFormatRGBA4444 && f <= kTexFormatRGBFloat) ||
           f == kTexFormatRG16 || f == kTexFormatR8 || f == kTexFormatABGR32 || f == kTexFormatARGB1555;
}

// The size and format are kept even when the pointer is dropped, so a view can report a size and
// still have no pixels.
ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes),
      m_Image(IsValidImageFormat(width, height, format) ? static_cast<uint8_t*>(data) : nullptr)
{
}

// The result shares this image's memory, so writing to it changes the original, and it must not
// outlive the block.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    // In 64 bits: a start near the int limit plus a width must not wrap into the image.
    const int64_t left = x >= 0 ? std::min<int64_t>(x, m_Width) : 0;
    const int64_t top = std::clamp<int64_t>(y, 0, m_Height);
    // On an image 64 wide, x = 60 with width 10 is cut to 4. A start at or past the edge, or a
    // negative width, gives 0, and the constructor then turns the result into a view without data.
    const int64_t clippedWidth = std::max<int64_t>(std::min<int64_t>(left + width, m_Width) - left, 0);
    const int64_t clippedHeight = std::max<int64_t>(std::min<int64_t>(top + height, m_Height) - top, 0);
    uint8_t* data = m_Image + left * GetBytesPerPixelForTextureFormat(m_Format) + top * m_RowBytes;
    // The parent's row bytes are kept because the clipped rows still lie that far apart.
    return ImageReference(int(clippedWidth), int(clippedHeight), m_RowBytes, m_Format, data);
}

namespace
{
// The format a high-quality resample between two formats works in: the first of the resampler's
// formats that is the source's, or the destination's when that keeps the source's alpha; else a
// wider relative of a packed 16-bit format involved; else none.
TextureFormat PickResampleFormat(TextureFormat source, TextureFormat destination)
{
    static const TextureFormat kHighQualityResampleFormats[] = {
        kTexFormatAlpha8, kTexFormatRGB24, kTexFormatBGR24,     kTexFormatRGBA32,    kTexFormatBGRA32,
        kTexFormatARGB32, kTexFormatR16,   kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    // True when the source has no alpha to lose. From RGBA32 to RGB24 it is false, so RGB24 is
    // passed over and the work is done in RGBA32.
    const bool destinationKeepsAlpha = !HasAlphaTextureFormat(source) || HasAlphaTextureFormat(destination);
    // The table order decides when both formats qualify: from RGBA32 to BGRA32 the result is
    // RGBA32, which comes first.
    for (TextureFormat f : kHighQualityResampleFormats)
        if (f == source || (f == destination && destinationKeepsAlpha))
            return f;
    // Reached only when neither format could be used directly, for example RGB565 to RGB565, which
    // works in RGB24.
    const auto either = [&](TextureFormat f) { return source == f || destination == f; };
    if (either(kTexFormatARGB4444))
        return kTexFormatARGB32;
    if (either(kTexFormatRGBA4444))
        return kTexFormatRGBA32;
    if (either(kTexFormatRGB565))
        return kTexFormatRGB24;
    return kTexFormatNone;
}

void BlitHighQuality(const ImageReference& source, const ImageReference& destination)
{
    // Without a size change there is nothing to filter, so this is a plain format conversion and
    // needs no working format.
    if (source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight())
    {
        BlitPixels(source, destination, kBlitModeCopy);
        return;
    }
    const TextureFormat work = PickResampleFormat(source.GetFormat(), destination.GetFormat());
    // No common working format exists, as with RHalf to RHalf, and the destination is left
    // unchanged.
    if (work == kTexFormatNone)
        return;
    const bool fromSource = work == source.GetFormat();
    const bool intoDestination = work == destination.GetFormat();
    // Both temporaries own their blocks until the function returns. The input and output views
    // below may point into them, so they have to be declared in this scope and not inside the
    // branches.
    Image converted(kMemImage);
    Image resampled(kMemImage);
    ImageReference input = source;
    if (!fromSource)
    {
        converted.AllocateImageData(source.GetWidth(), source.GetHeight(), work, 0);
        BlitPixels(source, converted, kBlitModeCopy);
        // Assigns only the view part of the image; no pixels are copied.
        input = converted;
    }
    ImageReference output = destination;
    if (!intoDestination)
    {
        resampled.AllocateImageData(destination.GetWidth(), destination.GetHeight(), work, 0);
        output = resampled;
    }
    // A temporary has no data when its allocation was refused.
    if (input.GetImageData() == nullptr || output.GetImageData() == nullptr)
        return;
    if (!ResampleImage(input, output))
        return;
    // For RGB565 from 128 to 64 pixels wide, the RGB24 result is 64 wide by now, so this last step
    // only changes the format.
    if (!intoDestination)
        BlitPixels(output, destination, kBlitModeCopy);
}
} // namespace

void ImageReference::BlitImage(const ImageReference& source, int mode)
{
    // An unusable view on either side makes the call a silent no-op, as does a mode that is not
    // listed below.
    if (m_Image == nullptr || source.GetImageData() == nullptr)
        return;
    if (mode == kBlitModeCopy || mode == kBlitModePoint || mode == kBlitModeBilinear)
        BlitPixels(source, *this, mode);
    else if (mode == kBlitModeHighQuality)
        BlitHighQuality(source, *this);
}

void ImageReference::BlitImage(int x, int y, const ImageReference& source)
{
    if (m_Image == nullptr || source.GetImageData() == nullptr)
        return;
    // Only a non-zero offset needs the rectangle blit; at the origin this is the same call as a
    // copy-mode blit.
    if (x != 0 || y != 0)
        BlitPixelsRect(source, *this, x, y);
    else
        BlitPixels(source, *this, kBlitModeCopy);
}

void ImageReference::BlitImageFlipped(int x, int y, const ImageReference& source)
{
    if (m_Image == nullptr || source.GetImageData() == nullptr)
        return;
    if (x != 0 || y != 0)
        BlitPixelsRectFlipped(source, *this, x, y);
    else
        BlitPixelsFlipped(source, *this, kBlitModeCopy);
}

void ImageReference::FlipImageY()
{
    if (m_Image != nullptr)
        FlipPixelsY(*this);
}

void ImageReference::ClearImage(const ColorRGBA32& color, uint32_t clearMode)
{
    if (m_Image != nullptr)
        ClearPixels(*this, color, clearMode);
}

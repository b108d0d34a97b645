#pragma once
// A non-owning view of CPU pixels: format, size, row pitch and the first row. Copied by value;
// a negative row pitch walks the rows bottom-up.
//
//   ImageReference view(64, 32, 64 * 4, kTexFormatRGBA32, pixels);
//   if (view.GetImageData() == nullptr) ... // not a format that carries pixels, or empty
//   view.ClipImage(8, 8, 16, 16).BlitImage(source, 2); // bilinear into a sub-rectangle
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

struct ColorRGBA32;

// Whether a view of this size and format may carry pixels: a positive size in one of the
// uncompressed pixel formats (the internal Luminance8 and compressed formats never do).
bool IsValidImageFormat(int width, int height, TextureFormat format);

class ImageReference
{
public:
    ImageReference() = default;
    // Keeps the data pointer only when IsValidImageFormat (width, height, format) holds.
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int row) const { return m_Image + static_cast<intptr_t>(row) * m_RowBytes; }

    // The view of the rectangle's part inside this one, same row pitch. A negative x or y moves
    // to 0 without shortening the rectangle; a view without data clips to an empty one.
    ImageReference ClipImage(int x, int y, int width, int height) const;

    // Copies the source in: mode 0 converts the overlapping top-left rectangle, 1 and 2 rescale
    // with point or bilinear sampling, 3 resamples with the high-quality filters. Nothing
    // happens when either view has no data or the mode is another value.
    void BlitImage(const ImageReference& source, int mode);
    // The source, unscaled, with its top-left pixel at (x, y) of this view; the flipped form
    // takes the source's rows bottom-up.
    void BlitImage(int x, int y, const ImageReference& source);
    void BlitImageFlipped(int x, int y, const ImageReference& source);

    // Reverses the row order in place.
    void FlipImageY();
    // Sets the colour (mask bit 0) and alpha (bit 1) bits of every pixel.
    void ClearImage(const ColorRGBA32& color, uint32_t clearMode);

protected:
    TextureFormat m_Format = kTexFormatNone;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

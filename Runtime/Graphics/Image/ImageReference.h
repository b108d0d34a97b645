#pragma once
// A non-owning view of CPU pixels: format, size, row pitch and the first row. Copied by value;
// a negative row pitch walks the rows bottom-up.
//
//   ImageReference view(64, 32, 64 * 4, kTexFormatRGBA32, pixels);
//   if (view.GetImageData() == nullptr) ... // not a format that carries pixels, or empty
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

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

protected:
    TextureFormat m_Format = kTexFormatNone;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

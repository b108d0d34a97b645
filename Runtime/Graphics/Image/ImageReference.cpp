#include "Runtime/Graphics/Image/ImageReference.h"

bool IsValidImageFormat(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return false;
    const uint32_t f = format;
    return (f >= kTexFormatAlpha8 && f <= kTexFormatR16) || (f >= kTexFormatRGBA4444 && f <= kTexFormatRGBFloat) ||
           f == kTexFormatRG16 || f == kTexFormatR8 || f == kTexFormatABGR32 || f == kTexFormatARGB1555;
}

ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes),
      m_Image(IsValidImageFormat(width, height, format) ? static_cast<uint8_t*>(data) : nullptr)
{
}

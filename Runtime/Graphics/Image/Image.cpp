/*
 * Keeps the size fields and the pixel block of an owning image in step. Allocation and
 * reformatting both write the view fields and then go through AllocateBlock, which decides whether
 * there will be a block at all. A refused size or format therefore leaves a null pointer beside
 * the requested dimensions, so callers test the pointer and not the size.
 */
#include "Runtime/Graphics/Image/Image.h"
#include <algorithm>
#include <cstdint>
#include <limits>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr int64_t kMaxRowBytes = std::numeric_limits<int32_t>::max();
}

Image::Image(int width, int height, TextureFormat format, MemLabelId label) : m_Label(label)
{
    AllocateImageData(width, height, format, 0);
}

uint8_t* Image::AllocateBlock(int width, int height, TextureFormat format, int64_t rowBytes)
{
    if (!IsValidImageFormat(width, height, format))
        return nullptr;
    FAIL_IF_V(rowBytes > kMaxRowBytes, nullptr, "Cannot allocate an image of %d x %d pixels in format %u.", width,
              height, unsigned(format));
    // Both factors are positive and below 2^31 here, so the 64-bit product cannot wrap.
    const uint64_t bytes = uint64_t(rowBytes) * uint64_t(height);
    return static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(m_Label, size_t(bytes), 16));
}

void Image::AllocateImageData(int width, int height, TextureFormat format, int minimumRowBytes)
{
    FreeImageData();
    // With width 5 in RGB24 the packed row is 15 bytes; a minimumRowBytes of 16 makes it 16.
    const int64_t rowBytes =
        std::max<int64_t>(int64_t(width) * GetBytesPerPixelForTextureFormat(format), minimumRowBytes);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_Image = AllocateBlock(width, height, format, rowBytes);
    m_RowBytes = rowBytes > kMaxRowBytes ? 0 : int32_t(rowBytes);
}

void Image::FreeImageData()
{
    if (m_Image != nullptr)
        TEVRA_FREE(m_Label, m_Image);
    // Clearing the pointer makes a second call, such as the one from the destructor, do nothing.
    m_Image = nullptr;
}

void Image::ReformatImage(int width, int height, TextureFormat format, uint32_t flags)
{
    // Must be computed before the fields below are overwritten, since it describes the old view.
    const int64_t oldBytes = int64_t(m_Height) * m_RowBytes;
    const int64_t rowBytes = int64_t(width) * GetBytesPerPixelForTextureFormat(format);
    const int64_t newBytes = int64_t(height) * rowBytes;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes > kMaxRowBytes ? 0 : int32_t(rowBytes);
    const bool replace = (flags & kReformatExactSize) != 0 ? newBytes != oldBytes : newBytes > oldBytes;
    // A view that may not carry pixels never keeps a block's pointer, even an old one.
    if (!replace && m_Image != nullptr && IsValidImageFormat(width, height, format))
        return;
    FreeImageData();
    m_Image = AllocateBlock(width, height, format, rowBytes);
}

void Image::SetImage(const Image& source, uint32_t flags)
{
    // Reformatting could free the very pixels that are about to be copied.
    if (&source == this)
        return;
    ReformatImage(source.GetWidth(), source.GetHeight(), source.GetFormat(), flags);
    if (m_Image != nullptr && source.GetImageData() != nullptr)
        BlitImage(source, 0);
}

/*
 * Creates, copies, addresses and frees the reference-counted byte block that holds a texture's CPU
 * pixels. The images lie one after another, each with its mip levels from the largest down, so a
 * level is found by adding an image stride and a mip offset. Lookups outside the block answer
 * null, which the view builder turns into an empty view. A writer first trades a shared reference
 * for a copy of its own, since the bytes have no lock.
 */
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
// The byte arrays are indexed with size_t and handed to the device with int sizes.
constexpr uint64_t kMaxTextureDataBytes = 0x7FFFFFFFull;
} // namespace

SharedTextureData::SharedTextureData(MemLabelId label) : m_Label(label), m_Data(label) {}

SharedTextureData* SharedTextureData::Create(MemLabelId label, int width, int height, TextureFormat format,
                                             uint64_t imageSize, int imageCount, int mipCount, bool allocate, bool fill)
{
    // The limit is divided by the count rather than the sizes multiplied, so the check itself
    // cannot overflow. With 2 images and 4 bytes of slack the largest image accepted is
    // (2147483647 - 4) / 2 = 1073741821 bytes. A count of 0 skips the division.
    const uint64_t slack = GetUncompressedBytesPerPixel(format);
    FAIL_IF_V(imageCount < 0 || (imageCount > 0 && imageSize > (kMaxTextureDataBytes - slack) / uint64_t(imageCount)),
              nullptr, "Texture data of %d images of %llu bytes is too large", imageCount,
              static_cast<unsigned long long>(imageSize));
    SharedTextureData* data = TEVRA_NEW(SharedTextureData, label)(label);
    data->m_Width = width;
    data->m_Height = height;
    data->m_Format = format;
    data->m_ImageSize = imageSize;
    data->m_ImageCount = imageCount;
    data->m_MipCount = mipCount;
    if (allocate)
    {
        const size_t bytes = static_cast<size_t>(imageSize * uint64_t(imageCount) + slack);
        if (fill)
            data->m_Data.resize_initialized(bytes, uint8_t(0xCD), true);
        else
            data->m_Data.resize_uninitialized(bytes, true);
    }
    return data;
}

SharedTextureData* SharedTextureData::Clone() const
{
    SharedTextureData* copy = TEVRA_NEW(SharedTextureData, m_Label)(m_Label);
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_Format = m_Format;
    copy->m_ImageSize = m_ImageSize;
    copy->m_ImageCount = m_ImageCount;
    copy->m_MipCount = m_MipCount;
    copy->m_Data = m_Data;
    return copy;
}

void SharedTextureData::Release() const
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    AtomicMemoryBarrier();
    // Copied out because the member dies with the object, while the label is still needed to free
    // its memory.
    const MemLabelId label = m_Label;
    TEVRA_DELETE(const_cast<SharedTextureData*>(this), label);
}

int SharedTextureData::GetMipWidth(int mip) const
{
    // The clamp keeps the short side of a long chain at one pixel: a width of 5 gives 5, 2, 1, 1.
    return std::max(1, m_Width >> mip);
}

int SharedTextureData::GetMipHeight(int mip) const
{
    return std::max(1, m_Height >> mip);
}

uint64_t SharedTextureData::GetMipOffset(int mip) const
{
    // The total size of the levels before this one is its offset: in a 4 x 4 RGBA32 image level 1
    // starts at byte 64.
    return mip == 0 ? 0 : ComputeTextureMipChainSize(m_Width, m_Height, m_Format, mip);
}

const uint8_t* SharedTextureData::GetImageData(int image, int mip) const
{
    if (m_Data.empty() || image < 0 || image >= m_ImageCount || mip < 0 || mip >= m_MipCount)
        return nullptr;
    const uint64_t offset = uint64_t(image) * m_ImageSize + GetMipOffset(mip);
    if (offset >= m_Data.size())
        return nullptr;
    return m_Data.data() + offset;
}

uint8_t* SharedTextureData::GetImageData(int image, int mip)
{
    return const_cast<uint8_t*>(static_cast<const SharedTextureData*>(this)->GetImageData(image, mip));
}

ImageReference SharedTextureData::GetImageReference(int image, int mip)
{
    uint8_t* level = GetImageData(image, mip);
    if (level == nullptr || IsCompressedTextureFormat(m_Format))
        return ImageReference();
    const int width = GetMipWidth(mip);
    return ImageReference(width, GetMipHeight(mip), int(GetRowBytesFromWidthAndFormat(width, m_Format)), m_Format,
                          level);
}

void SharedTextureData::SwapByteOrder()
{
    size_t unit = 0;
    switch (m_Format)
    {
        case kTexFormatARGB4444:
        case kTexFormatRGB565:
        case kTexFormatRGBA4444: unit = 2; break;
        case kTexFormatARGBFloat: unit = 4; break;
        default: return;
    }
    // GetDataSize leaves out the slack pixel, so only image bytes are swapped; without bytes the
    // count is 0 and the loop does not run.
    const size_t count = static_cast<size_t>(GetDataSize()) / unit;
    uint8_t* bytes = m_Data.data();
    for (size_t i = 0; i < count; ++i)
        std::reverse(bytes + i * unit, bytes + (i + 1) * unit);
}

void MakeSharedTextureDataUnique(SharedTextureData*& data)
{
    if (data == nullptr || data->GetRefCount() == 1)
        return;
    // Cloned before the release, while this reference still keeps the old block alive.
    SharedTextureData* copy = data->Clone();
    data->Release();
    data = copy;
}

/*
 * Supplies the volume part of ElementTexture: which sizes and formats are allowed, how the pixels
 * are laid out, and how they are sent to the device, read and serialized. One buffer holds the
 * levels in mip order, each as its depth slices one after the other. InitTexture checks the sizes
 * of a new texture and takes a buffer for them, while LayoutStored applies similar limits to a
 * stored description. CreateTexture3D prepares the object before InitTexture, finishes it with
 * that result and gives null on failure.
 */
#include "Runtime/Graphics/Textures/Texture3D.h"
#include <algorithm>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Textures/VolumeTexturePattern.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Transfer tells old data apart by this number: version 1 stored a mip flag instead of a count,
// and versions up to 2 are marked as having a legacy format. A change to the stored fields needs a
// new number and a branch there.
constexpr int16_t kTexture3DVersion = 3;

const ElementTexture::Traits kTexture3DTraits = {
    "Texture3D", "Rebuilding mipmaps of compressed textures is not supported", 0xCD, true, true};

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : ElementTexture(label, mode, kTexture3DTraits) {}

bool Texture3D::InitTexture(int width, int height, int depth, GraphicsFormat format, uint32_t flags, int mipCount)
{
    const int id = GetInstanceID();
    const bool mipChain = (flags & 1) != 0;
    // Sizes that are not powers of two are refused only together with a mip chain: 100 x 64 x 32
    // with one level passes this test on any device.
    FAIL_IF_OBJECT_V((!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)) && mipChain &&
                         GetGraphicsCaps().npotSupport != 2,
                     id, false, "NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth);
    FAIL_IF_OBJECT_V(!IsValidFormat(format) || int(format) > 150, id, false,
                     "Invalid texture format (%d) for Texture3D", int(format));
    FAIL_IF_OBJECT_V(IsCompressedFormat(format), id, false, "Texture3D does not support compressed formats (format %d)",
                     int(format));
    FAIL_IF_OBJECT_V(width > kMaxSize || height > kMaxSize || depth > kMaxSize, id, false,
                     "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height,
                     depth, kMaxSize);
    // Sizes below 1 would make no chain; they describe an empty texture.
    FAIL_IF_OBJECT_V(width < 0 || height < 0 || depth < 0, id, false,
                     "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height,
                     depth, kMaxSize);

    const int mips = ChooseMipCount(flags, mipCount, mipChain ? CalculateMipMapCount(width, height, depth) : 1);
    const ElementLayout layout = ElementLayout::Volume(width, height, depth, format, mips);
    // Sides that are each in range can still make too large a volume: 1024 x 1024 x 1024 at 4
    // bytes a pixel is 4 GB. The layout is measured before a buffer is taken, and SendToDevice
    // relies on the limit when it passes the size as an int.
    FAIL_IF_OBJECT_V(layout.Size() >= kElementTextureSizeLimit, id, false,
                     "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth);
    return AdoptNewBuffer(layout, format);
}

bool Texture3D::DeviceHoldsKind() const
{
    return GetGraphicsCaps().has3DTextures;
}

void Texture3D::SendToDevice(GfxDevice& device)
{
    device.UploadTexture3D(GetTextureID(), GetImageDataPointer(), static_cast<int>(GetImageDataSize()), m_Width,
                           m_Height, m_Depth, m_Format, GetMipmapCount(), 0);
}

bool Texture3D::LayoutStored(const StoredElementDescription& stored, GraphicsFormat format, ElementLayout& layout) const
{
    if (stored.width > kMaxSize || stored.height > kMaxSize || stored.depth > kMaxSize || int(format) > 150 ||
        IsCompressedFormat(format))
        return false;
    // A 64 x 32 x 16 volume has at most 7 levels, so a stored count of 8 is refused. layout is
    // written only on success.
    if (stored.mipCount > CalculateMipMapCount(stored.width, stored.height, stored.depth))
        return false;
    layout = ElementLayout::Volume(stored.width, stored.height, stored.depth, format, stored.mipCount);
    return true;
}

bool Texture3D::GetPixels(ColorRGBAf* colors, int mip) const
{
    if (colors == nullptr)
        return false;
    const int id = GetInstanceID();
    const uint8_t* data = GetImageDataPointer();
    FAIL_IF_OBJECT_V(data == nullptr, id, false, "Texture has no data");
    FAIL_IF_OBJECT_V(mip < 0 || mip >= GetMipmapCount(), id, false, "Invalid mip level");
    // Skips the levels before the wanted one. In an 8 x 8 x 4 RGBA32 volume, mip 1 starts at 8 * 8
    // * 4 * 4 = 1024 bytes and is 4 x 4 x 2. It is read as a single image 4 wide and 8 high, slice
    // after slice, so colors must have room for 32 entries.
    const uint64_t offset = ComputeMipChainSize(m_Width, m_Height, m_Depth, m_Format, mip);
    const int w = std::max(1, m_Width >> mip);
    const int h = std::max(1, m_Height >> mip);
    const int d = std::max(1, m_Depth >> mip);
    return GetImagePixels(data + offset, w, h * d, GetTextureFormat(m_Format), 0, 0, w, h * d, colors);
}

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kTexture3DVersion); })
        transfer.SetVersion(kTexture3DVersion);

    // Reading and writing go through the same local description, and the order of the calls is the
    // order of the fields in the data, so moving one changes the stored layout.
    StoredElementDescription stored = DescribeStored();
    TransferStoredHeader(transfer, stored);
    transfer.Transfer(stored.height, "m_Height");
    transfer.Transfer(stored.depth, "m_Depth");
    bool versionOne = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        stored.legacyFormat = transfer.IsVersionSmallerOrEqual(2);
        versionOne = transfer.IsOldVersion(1);
    }
    if (versionOne)
    {
        bool mipMap = false;
        transfer.Transfer(mipMap, "m_MipMap");
        // A 32 x 32 x 8 volume with the flag set becomes 6 levels. An empty size has no chain to
        // count and gets 1.
        stored.mipCount = mipMap && stored.width > 0 && stored.height > 0 && stored.depth > 0
                              ? CalculateMipMapCount(stored.width, stored.height, stored.depth)
                              : 1;
    }
    else
        transfer.Transfer(stored.mipCount, "m_MipCount");
    transfer.Align();
    TransferStoredSettings(transfer, stored);
    TransferStoredPixels(transfer, stored);
}

IMPLEMENT_OBJECT_CLASS(Texture3D, 117, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

Texture3D* CreateTexture3D(int width, int height, int depth, int mipCount, GraphicsFormat format, uint32_t flags)
{
    Texture3D* texture = NewObjectUnregistered<Texture3D>(kMemTexture);
    Texture3D::PrepareForCreation(texture);
    return Texture3D::FinishCreation(texture, texture->InitTexture(width, height, depth, format, flags, mipCount))
               ? texture
               : nullptr;
}

/*
 * Gives a texture array its single pixel buffer, from code or from stored data, and hands that
 * buffer to the device in one upload call. InitTexture checks a request, builds a layout with
 * ElementLayout::Slices and passes it to AdoptNewBuffer. Transfer fills a stored description field
 * by field and leaves the pixels to TransferStoredPixels, while LayoutStored turns such a
 * description into the same kind of layout. The steps shared with other element textures stay in
 * the base class.
 */
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/Textures/VolumeTexturePattern.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr int16_t kTexture2DArrayVersion = 2;
constexpr int kMetalRenderer = 16;

const ElementTexture::Traits kTexture2DArrayTraits = {
    "Texture2DArray", "Rebuilding mipmaps of compressed 2DArray textures is not supported", 0xFF, true, false};
} // namespace

Texture2DArray::Texture2DArray(MemLabelId label, ObjectCreationMode mode)
    : ElementTexture(label, mode, kTexture2DArrayTraits)
{
}

bool Texture2DArray::InitTexture(int width, int height, int depth, GraphicsFormat format, uint32_t flags, int mipCount)
{
    const int id = GetInstanceID();
    const GraphicsCaps& caps = GetGraphicsCaps();
    FAIL_IF_OBJECT_V(!DeviceSupports2DArrayTextures(), id, false,
                     "Texture2DArray is not supported on this platform/GPU");
    if (!CheckSliceCreation("Texture2DArray", width, height, format))
        return false;
    // IsGfxDevice() is tested before GetGfxDevice(), so the renderer is asked only when a device
    // exists; without one this check lets the format pass.
    FAIL_IF_OBJECT_V(format == kFormatYUV && IsGfxDevice() && GetGfxDevice().GetRenderer() == kMetalRenderer, id, false,
                     "Metal does not support YUV2 texture format for Texture2DArray");
    // Depth is bounded before the layout is built, because it multiplies the size of a whole mip
    // chain. Both 1 and the device's maximum pass.
    FAIL_IF_OBJECT_V(depth < 1 || depth > caps.maxTextureArraySlices, id, false,
                     "Texture2DArray has out of range depth (got %i max supported %i)", depth,
                     caps.maxTextureArraySlices);

    // The depth given here is 1 because slices do not shrink from level to level: 64 x 64 with 8
    // slices has a full chain of 7 levels, each still 8 slices deep.
    const int mips = ChooseMipCount(flags, mipCount, CalculateMipMapCount(width, height, 1));
    const ElementLayout layout = ElementLayout::Slices(width, height, depth, format, mips);
    // Tested on the computed layout, before AdoptNewBuffer is reached, so an oversized request
    // never gets that far.
    FAIL_IF_OBJECT_V(layout.Size() >= kElementTextureSizeLimit, id, false,
                     "Texture2DArray is too large; only support up to 2GB sizes");
    return AdoptNewBuffer(layout, format);
}

bool Texture2DArray::DeviceHoldsKind() const
{
    return DeviceSupports2DArrayTextures();
}

void Texture2DArray::SendToDevice(GfxDevice& device)
{
    // The element size tells the device how far apart the slices start, as each one is followed by
    // its own mips.
    device.UploadTexture2DArray(GetTextureID(), GetImageDataPointer(), static_cast<int>(GetElementSize()), m_Width,
                                m_Height, m_Depth, m_Format, GetMipmapCount(), 0);
}

bool Texture2DArray::LayoutStored(const StoredElementDescription& stored, GraphicsFormat format,
                                  ElementLayout& layout) const
{
    // Stored sizes are held to the largest any device has, so that the sums cannot overflow.
    if (stored.width > 16384 || stored.height > 16384 || stored.depth > 65536)
        return false;
    // A 64 x 64 element reaches 1 x 1 at its 7th level, so a stored count of 8 is refused, while a
    // shorter chain passes. The layout is written only after these checks.
    if (stored.mipCount > CalculateMipMapCount(stored.width, stored.height, 1))
        return false;
    layout = ElementLayout::Slices(stored.width, stored.height, stored.depth, format, stored.mipCount);
    return true;
}

template <class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kTexture2DArrayVersion); })
        transfer.SetVersion(kTexture2DArrayVersion);

    // Starting from the current state lets the same calls serve writing and reading. Their order
    // is the stored order, with the pixels last because they depend on the sizes and mip count
    // before them.
    StoredElementDescription stored = DescribeStored();
    TransferStoredHeader(transfer, stored);
    transfer.Transfer(stored.height, "m_Height");
    transfer.Transfer(stored.depth, "m_Depth");
    transfer.Transfer(stored.mipCount, "m_MipCount");
    TransferStoredSettings(transfer, stored);
    // Must be set before TransferStoredPixels receives the description; other transfer types keep
    // the value DescribeStored gave.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        stored.legacyFormat = transfer.IsVersionSmallerOrEqual(1);
    TransferStoredPixels(transfer, stored);
}

IMPLEMENT_OBJECT_CLASS(Texture2DArray, 187, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Texture2DArray)

Texture2DArray* CreateTexture2DArray(int width, int height, int depth, int mipCount, GraphicsFormat format,
                                     uint32_t flags)
{
    Texture2DArray* texture = NewObjectUnregistered<Texture2DArray>(kMemTexture);
    Texture2DArray::PrepareForCreation(texture);
    // FinishCreation runs after a refused InitTexture too, and the pointer is handed out only when
    // it returns true.
    return Texture2DArray::FinishCreation(texture, texture->InitTexture(width, height, depth, format, flags, mipCount))
               ? texture
               : nullptr;
}

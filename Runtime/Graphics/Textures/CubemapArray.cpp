/*
 * Treats an array of cubemaps as a flat array of square slices, six per cubemap, on top of
 * ElementTexture. Creation and loading both describe the buffer with ElementLayout::Slices, so
 * pixels are laid out alike whichever way the texture came about. Counts switch units at the
 * edges: callers, the stored form and the device upload use cubemaps, while the layout uses faces.
 */
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/Textures/VolumeTexturePattern.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr int16_t kCubemapArrayVersion = 2;

const ElementTexture::Traits kCubemapArrayTraits = {
    "CubemapArray", "Rebuilding mipmaps of compressed CubemapArray textures is not supported", 0xFF, false, false};
} // namespace

CubemapArray::CubemapArray(MemLabelId label, ObjectCreationMode mode) : ElementTexture(label, mode, kCubemapArrayTraits)
{
}

bool CubemapArray::InitTexture(int width, int height, int cubemapCount, GraphicsFormat format, uint32_t flags,
                               int mipCount)
{
    const int id = GetInstanceID();
    const GraphicsCaps& caps = GetGraphicsCaps();
    FAIL_IF_OBJECT_V(!DeviceSupportsCubeArrayTextures(), id, false,
                     "TextureCubeArray is not supported on this platform/GPU");
    if (!CheckSliceCreation("TextureCubeArray", width, height, format))
        return false;
    // The product is widened to 64 bits so that a huge count cannot wrap round and pass. With a
    // device limit of 2048 slices, 341 cubemaps (2046 slices) fit and 342 (2052) do not.
    FAIL_IF_OBJECT_V(cubemapCount < 1 || int64_t(cubemapCount) * 6 > caps.maxTextureArraySlices, id, false,
                     "TextureCubeArray has out of range cubemap count (got %i max supported %i)", cubemapCount,
                     caps.maxTextureArraySlices / 6);

    const int mips = ChooseMipCount(flags, mipCount, CalculateMipMapCount(width, width, 1));
    const ElementLayout layout = ElementLayout::Slices(width, width, cubemapCount * 6, format, mips);
    FAIL_IF_OBJECT_V(layout.Size() >= kElementTextureSizeLimit, id, false,
                     "TextureCubeArray is too large; only support up to 2GB sizes");
    // The buffer is replaced only after every check has passed, which is why a refusal leaves the
    // old contents in place.
    return AdoptNewBuffer(layout, format);
}

bool CubemapArray::DeviceHoldsKind() const
{
    return DeviceSupportsCubeArrayTextures();
}

void CubemapArray::SendToDevice(GfxDevice& device)
{
    device.UploadTextureCubeArray(GetTextureID(), GetImageDataPointer(), static_cast<int>(GetImageDataSize()),
                                  static_cast<int>(GetFaceSize()), m_Width, GetCubemapCount(), m_Format,
                                  GetMipmapCount(), 0);
}

bool CubemapArray::LayoutStored(const StoredElementDescription& stored, GraphicsFormat format,
                                ElementLayout& layout) const
{
    // The description's depth counts cubemaps; stored sizes are held to the largest any device
    // has, so that the sums cannot overflow.
    if (stored.width > 16384 || stored.depth > 65536 / 6)
        return false;
    // More levels than a full chain has are refused: a 32 texel face has at most six, from 32 down
    // to 1.
    if (stored.mipCount > CalculateMipMapCount(stored.width, stored.width, 1))
        return false;
    // The depth bound above is 10922 cubemaps, so this product is at most 65532.
    layout = ElementLayout::Slices(stored.width, stored.width, stored.depth * 6, format, stored.mipCount);
    return true;
}

template <class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kCubemapArrayVersion); })
        transfer.SetVersion(kCubemapArrayVersion);

    // The description's depth is changed from faces to cubemaps before it is transferred, so 24
    // faces are stored as 4. LayoutStored multiplies by six again when loading.
    StoredElementDescription stored = DescribeStored();
    stored.depth = GetCubemapCount();
    // The order of these transfers is the order of the fields in the stored form, so moving one
    // changes the data layout.
    TransferStoredHeader(transfer, stored);
    transfer.Transfer(stored.depth, "m_CubemapCount");
    transfer.Transfer(stored.mipCount, "m_MipCount");
    TransferStoredSettings(transfer, stored);
    // Faces are square.
    stored.height = stored.width;
    // Data of version 1 is marked as holding a legacy format value. The mark has to be set before
    // TransferStoredPixels, which receives the description.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        stored.legacyFormat = transfer.IsVersionSmallerOrEqual(1);
    TransferStoredPixels(transfer, stored);
}

IMPLEMENT_OBJECT_CLASS(CubemapArray, 188, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(CubemapArray)

CubemapArray* CreateCubemapArray(int size, int cubemapCount, int mipCount, GraphicsFormat format, uint32_t flags)
{
    // InitTexture runs after PrepareForCreation, and its result goes to FinishCreation, whose
    // answer decides between the texture and null.
    CubemapArray* texture = NewObjectUnregistered<CubemapArray>(kMemTexture);
    CubemapArray::PrepareForCreation(texture);
    return CubemapArray::FinishCreation(texture,
                                        texture->InitTexture(size, size, cubemapCount, format, flags, mipCount))
               ? texture
               : nullptr;
}

/*
 * Keeps an array of cubemaps as one block of pixels and mirrors it in a device texture. The block
 * holds 6 faces per cubemap one after another, each with its whole mip chain, so a face is found
 * by multiplying its index by m_FaceSize. Pixels arrive through InitTexture, when made from code,
 * or through Transfer, when loaded; AwakeFromLoad then leads to UploadTexture. After an upload a
 * texture that is not readable gives up its pixels, and a later upload has to reload them from
 * disk. The uploaded flag decides whether there is a device texture to delete.
 */
#include "Runtime/Graphics/CubemapArray.h"
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/VolumeTexturePattern.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Written with the data. When reading, version 1 and older make Transfer resolve the stored format
// number in the legacy way, so that comparison must stay valid if this number is raised.
constexpr int16_t kCubemapArrayVersion = 2;
} // namespace

CubemapArray::CubemapArray(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

// Frees only the pixels in memory; the device texture has already been dealt with in
// CleanupBeforeDestroy.
CubemapArray::~CubemapArray()
{
    FreeElementTexturePixels(m_Data);
}

void CubemapArray::CleanupBeforeDestroy()
{
    // If the pending upload takes over the device textures, the flag is cleared so that
    // ReleaseDeviceTexture below finds nothing to delete. The order of the two matters for that
    // reason.
    if (HandOverDeviceTexturesToPendingUpload(0))
        SetUploadedToGfxDevice(false);
    ReleaseDeviceTexture();
    Super::CleanupBeforeDestroy();
}

void CubemapArray::Reset()
{
    Super::Reset();
    m_TextureSettings = TextureSettings();
}

// Drops the pixels and the description together, but not the device texture: a caller that wants
// it gone calls ReleaseDeviceTexture as well, as Transfer does.
void CubemapArray::Clear()
{
    FreeElementTexturePixels(m_Data);
    m_DataSize = m_FaceSize = 0;
    m_Width = m_CubemapCount = 0;
    m_Format = kFormatNone;
    SetMipCount(1);
    SetTexelSize(1.0f, 1.0f);
}

// All checks and the allocation come before the first change to a member, so a false result leaves
// the texture as it was. Faces are square, and their sizes are computed from width.
bool CubemapArray::InitTexture(int width, int height, int cubemapCount, GraphicsFormat format, uint32_t flags,
                               int mipCount)
{
    const int id = GetInstanceID();
    const GraphicsCaps& caps = GetGraphicsCaps();
    FAIL_IF_OBJECT_V(!DeviceSupportsCubeArrayTextures(), id, false,
                     "TextureCubeArray is not supported on this platform/GPU");
    FAIL_IF_OBJECT_V(!IsValidFormat(format) || format == kFormatNone, id, false,
                     "Invalid texture format (%i) for TextureCubeArray", int(format));
    FAIL_IF_OBJECT_V(width < 1 || width > caps.maxTextureSize, id, false,
                     "TextureCubeArray has out of range width (got %i max supported %i)", width, caps.maxTextureSize);
    FAIL_IF_OBJECT_V(height < 1 || height > caps.maxTextureSize, id, false,
                     "TextureCubeArray has out of range height (got %i max supported %i)", height,
                     caps.maxTextureSize);
    // Widened to 64 bits because the count times 6 can overflow an int. With a limit of 2048
    // slices, 341 cubemaps fit (2046 slices) and 342 do not.
    FAIL_IF_OBJECT_V(cubemapCount < 1 || int64_t(cubemapCount) * 6 > caps.maxTextureArraySlices, id, false,
                     "TextureCubeArray has out of range cubemap count (got %i max supported %i)", cubemapCount,
                     caps.maxTextureArraySlices / 6);

    // Bit 0 of flags asks for mips; without it the chain is 1 level whatever mipCount says.
    const int fullChain = (flags & 1) != 0 ? CalculateMipMapCount(width, width, 1) : 1;
    // A mipCount of 0, below 0 or beyond the chain means the full chain. A width of 64 has 7
    // levels, so 3 gives 3, while 0 and 9 both give 7.
    const int mips = mipCount > 0 && mipCount < fullChain ? mipCount : fullChain;
    const uint64_t faceSize = ComputeMipChainSize(width, width, 1, format, mips);
    // With one mip of 64 by 64 at 4 bytes a pixel, a face is 16384 bytes, and two cubemaps take 12
    // faces, 196608 bytes. The size limit checked next also keeps the later casts to 32 bits from
    // losing anything.
    const uint64_t size = faceSize * uint64_t(cubemapCount) * 6;
    FAIL_IF_OBJECT_V(size >= kElementTextureSizeLimit, id, false,
                     "TextureCubeArray is too large; only support up to 2GB sizes");
    uint8_t* pixels = AllocateElementTexturePixels(size);
    if (pixels == nullptr)
        return false;
    // Gives the new texture defined contents; with 8-bit normalised colour channels this is opaque
    // white.
    std::memset(pixels, 0xFF, static_cast<size_t>(size));

    // Only now does the texture change: a refusal above leaves it describing its own buffer.
    ReleaseDeviceTexture();
    FreeElementTexturePixels(m_Data);
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = format;
    m_ColorSpace = IsSRGBFormat(format) ? 1 : 0;
    SetMipCount(mips);
    m_Data = pixels;
    m_DataSize = static_cast<uint32_t>(size);
    m_FaceSize = static_cast<uint32_t>(faceSize);
    SetTexelSize(1.0f / float(width), 1.0f / float(width));
    return true;
}

// Can be called repeatedly, since the cleared flag makes the next call return at once. The flag is
// cleared even when there is no device left to delete from.
void CubemapArray::ReleaseDeviceTexture()
{
    if (!IsUploadedToGfxDevice())
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(GetTextureID());
    SetUploadedToGfxDevice(false);
}

bool CubemapArray::IsReloadable() const
{
    return m_Data != nullptr || IsPersistentAndLoadable(*this);
}

void CubemapArray::UploadTexture()
{
    // Without a device, support or pixels this returns quietly, and an earlier device texture is
    // left as it is.
    if (!IsGfxDevice() || !DeviceSupportsCubeArrayTextures() || m_Data == nullptr || m_FaceSize == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTextureCubeArray(GetTextureID(), m_Data, static_cast<int>(m_DataSize), static_cast<int>(m_FaceSize),
                                  m_Width, m_CubemapCount, m_Format, GetMipmapCount(), 0);
    RegisterTextureID();
    ApplySettings();
    device.SetTextureName(GetTextureID(), GetName());
    SetUploadedToGfxDevice(true);
    // The device now has its own data, so the pixels of a texture that is not readable are freed.
    // From then on RebuildMipMap and ExtractImage find nothing to work on.
    if (!m_IsReadable)
    {
        FreeElementTexturePixels(m_Data);
        m_DataSize = m_FaceSize = 0;
    }
}

void CubemapArray::UploadToGfxDevice()
{
    // This is the state UploadTexture leaves behind for a texture that is not readable, so the
    // pixels must come from disk again.
    if (m_Data == nullptr && !m_IsReadable)
    {
        ReloadFromDisk(*this);
        return;
    }
    UploadTexture();
}

void CubemapArray::UnloadFromGfxDevice(bool)
{
    ReleaseDeviceTexture();
}

void CubemapArray::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // In these two modes a texture without pixels is left alone; in other modes it still goes on
    // to FinishAsyncUpload.
    if ((mode == kAwakeFromLoadDefault || mode == kAwakeFromLoadFromCode) && m_Data == nullptr)
        return;
    if (FinishAsyncUpload())
        return;
    UploadTexture();
}

void CubemapArray::AwakeOnLoadingThread()
{
    Super::AwakeOnLoadingThread();
    // A size of 0 means that there is no separate stream to fetch, and the upload is left to
    // AwakeFromLoad.
    if (m_StreamData.size != 0)
        BeginAsyncUpload(*this, 0, true);
}

void CubemapArray::UpdateImageData(bool rebuildMipMaps)
{
    // Mips are rebuilt before the upload because it sends the whole chain and may free the pixels
    // afterwards.
    if (rebuildMipMaps)
        RebuildMipMap();
    UploadTexture();
}

void CubemapArray::RebuildMipMap()
{
    if (GetMipmapCount() == 1 || m_Data == nullptr)
        return;
    if (IsCompressedFormat(m_Format))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Rebuilding mipmaps of compressed CubemapArray textures is not supported");
        return;
    }
    // Faces are numbered through all cubemaps, so face 2 of the second cubemap is number 8. The
    // offset is computed in 64 bits, and each pass fills the smaller levels behind that face's
    // first one.
    for (int face = 0; face < 6 * m_CubemapCount; ++face)
        CreateMipMap(m_Data + uint64_t(face) * m_FaceSize, m_Width, m_Width, 1, GetMipmapCount(),
                     GetTextureFormat(m_Format));
}

// Only the largest level of the very first face is extracted, because the reference starts at
// m_Data and covers one face's width and height.
bool CubemapArray::ExtractImage(const ImageReference& destination, int blitMode, bool, int) const
{
    if (m_Data == nullptr)
        return false;
    const ImageReference face(m_Width, m_Width, static_cast<int>(ComputeRowBytes(m_Width, m_Format)),
                              GetTextureFormat(m_Format), m_Data);
    ImageReference target = destination;
    target.BlitImage(face, blitMode);
    return true;
}

// Serves both reading and writing, so the order of the calls is the stored layout and must be the
// same in both directions.
template <class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kCubemapArrayVersion); })
        transfer.SetVersion(kCubemapArrayVersion);

    // Format and sizes go through locals, so values read from a file reach the members only once
    // they have been checked.
    int32_t format = static_cast<int32_t>(m_Format);
    int32_t width = m_Width, count = m_CubemapCount, mipCount = GetMipmapCount();
    uint32_t dataSize = m_DataSize;
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(width, "m_Width");
    transfer.Transfer(count, "m_CubemapCount");
    transfer.Transfer(mipCount, "m_MipCount");
    transfer.Transfer(dataSize, "m_DataSize");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();

    int32_t storedBytes = 0;
    // A texture whose pixels were freed after upload writes 0 bytes here.
    if constexpr (!TransferFunction::IsReading())
        storedBytes = m_Data != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
    transfer.TransferTypelessSize(storedBytes, "image data");
    if constexpr (!TransferFunction::IsReading())
    {
        transfer.TransferTypelessBytes(storedBytes, m_Data);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
    else
    {
        bool legacyFormat = false;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            legacyFormat = transfer.IsVersionSmallerOrEqual(1);
        m_ColorSpace = NormalizeStoredColorSpace(m_ColorSpace);
        const GraphicsFormat resolved = ResolveStoredElementTextureFormat(format, m_ColorSpace, legacyFormat);
        // When reading, the old contents go before the new ones are judged, so refused data leaves
        // an empty texture, unlike a refused InitTexture.
        ReleaseDeviceTexture();
        Clear();
        m_StreamData = StreamingInfo();
        // The description must need exactly the stored bytes before any are taken; stored sizes
        // are held to the largest any device has, so that the sums cannot overflow.
        const bool sizesValid = width >= 1 && width <= 16384 && count >= 1 && count <= 65536 / 6 &&
                                IsValidFormat(resolved) && resolved != kFormatNone;
        const int fullChain = sizesValid ? CalculateMipMapCount(width, width, 1) : 0;
        const bool mipsValid = sizesValid && mipCount >= 1 && mipCount <= fullChain;
        // An invalid description makes this 0, and the expected size with it, so the bad numbers
        // never enter the size computation.
        const uint64_t faceSize = mipsValid ? ComputeMipChainSize(width, width, 1, resolved, mipCount) : 0;
        const uint64_t expected = faceSize * uint64_t(count) * 6;
        const bool sizeValid = mipsValid && expected == dataSize && expected < kElementTextureSizeLimit;
        uint8_t* pixels = nullptr;
        if (sizeValid && storedBytes > 0 && uint64_t(storedBytes) == expected)
            pixels = AllocateElementTexturePixels(expected);
        // Both reads are made even if the description was already found invalid, in the same order
        // as the writing branch; the verdict follows after them.
        transfer.TransferTypelessBytes(storedBytes, pixels);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
        // No inline bytes but a stream description: the pixels are to be fetched later, so a null
        // buffer is accepted in this case alone.
        const bool streamed = storedBytes == 0 && m_StreamData.size != 0;
        const bool bytesValid = uint64_t(storedBytes) == expected || streamed;
        if (!sizeValid || !bytesValid || transfer.HasError() || (!streamed && pixels == nullptr))
        {
            FreeElementTexturePixels(pixels);
            // Forgetting the stream keeps AwakeOnLoadingThread from starting an upload for refused
            // data.
            m_StreamData = StreamingInfo();
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                   "CubemapArray stored data is refused: %d wide, %d cubemaps of format %d with %d "
                                   "mips need %llu bytes, the file holds %u (image data %d)",
                                   width, count, format, mipCount, static_cast<unsigned long long>(expected),
                                   dataSize, storedBytes);
            return;
        }
        m_Width = width;
        m_CubemapCount = count;
        m_Format = resolved;
        SetMipCount(mipCount);
        m_Data = pixels;
        // For streamed data both sizes stay 0 while width, count and format are set, so
        // UploadTexture does nothing with it.
        m_DataSize = pixels != nullptr ? static_cast<uint32_t>(expected) : 0;
        m_FaceSize = pixels != nullptr ? static_cast<uint32_t>(faceSize) : 0;
        SetTexelSize(1.0f / float(width), 1.0f / float(width));
    }
}

IMPLEMENT_OBJECT_CLASS(CubemapArray, 188, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(CubemapArray)

CubemapArray* CreateCubemapArray(int size, int cubemapCount, int mipCount, GraphicsFormat format, uint32_t flags)
{
    CubemapArray* texture = NewObjectUnregistered<CubemapArray>(kMemTexture);
    // The instance ID is assigned before InitTexture because its error messages refer to the
    // object by that ID.
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    if (!texture->InitTexture(size, size, cubemapCount, format, flags, mipCount))
    {
        // The object is already registered, so a refused description has to destroy it before null
        // is returned.
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    return texture;
}

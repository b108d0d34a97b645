/*
 * Keeps an array of equally sized 2D images as one block of memory, each element with its whole
 * mip chain, and sends it to the graphics device. InitTexture fills the block for textures made
 * from code, and the reading half of Transfer fills it from a file; AwakeFromLoad then uploads it.
 * Streamed pixels take another path: AwakeOnLoadingThread begins an async upload and AwakeFromLoad
 * asks for its end. A texture that is not readable gives up its block after the upload, so a later
 * upload has to reload it from disk.
 */
#include "Runtime/Graphics/Texture2DArray.h"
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
constexpr int16_t kTexture2DArrayVersion = 2;
constexpr int kMetalRenderer = 16;
} // namespace

Texture2DArray::Texture2DArray(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture2DArray::~Texture2DArray()
{
    FreeElementTexturePixels(m_Data);
}

void Texture2DArray::CleanupBeforeDestroy()
{
    // If a pending upload takes the device texture over, clearing the flag makes
    // ReleaseDeviceTexture return early instead of deleting what was handed over.
    if (HandOverDeviceTexturesToPendingUpload(0))
        SetUploadedToGfxDevice(false);
    ReleaseDeviceTexture();
    Super::CleanupBeforeDestroy();
}

void Texture2DArray::Reset()
{
    Super::Reset();
    m_TextureSettings = TextureSettings();
}

void Texture2DArray::Clear()
{
    // Leaves the device texture alone, so Transfer releases that first. It also keeps the colour
    // space, sampler settings and readable flag, which Transfer has already read into the members
    // by the time it calls this.
    FreeElementTexturePixels(m_Data);
    m_DataSize = m_ElementSize = 0;
    m_Width = m_Height = m_Depth = 0;
    m_Format = kFormatNone;
    SetMipCount(1);
    SetTexelSize(1.0f, 1.0f);
}

bool Texture2DArray::InitTexture(int width, int height, int depth, GraphicsFormat format, uint32_t flags,
                                 int mipCount)
{
    const int id = GetInstanceID();
    const GraphicsCaps& caps = GetGraphicsCaps();
    FAIL_IF_OBJECT_V(!DeviceSupports2DArrayTextures(), id, false, "Texture2DArray is not supported on this platform/GPU");
    FAIL_IF_OBJECT_V(!IsValidFormat(format) || format == kFormatNone, id, false,
                     "Invalid texture format (%i) for Texture2DArray", int(format));
    FAIL_IF_OBJECT_V(format == kFormatYUV && IsGfxDevice() && GetGfxDevice().GetRenderer() == kMetalRenderer, id, false,
                     "Metal does not support YUV2 texture format for Texture2DArray");
    FAIL_IF_OBJECT_V(width < 1 || width > caps.maxTextureSize, id, false,
                     "Texture2DArray has out of range width (got %i max supported %i)", width, caps.maxTextureSize);
    FAIL_IF_OBJECT_V(height < 1 || height > caps.maxTextureSize, id, false,
                     "Texture2DArray has out of range height (got %i max supported %i)", height, caps.maxTextureSize);
    FAIL_IF_OBJECT_V(depth < 1 || depth > caps.maxTextureArraySlices, id, false,
                     "Texture2DArray has out of range depth (got %i max supported %i)", depth,
                     caps.maxTextureArraySlices);

    // Bit 0 of flags asks for mips; without it there is one level whatever mipCount says. With a
    // full chain of 9 levels, a mipCount of 3 gives 3, while 0, -1 or 12 give 9.
    const int fullChain = (flags & 1) != 0 ? CalculateMipMapCount(width, height, 1) : 1;
    const int mips = mipCount > 0 && mipCount < fullChain ? mipCount : fullChain;
    const uint64_t elementSize = ComputeMipChainSize(width, height, 1, format, mips);
    const uint64_t size = elementSize * uint64_t(depth);
    // Staying below the limit also lets the sizes pass through the narrower integer casts in
    // UploadTexture and Transfer.
    FAIL_IF_OBJECT_V(size >= kElementTextureSizeLimit, id, false,
                     "Texture2DArray is too large; only support up to 2GB sizes");
    uint8_t* pixels = AllocateElementTexturePixels(size);
    if (pixels == nullptr)
        return false;
    // Every byte of every element and mip starts at 255, which in an 8-bit RGBA format is opaque
    // white.
    std::memset(pixels, 0xFF, static_cast<size_t>(size));

    // Only now does the texture change: a refusal above leaves it describing its own buffer.
    ReleaseDeviceTexture();
    FreeElementTexturePixels(m_Data);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_ColorSpace = IsSRGBFormat(format) ? 1 : 0;
    SetMipCount(mips);
    m_Data = pixels;
    m_DataSize = size;
    m_ElementSize = elementSize;
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return true;
}

void Texture2DArray::ReleaseDeviceTexture()
{
    // The flag makes a second call harmless. Without a graphics device there is nothing to delete
    // and only the flag is cleared.
    if (!IsUploadedToGfxDevice())
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(GetTextureID());
    SetUploadedToGfxDevice(false);
}

void Texture2DArray::ApplySettings()
{
    if (!IsGfxDevice())
        return;
    // The point filter is written into the stored settings before the base applies them, so it
    // replaces the earlier filter mode for good and is also what Transfer writes out.
    if (NeedsPointFilterForSampling(m_Format))
        m_TextureSettings.m_FilterMode = kTexFilterPoint;
    Super::ApplySettings();
}

bool Texture2DArray::IsReloadable() const
{
    return m_Data != nullptr || IsPersistentAndLoadable(*this);
}

void Texture2DArray::UploadTexture()
{
    if (!IsGfxDevice() || !DeviceSupports2DArrayTextures() || m_Data == nullptr || m_ElementSize == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture2DArray(GetTextureID(), m_Data, static_cast<int>(m_ElementSize), m_Width, m_Height, m_Depth,
                                m_Format, GetMipmapCount(), 0);
    RegisterTextureID();
    ApplySettings();
    device.SetTextureName(GetTextureID(), GetName());
    SetUploadedToGfxDevice(true);
    // From here m_Data counts as gone for non-readable textures: RebuildMipMap and ExtractImage
    // find nothing to work on, and UploadToGfxDevice turns to the disk.
    if (!m_IsReadable)
    {
        FreeElementTexturePixels(m_Data);
        m_DataSize = m_ElementSize = 0;
    }
}

void Texture2DArray::UploadToGfxDevice()
{
    // A readable texture without pixels does not reload; it goes on to UploadTexture, which
    // returns at its own null check.
    if (m_Data == nullptr && !m_IsReadable)
    {
        ReloadFromDisk(*this);
        return;
    }
    UploadTexture();
}

void Texture2DArray::UnloadFromGfxDevice(bool)
{
    // Only the device copy goes. Pixels still held in m_Data stay, and UploadToGfxDevice can use
    // them again.
    ReleaseDeviceTexture();
}

void Texture2DArray::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // In these two modes a texture without pixels stops here. Other modes go on even with null
    // data, so that an upload begun on the loading thread can be finished; if FinishAsyncUpload
    // returns false, the block is uploaded in the ordinary way.
    if ((mode == kAwakeFromLoadDefault || mode == kAwakeFromLoadFromCode) && m_Data == nullptr)
        return;
    if (FinishAsyncUpload())
        return;
    UploadTexture();
}

void Texture2DArray::AwakeOnLoadingThread()
{
    Super::AwakeOnLoadingThread();
    // Only streamed data starts early; pixels stored inline wait for AwakeFromLoad.
    if (m_StreamData.size != 0)
        BeginAsyncUpload(*this, 0, true);
}

void Texture2DArray::UpdateImageData(bool rebuildMipMaps)
{
    // The mips are rebuilt first so that the upload carries the new levels. If the rebuild is
    // refused, the upload still takes place with the old ones.
    if (rebuildMipMaps)
        RebuildMipMap();
    UploadTexture();
}

void Texture2DArray::RebuildMipMap()
{
    if (GetMipmapCount() == 1 || m_Data == nullptr)
        return;
    if (IsCompressedFormat(m_Format))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rebuilding mipmaps of compressed 2DArray textures is not supported");
        return;
    }
    // Each element is reduced on its own with a depth of 1, so neighbouring elements never blend.
    // With 84 bytes per element, element 2 starts at byte 168.
    for (int element = 0; element < m_Depth; ++element)
        CreateMipMap(m_Data + uint64_t(element) * m_ElementSize, m_Width, m_Height, 1, GetMipmapCount(),
                     GetTextureFormat(m_Format));
}

bool Texture2DArray::ExtractImage(const ImageReference& destination, int blitMode, bool, int) const
{
    if (m_Data == nullptr)
        return false;
    // The image starts at m_Data, so only the top mip of element 0 is copied.
    const ImageReference element(m_Width, m_Height, static_cast<int>(ComputeRowBytes(m_Width, m_Format)),
                                 GetTextureFormat(m_Format), m_Data);
    ImageReference target = destination;
    target.BlitImage(element, blitMode);
    return true;
}

template <class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kTexture2DArrayVersion); })
        transfer.SetVersion(kTexture2DArrayVersion);

    // The description goes through locals, so that when reading, the size, format and mip count
    // members change only after the checks below.
    int32_t format = static_cast<int32_t>(m_Format);
    int32_t width = m_Width, height = m_Height, depth = m_Depth, mipCount = GetMipmapCount();
    uint32_t dataSize = static_cast<uint32_t>(m_DataSize);
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(width, "m_Width");
    transfer.Transfer(height, "m_Height");
    transfer.Transfer(depth, "m_Depth");
    transfer.Transfer(mipCount, "m_MipCount");
    transfer.Transfer(dataSize, "m_DataSize");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();

    int32_t storedBytes = 0;
    // A texture whose pixels were released or streamed writes an image size of 0.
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
        // Only SafeBinaryRead is asked for the stored version; for other readers the format number
        // is taken as current.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            legacyFormat = transfer.IsVersionSmallerOrEqual(1);
        m_ColorSpace = NormalizeStoredColorSpace(m_ColorSpace);
        const GraphicsFormat resolved = ResolveStoredElementTextureFormat(format, m_ColorSpace, legacyFormat);
        ReleaseDeviceTexture();
        Clear();
        m_StreamData = StreamingInfo();
        // The description must need exactly the stored bytes before any are taken. Stored sizes
        // are held to the largest any device has, so that the sums cannot overflow.
        const bool sizesValid = width >= 1 && height >= 1 && depth >= 1 && width <= 16384 && height <= 16384 &&
                                depth <= 65536 && IsValidFormat(resolved) && resolved != kFormatNone;
        // Each check runs only if the one before held, and a failure leaves the sizes at 0. For 4
        // x 4 texels of 4 bytes with 3 mips, an element needs 64 + 16 + 4 = 84 bytes, so a depth
        // of 3 expects a dataSize of 252.
        const int fullChain = sizesValid ? CalculateMipMapCount(width, height, 1) : 0;
        const bool mipsValid = sizesValid && mipCount >= 1 && mipCount <= fullChain;
        const uint64_t elementSize = mipsValid ? ComputeMipChainSize(width, height, 1, resolved, mipCount) : 0;
        const uint64_t expected = elementSize * uint64_t(depth);
        const bool sizeValid = mipsValid && expected == dataSize && expected < kElementTextureSizeLimit;
        uint8_t* pixels = nullptr;
        if (sizeValid && storedBytes > 0 && uint64_t(storedBytes) == expected)
            pixels = AllocateElementTexturePixels(expected);
        // Called even when pixels is null, because the streaming info follows the image data and
        // the calls must keep the order of the writing branch.
        transfer.TransferTypelessBytes(storedBytes, pixels);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
        const bool streamed = storedBytes == 0 && m_StreamData.size != 0;
        const bool bytesValid = uint64_t(storedBytes) == expected || streamed;
        // Inline data must match the expected size and have its block allocated; streamed data
        // needs neither, but its description must still be valid. A negative storedBytes becomes a
        // huge unsigned number and fails the match.
        if (!sizeValid || !bytesValid || transfer.HasError() || (!streamed && pixels == nullptr))
        {
            // After a refusal the texture stays as Clear left it: size 0, no format and no pixels.
            FreeElementTexturePixels(pixels);
            m_StreamData = StreamingInfo();
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                   "Texture2DArray stored data is refused: %dx%dx%d of format %d with %d mips needs "
                                   "%llu bytes, the file holds %u (image data %d)",
                                   width, height, depth, format, mipCount, static_cast<unsigned long long>(expected),
                                   dataSize, storedBytes);
            return;
        }
        m_Width = width;
        m_Height = height;
        m_Depth = depth;
        m_Format = resolved;
        SetMipCount(mipCount);
        m_Data = pixels;
        // A streamed texture keeps its full description but has sizes of 0 to go with its null
        // pixels, and UploadTexture passes over it.
        m_DataSize = pixels != nullptr ? expected : 0;
        m_ElementSize = pixels != nullptr ? elementSize : 0;
        SetTexelSize(1.0f / float(width), 1.0f / float(height));
    }
}

IMPLEMENT_OBJECT_CLASS(Texture2DArray, 187, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Texture2DArray)

Texture2DArray* CreateTexture2DArray(int width, int height, int depth, int mipCount, GraphicsFormat format,
                                     uint32_t flags)
{
    // The instance ID must exist before InitTexture, which reports its refusals under it. A
    // refused texture is destroyed here, so the caller gets either null or a texture that has been
    // initialised and woken.
    Texture2DArray* texture = NewObjectUnregistered<Texture2DArray>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    if (!texture->InitTexture(width, height, depth, format, flags, mipCount))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    return texture;
}

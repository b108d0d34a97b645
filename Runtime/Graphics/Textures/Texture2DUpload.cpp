// A 2D texture's way to the device: its own pixels when the device can sample their size,
// otherwise a copy scaled to the aligned size for its ID and the pixels padded into the aligned
// size for its second ID (which rendering then uses, sampling only the used corner); uploads from
// memory the texture does not keep; the device hooks of a lost context; mip rebuilding.
#include <algorithm>
#include <cstring>
#include <vector>
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/Textures/ImagePadding.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DCopies.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

int BlockDimension(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? GetCompressedBlockDimension(format) : 1;
}

bool IsOpenGLESRenderer(int renderer)
{
    return renderer == 8 || renderer == 11 || renderer == 17;
}

} // namespace

// Picks or builds two blocks, main for m_TexID and second for m_AlternateTexID, and gives up one
// reference to each on the way. The second is sent only when a scaled copy was made, otherwise it
// is just released. The early returns come before the first request, so they leave the device
// texture and the CPU pixels in place.
void Texture2D::UploadTexture()
{
    SharedTextureData* data = m_TexData;
    if (data == nullptr)
    {
        if ((m_CreationFlags & kTextureCreateExternal) != 0)
            TEVRA_LOG_WARNING("You are trying to upload data for texture created with external texture pointer");
        else
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "No texture data available to upload");
        return;
    }
    if (data->GetWidth() == 0 || data->GetHeight() == 0 || !IsGfxDevice())
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    GfxDevice& device = GetGfxDevice();

    const TextureFormat format = data->GetFormat();
    const bool hasMips = data->GetMipCount() > 1;
    const bool noAlternate = m_LightmapFormat == kUsageModeKeepsPadding;
    const int block = BlockDimension(format);
    // Block alignment counts even where the device takes other sizes than powers of two: a 130
    // wide texture in 4 x 4 blocks has 130 % 4 = 2 and goes through the copies. Uncompressed
    // formats have a block of 1 and pass this part at any size.
    const bool ownSize =
        data->GetWidth() % block == 0 && data->GetHeight() % block == 0 && (m_PowerOfTwo || CanUseNPOT());

    // One reference each for the block that goes to the texture's ID and the one for its second.
    SharedTextureData* main = nullptr;
    SharedTextureData* second = nullptr;
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kTextureCreateCrunched) != 0;
    if (ownSize)
    {
        // Two references, because main and second are given up separately below although they are
        // the same block; with one, the second release would take away the texture's own
        // reference.
        data->AddRef();
        data->AddRef();
        main = second = data;
        SetTexelSize(1.0f / float(data->GetWidth()), 1.0f / float(data->GetHeight()));
    }
    else
    {
        // A crunch stream is unpacked first: the copies pad and scale the blocks it unpacks to.
        SharedTextureData* unpacked = crunched ? SharedTextureData::Decrunch(*data) : nullptr;
        if (crunched && unpacked == nullptr)
            return;
        SharedTextureData& source = unpacked != nullptr ? *unpacked : *data;
        // Aligned for the source's format, which for a crunch stream is the unpacked one. The mip
        // count is worked out again from the aligned size, so it can differ from the one in data.
        const int width = AlignTextureSize(data->GetWidth(), hasMips, source.GetFormat());
        const int height = AlignTextureSize(data->GetHeight(), hasMips, source.GetFormat());
        const int mips = hasMips ? CalculateMipMapCount(width, height, 1) : 1;
        SharedTextureData* padded = MakePaddedTextureCopy(source, width, height, mips);
        if (padded != nullptr && noAlternate)
        {
            // Only the padded block is sent in this case. data gets a reference of its own so that
            // second can be released at the end as in the other cases.
            main = padded;
            data->AddRef();
            second = data;
        }
        else if (padded != nullptr)
        {
            // Without the scaled copy there is nothing for the texture's ID, so the padded one is
            // released and main stays null, which ends the upload below.
            main = MakeScaledTextureCopy(source, width, height, mips, GetInstanceID());
            if (main != nullptr)
                second = padded;
            else
                padded->Release();
        }
        if (unpacked != nullptr)
            unpacked->Release();
        if (main == nullptr)
            return;
    }
    m_GPUWidth = main->GetWidth();
    m_GPUHeight = main->GetHeight();
    // The texel size of a texture that keeps its padding follows the whole aligned block: 1 / 128
    // for a 100 wide texture padded to 128.
    if (noAlternate)
        SetTexelSize(1.0f / float(m_GPUWidth), 1.0f / float(m_GPUHeight));

    int mipCount = main->GetMipCount();
    // Without a limit on the sampled levels these devices need the whole chain; a block with
    // fewer levels keeps its own count, since the upload cannot send levels it does not hold.
    if (IsOpenGLESRenderer(device.GetRenderer()) && !GetGraphicsCaps().hasMipMaxLevel)
        mipCount = std::min(hasMips ? CalculateMipMapCount(m_GPUWidth, m_GPUHeight, 1) : 1, main->GetMipCount());

    uint32_t flags = 1;
    if (m_IsReadable)
        flags |= 2;
    if ((m_CreationFlags & kTextureCreateDeviceFlag) != 0)
        flags |= 8;
    // Only the texture's own block still holds a crunch stream; the copies were made from unpacked
    // pixels.
    if (crunched && main == data)
        flags |= kTextureUploadCrunched;

    TextureUploadDesc desc;
    desc.textureID = m_TexID;
    desc.data = main->GetData();
    desc.dataSize = main->GetDataSize();
    desc.width = main->GetWidth();
    desc.height = main->GetHeight();
    desc.mipCount = mipCount;
    desc.format = main->GetFormat();
    desc.uploadFlags = flags;
    desc.usageMode = m_LightmapFormat;
    desc.colorSpace = GetActiveTextureColorSpace();
    desc.mipsToSkip = m_IgnoreMasterTextureLimit ? 0 : GetMasterTextureLimit();
    desc.downscaleFallback = m_DownscaleFallback;
    desc.keepSmallerMips =
        noAlternate && (data->GetWidth() < main->GetWidth() || data->GetHeight() < main->GetHeight());
    UploadTexture2DRequest(device, desc);
    RegisterTextureID();
    ApplySettingsFor(m_TexID, mipCount > 1, !IsPowerOfTwo(main->GetWidth()) || !IsPowerOfTwo(main->GetHeight()));
    SetUploadedToGfxDevice(true);
    device.ReleaseSharedTextureData(main);

    const bool needsSecond = !ownSize && !noAlternate;
    if (needsSecond)
    {
        m_UseAlternateID = true;
        // Starts from the first description so that both IDs share the colour space, the usage
        // mode and the number of levels to skip; what belongs to the block itself is replaced.
        TextureUploadDesc padded = desc;
        padded.textureID = m_AlternateTexID;
        padded.data = second->GetData();
        padded.dataSize = second->GetDataSize();
        padded.width = second->GetWidth();
        padded.height = second->GetHeight();
        padded.mipCount = std::min(mipCount, second->GetMipCount());
        padded.format = second->GetFormat();
        padded.uploadFlags = 1;
        padded.keepSmallerMips = true;
        UploadTexture2DRequest(device, padded);
        RegisterTextureIDFor(m_AlternateTexID);
        ApplySettingsFor(m_AlternateTexID, padded.mipCount > 1,
                         !IsPowerOfTwo(second->GetWidth()) || !IsPowerOfTwo(second->GetHeight()));
        device.ReleaseSharedTextureData(second);
    }
    else
    {
        // The flag still tells of an earlier upload that made a second texture. That texture has
        // to be deleted before the flag is cleared, since DestroyDeviceTextures goes by the same
        // flag and would no longer find it.
        if (m_UseAlternateID)
        {
            device.DeleteTexture(m_AlternateTexID);
            UnregisterTextureIDFor(m_AlternateTexID);
        }
        m_UseAlternateID = false;
        second->Release();
    }

    device.SetTextureName(m_TexID, GetName());
    // Textures that are not readable keep their pixels on the device only.
    if (!m_IsReadable)
        ReleaseTextureData();
}

// Sends level 0 straight from the caller's memory, and only for a texture that holds no CPU pixels
// and whose format and size match exactly. An existing device texture is overwritten in place when
// textureUploadFlag is not set; otherwise a full request is made.
bool Texture2D::UploadFromMemory(const TextureMemoryUpload& description, uint32_t uploadFlags)
{
    if (m_TexData != nullptr || description.data == nullptr || description.format != m_TextureFormat ||
        description.width != m_Width || description.height != m_Height || description.rowPitch <= 0 || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Computed in 64 bits from the caller's pitch, so padding at the row ends is counted: 64 rows
    // of 512 bytes make 32768 bytes whatever the width.
    const uint64_t size = uint64_t(description.height) * uint64_t(description.rowPitch);
    if (!GetGraphicsCaps().textureUploadFlag && IsUploadedToGfxDevice())
    {
        device.UploadTextureSubData2D(m_TexID, description.data, static_cast<int>(size), 0, 0, 0, m_Width, m_Height,
                                      GetGraphicsFormat(m_TextureFormat, GetActiveTextureColorSpace() != 0),
                                      uploadFlags);
        return true;
    }
    TextureUploadDesc desc;
    desc.textureID = m_TexID;
    desc.data = description.data;
    desc.dataSize = size;
    desc.width = m_Width;
    desc.height = m_Height;
    desc.mipCount = 1;
    desc.format = m_TextureFormat;
    desc.uploadFlags = uploadFlags;
    desc.colorSpace = GetActiveTextureColorSpace();
    desc.mipsToSkip = GetMasterTextureLimit();
    desc.downscaleFallback = m_DownscaleFallback;
    if (!UploadTexture2DRequest(device, desc))
        return false;
    if (!IsUploadedToGfxDevice())
        RegisterTextureID();
    ApplySettings();
    SetUploadedToGfxDevice(true);
    return true;
}

bool Texture2D::FinishAsyncUpload()
{
    if (m_StreamData.size == 0)
        return false;
    // FillUploadRequest left the device size in m_GPUWidth and m_GPUHeight. A difference from the
    // texture's own size means that it was aligned, the case that calls for the second ID unless
    // the texture keeps its padding.
    if ((m_GPUWidth != m_Width || m_GPUHeight != m_Height) && m_LightmapFormat != kUsageModeKeepsPadding)
        RegisterTextureIDFor(m_AlternateTexID);
    const bool finished = Super::FinishAsyncUpload();
    ReleaseTextureData();
    return finished;
}

void Texture2D::DestroyDeviceTextures()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Has to run before the next step, which clears the uploaded flag: an external texture is
    // unregistered only while that flag is not set, and afterwards an uploaded one would look the
    // same.
    if ((m_CreationFlags & kTextureCreateExternal) != 0 && !IsUploadedToGfxDevice())
        device.UnregisterNativeTexture(m_TexID);
    if (IsUploadedToGfxDevice())
    {
        device.DeleteTexture(m_TexID);
        SetUploadedToGfxDevice(false);
    }
    if (m_UseAlternateID)
    {
        device.DeleteTexture(m_AlternateTexID);
        m_UseAlternateID = false;
    }
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // Apply sets m_KeepOnDevice when it gives up the CPU pixels; only a forced unload overrides
    // it.
    if (m_KeepOnDevice && !forceUnloadAll)
        return;
    DestroyDeviceTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_KeepOnDevice)
        return;
    if (ReloadFromDisk(*this))
        return;
    // Reached when the resource file could not supply the pixels. The null test keeps
    // UploadTexture from logging an error for a texture that has none in memory either.
    if (m_TexData != nullptr)
        UploadTexture();
}

void Texture2D::UpdateImageDataWithMips()
{
    // Mips first: UploadTexture sends the levels as they are and then drops the pixels of a
    // texture that is not readable.
    RebuildMipMap();
    UploadTexture();
}

void Texture2D::UpdateImageData()
{
    UploadTexture();
}

// Rewrites the levels after 0 in place and only reads level 0. The mip index must run upwards,
// since each level reads the finished one before it: 8 x 4 gives 4 x 2, then 2 x 1, then 1 x 1.
// Data with a single level leaves nothing to do.
void Texture2D::RebuildMipMap()
{
    if ((m_CreationFlags & kTextureCreateMipChain) == 0 && !HasMipMap())
        return;
    SharedTextureData* data = GetWritableTextureData();
    if (data == nullptr)
        return;
    if (IsCompressedTextureFormat(data->GetFormat()))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // Each level from the one above it: a bilinear halving averages each 2 x 2 quad.
    for (int image = 0; image < data->GetImageCount(); ++image)
        for (int mip = 1; mip < data->GetMipCount(); ++mip)
            BlitPixels(data->GetImageReference(image, mip - 1), data->GetImageReference(image, mip), kBlitModeBilinear);
}

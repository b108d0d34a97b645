/*
 * Keeps a volume texture's pixels in one CPU buffer and carries them to the device. Pixels arrive
 * through InitTexture or a reading Transfer, and both replace size, format, mip count and buffer
 * together, only after their checks have passed. UploadTexture then creates the device texture,
 * called from waking, UpdateImageData or UploadToGfxDevice. Streamed pixels bypass the buffer:
 * Transfer records where they lie, AwakeOnLoadingThread starts their upload and AwakeFromLoad
 * finishes it.
 */
#include "Runtime/Graphics/Texture3D.h"
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureBindingInfo.h"
#include "Runtime/Graphics/VolumeTexturePattern.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Version 1 stored a mip flag instead of a count, and versions up to 2 stored the format in the
// legacy form; Transfer handles both when reading.
constexpr int16_t kTexture3DVersion = 3;

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// The mip count a creation gets: a request within the chain is kept, anything else is the
// full chain with the mip flag, else one level.
int ChooseElementMipCount(int requested, int fullChain)
{
    // For a 32x32x32 volume with the mip flag the chain is 6 levels: a request of 3 gives 3, while
    // 0, -1 or 9 give 6. Without the flag the chain is 1, so every request gives 1.
    return requested > 0 && requested < fullChain ? requested : fullChain;
}
} // namespace

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    // Only the CPU buffer is left to free here; the device texture goes earlier, in
    // CleanupBeforeDestroy.
    FreeElementTexturePixels(m_Data);
}

void Texture3D::CleanupBeforeDestroy()
{
    // Once a pending upload has taken the device texture over, the flag must be cleared first, or
    // ReleaseDeviceTexture would delete a texture that is no longer this object's.
    if (HandOverDeviceTexturesToPendingUpload(0))
        SetUploadedToGfxDevice(false);
    ReleaseDeviceTexture();
    Super::CleanupBeforeDestroy();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings = TextureSettings();
}

// Empties the CPU side only. A reading Transfer calls it before its checks, so refused data leaves
// an empty texture instead of the old one.
void Texture3D::Clear()
{
    FreeElementTexturePixels(m_Data);
    m_DataSize = 0;
    m_Width = m_Height = m_Depth = 0;
    m_Format = kFormatNone;
    SetMipCount(1);
    SetTexelSize(1.0f, 1.0f);
}

// Nothing reaches the device here: the caller fills the buffer and then calls UpdateImageData, or
// wakes the object.
bool Texture3D::InitTexture(int width, int height, int depth, GraphicsFormat format, uint32_t flags, int mipCount)
{
    const int id = GetInstanceID();
    const bool mipChain = (flags & 1) != 0;
    // Other sizes are refused only together with mips: 48x32x32 passes with flag bit 0 clear, and
    // with it set only where npotSupport is 2.
    FAIL_IF_OBJECT_V((!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)) && mipChain &&
                         GetGraphicsCaps().npotSupport != 2,
                     id, false, "NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth);
    FAIL_IF_OBJECT_V(!IsValidFormat(format) || int(format) > 150, id, false, "Invalid texture format (%d) for Texture3D",
                     int(format));
    FAIL_IF_OBJECT_V(IsCompressedFormat(format), id, false, "Texture3D does not support compressed formats (format %d)",
                     int(format));
    FAIL_IF_OBJECT_V(width > kMaxSize || height > kMaxSize || depth > kMaxSize, id, false,
                     "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height,
                     depth, kMaxSize);
    // Sizes below 1 would make no chain; they describe an empty texture.
    FAIL_IF_OBJECT_V(width < 0 || height < 0 || depth < 0, id, false,
                     "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height,
                     depth, kMaxSize);

    const int fullChain = mipChain ? CalculateMipMapCount(width, height, depth) : 1;
    const int mips = ChooseElementMipCount(mipCount, fullChain);
    // The size is held in 64 bits so that the limit test sees the true value: 2048x2048x2048 at 4
    // bytes a texel is 34359738368 bytes. The limit also lets the size fit the 32-bit m_DataSize
    // and the int that the upload takes.
    const uint64_t size = ComputeMipChainSize(width, height, depth, format, mips);
    FAIL_IF_OBJECT_V(size >= kElementTextureSizeLimit, id, false,
                     "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth);
    // The extra block is slack for readers that step a whole block at the end.
    const uint64_t allocated = size + GetBlockSize(format);
    uint8_t* pixels = AllocateElementTexturePixels(allocated);
    if (pixels == nullptr)
        return false;
    std::memset(pixels, 0xCD, static_cast<size_t>(allocated));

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
    // The slack block is not counted, so uploads and the stored form leave it out.
    m_DataSize = static_cast<uint32_t>(size);
    // An empty side would divide by zero, so it gets 1; a width of 64 gives 0.015625.
    SetTexelSize(width > 0 ? 1.0f / float(width) : 1.0f, height > 0 ? 1.0f / float(height) : 1.0f);
    return true;
}

void Texture3D::ReleaseDeviceTexture()
{
    if (!IsUploadedToGfxDevice())
        return;
    // Without a device there is nothing to delete, yet the flag below is still cleared. That flag
    // also makes a second call do nothing.
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(GetTextureID());
    SetUploadedToGfxDevice(false);
}

void Texture3D::ApplySettings()
{
    if (!IsGfxDevice())
        return;
    // Changed in the texture's own settings before the base class applies them, so the choice
    // stays with the texture and is stored with it.
    if (NeedsPointFilterForSampling(m_Format))
        m_TextureSettings.m_FilterMode = kTexFilterPoint;
    Super::ApplySettings();
}

bool Texture3D::IsReloadable() const
{
    return m_Data != nullptr || IsPersistentAndLoadable(*this);
}

void Texture3D::UploadTexture()
{
    // Returning here keeps the buffer even of a texture that is not readable, since it is given up
    // only after an upload.
    if (!IsGfxDevice() || !GetGraphicsCaps().has3DTextures)
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture3D(GetTextureID(), m_Data, static_cast<int>(m_DataSize), m_Width, m_Height, m_Depth, m_Format,
                           GetMipmapCount(), 0);
    RegisterTextureID();
    ApplySettings();
    device.SetTextureName(GetTextureID(), GetName());
    SetUploadedToGfxDevice(true);
    if (!m_IsReadable)
    {
        FreeElementTexturePixels(m_Data);
        // The size drops with the buffer, so the two keep describing the same pixels.
        m_DataSize = 0;
    }
}

void Texture3D::UploadToGfxDevice()
{
    if (m_Data == nullptr && !m_IsReadable)
    {
        // The pixels were given up at an earlier upload, so only the file can supply them again.
        ReloadFromDisk(*this);
        return;
    }
    UploadTexture();
}

// The CPU buffer stays, so UploadToGfxDevice can bring the texture back; the argument makes no
// difference.
void Texture3D::UnloadFromGfxDevice(bool)
{
    ReleaseDeviceTexture();
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An object made from code wakes before InitTexture has given it pixels, and has nothing to
    // upload yet.
    if ((mode == kAwakeFromLoadDefault || mode == kAwakeFromLoadFromCode) && m_Data == nullptr)
        return;
    // Streamed pixels reach the device this way and never fill m_Data, so the plain upload must
    // not follow.
    if (FinishAsyncUpload())
        return;
    // Stored pixels that were refused leave nothing to upload.
    if (m_Data == nullptr && m_StreamData.size == 0 && m_Width == 0)
        return;
    UploadTexture();
}

void Texture3D::AwakeOnLoadingThread()
{
    Super::AwakeOnLoadingThread();
    // A refused read clears m_StreamData, so no upload starts for it.
    if (m_StreamData.size != 0)
        BeginAsyncUpload(*this, 0, true);
}

void Texture3D::UpdateImageData(bool rebuildMipMaps)
{
    // The mips must be rebuilt first: the upload sends the whole chain and may then free the
    // buffer.
    if (rebuildMipMaps)
        RebuildMipMap();
    UploadTexture();
}

void Texture3D::RebuildMipMap()
{
    if (GetMipmapCount() == 1 || m_Data == nullptr)
        return;
    if (IsCompressedFormat(m_Format))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // Level 0 is the source and the levels behind it in the same buffer are overwritten, including
    // any written by hand.
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, GetMipmapCount(), GetTextureFormat(m_Format));
}

bool Texture3D::GetPixels(ColorRGBAf* colors, int mip) const
{
    if (colors == nullptr)
        return false;
    const int id = GetInstanceID();
    FAIL_IF_OBJECT_V(m_Data == nullptr, id, false, "Texture has no data");
    FAIL_IF_OBJECT_V(mip < 0 || mip >= GetMipmapCount(), id, false, "Invalid mip level");
    // The size of the first mip levels is the offset of level mip. For 8x8x8 texels of 4 bytes,
    // level 1 starts at byte 2048 and measures 4x4x4.
    const uint64_t offset = ComputeMipChainSize(m_Width, m_Height, m_Depth, m_Format, mip);
    const int w = std::max(1, m_Width >> mip);
    const int h = std::max(1, m_Height >> mip);
    const int d = std::max(1, m_Depth >> mip);
    // The slices lie one after the other, so the level reads as one tall image: 4x4x4 becomes 4
    // wide and 16 high.
    return GetImagePixels(m_Data + offset, w, h * d, GetTextureFormat(m_Format), 0, 0, w, h * d, colors);
}

bool Texture3D::ExtractImage(const ImageReference& destination, int blitMode, bool, int) const
{
    if (m_Data == nullptr)
        return false;
    // Only the first slice of level 0 is taken, whichever image or mip the caller asks for.
    const ImageReference slice(m_Width, m_Height, static_cast<int>(ComputeRowBytes(m_Width, m_Format)),
                               GetTextureFormat(m_Format), m_Data);
    ImageReference target = destination;
    target.BlitImage(slice, blitMode);
    return true;
}

// Reads and writes share one field order, which is the stored layout. Sizes, format and mip count
// pass through locals, so that a read can check them before the texture takes them on.
template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kTexture3DVersion); })
        transfer.SetVersion(kTexture3DVersion);

    int32_t format = static_cast<int32_t>(m_Format);
    int32_t width = m_Width, height = m_Height, depth = m_Depth, mipCount = GetMipmapCount();
    uint32_t dataSize = m_DataSize;
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(width, "m_Width");
    transfer.Transfer(height, "m_Height");
    transfer.Transfer(depth, "m_Depth");
    bool legacyFormat = false, versionOne = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        legacyFormat = transfer.IsVersionSmallerOrEqual(2);
        versionOne = transfer.IsOldVersion(1);
    }
    if (versionOne)
    {
        bool mipMap = false;
        transfer.Transfer(mipMap, "m_MipMap");
        // A stored flag of true for 16x16x16 becomes 5 levels; sizes below 1 make no chain and
        // count as one level.
        mipCount = mipMap && width > 0 && height > 0 && depth > 0 ? CalculateMipMapCount(width, height, depth) : 1;
    }
    else
        transfer.Transfer(mipCount, "m_MipCount");
    transfer.Align();
    transfer.Transfer(dataSize, "m_DataSize");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();

    int32_t storedBytes = 0;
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
        m_ColorSpace = NormalizeStoredColorSpace(m_ColorSpace);
        // Needs the normalized colour space from the line above, as the format is resolved from
        // both.
        const GraphicsFormat resolved = ResolveStoredElementTextureFormat(format, m_ColorSpace, legacyFormat);
        ReleaseDeviceTexture();
        Clear();
        m_StreamData = StreamingInfo();
        // The description must need exactly the stored bytes before any are taken.
        const bool sizesValid = width >= 1 && height >= 1 && depth >= 1 && width <= kMaxSize && height <= kMaxSize &&
                                depth <= kMaxSize && IsValidFormat(resolved) && resolved != kFormatNone &&
                                int(resolved) <= 150 && !IsCompressedFormat(resolved);
        const int fullChain = sizesValid ? CalculateMipMapCount(width, height, depth) : 0;
        const bool mipsValid = sizesValid && mipCount >= 1 && mipCount <= fullChain;
        const uint64_t expected = mipsValid ? ComputeMipChainSize(width, height, depth, resolved, mipCount) : 0;
        const bool sizeValid = mipsValid && expected == dataSize && expected < kElementTextureSizeLimit;
        uint8_t* pixels = nullptr;
        // Memory is taken only when the stored byte count equals what the description needs, so a
        // damaged count can neither overrun the buffer nor cause a huge allocation.
        if (sizeValid && storedBytes > 0 && uint64_t(storedBytes) == expected)
            pixels = AllocateElementTexturePixels(expected + GetBlockSize(resolved));
        // Called even when pixels is null, because the streaming info follows the bytes in the
        // stored order.
        transfer.TransferTypelessBytes(storedBytes, pixels);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
        const bool streamed = storedBytes == 0 && m_StreamData.size != 0;
        const bool bytesValid = uint64_t(storedBytes) == expected || streamed;
        // One 32x32x1 level of 4-byte texels needs 4096 bytes, so a file that states 4000 is
        // refused. Streamed data may come without a buffer, but its stated size must match as
        // well.
        if (!sizeValid || !bytesValid || transfer.HasError() || (!streamed && pixels == nullptr))
        {
            // The buffer does not belong to m_Data yet, so it has to be freed here. With the
            // stream cleared and the width still 0, AwakeFromLoad then finds nothing to upload.
            FreeElementTexturePixels(pixels);
            m_StreamData = StreamingInfo();
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                   "Texture3D stored data is refused: %dx%dx%d of format %d with %d mips needs "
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
        // Streamed pixels are described by the stream until they arrive.
        m_DataSize = pixels != nullptr ? static_cast<uint32_t>(expected) : 0;
        // No guard against zero is needed: sizes below 1 were refused above.
        SetTexelSize(1.0f / float(width), 1.0f / float(height));
    }
}

IMPLEMENT_OBJECT_CLASS(Texture3D, 117, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

Texture3D* CreateTexture3D(int width, int height, int depth, int mipCount, GraphicsFormat format, uint32_t flags)
{
    Texture3D* texture = NewObjectUnregistered<Texture3D>(kMemTexture);
    // The instance ID has to exist before InitTexture, which passes it to its error messages.
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    if (!texture->InitTexture(width, height, depth, format, flags, mipCount))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    // Waking uploads the fill pattern at once. The texture is readable by default, so the caller
    // can still write the pixels and call UpdateImageData.
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    return texture;
}

/*
 * Creates, loads, stores and tears down a 2D texture with CPU pixels in a reference-counted block
 * and two device texture IDs. A description arrives through InitTexture for textures made from
 * code or through Transfer for stored ones; both fill the same size, format, mip and texel-size
 * fields, and m_TexData stays null when there is no CPU copy. Streamed pixels start uploading in
 * AwakeOnLoadingThread and are completed in AwakeFromLoad, which otherwise uploads the block. The
 * block can be shared, so writers go through GetWritableTextureData. m_UseAlternateID decides
 * which ID the texture answers with, and clean-up deals with both.
 */
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Streaming/Textures/TextureStreamingManager.h"
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/TextureBindingInfo.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr int kMaxTextureSide = 16384;
// Version 1 stored a bool for "has mips" where version 2 stores the mip count; Transfer converts
// it.
constexpr int16_t kTexture2DVersion = 2;
// The meta flag the stored sizes and counts carry.
constexpr uint32_t kMetaSizeField = 0x10;

bool IsPowerOfTwo(int value)
{
    // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64. Zero and negative
    // sizes answer false, so an empty texture counts as non-power-of-two.
    return value > 0 && (value & (value - 1)) == 0;
}

int NextPowerOfTwo(int value)
{
    int power = 1;
    // Rounds up, so 100 gives 128 and 128 stays; 0 gives 1. The bound at 1 << 30 ends the loop
    // before the shift could overflow an int.
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

// The formats the device must be able to sample before a texture of them is made: the upload
// has no software path for them.
bool NeedsDeviceSampling(TextureFormat format)
{
    // A range test on the enum values: it depends on their order, and a format added between the
    // two ends is included.
    return format >= kTexFormatRHalf && format <= kTexFormatRGB9e5Float;
}

TextureFormat CrunchedTwin(TextureFormat format)
{
    // A format without a twin, or one that is crunched already, comes back unchanged.
    switch (format)
    {
        case kTexFormatDXT1: return kTexFormatDXT1Crunched;
        case kTexFormatDXT5: return kTexFormatDXT5Crunched;
        case kTexFormatETC_RGB4: return kTexFormatETC_RGB4Crunched;
        case kTexFormatETC2_RGBA8: return kTexFormatETC2_RGBA8Crunched;
        default: return format;
    }
}

// The mip count a texture of this GPU size gets for a request: the full chain when none is
// asked for, the request when the chain is that long, otherwise one level.
int ChooseMipCount(int requested, int gpuWidth, int gpuHeight)
{
    // For a 256x64 texture the full chain has 9 levels: a request of 4 gives 4, -1 gives 9, and 12
    // gives 1, not 9.
    const int full = CalculateMipMapCount(gpuWidth, gpuHeight, 1);
    if (requested <= 0)
        return full;
    return requested <= full ? requested : 1;
}
} // namespace

// The second ID is taken for every texture, whether or not it is ever used, so each way of
// destroying one has to return it.
Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_AlternateTexID(TakeTextureID())
{
}

Texture2D::~Texture2D()
{
    // After CleanupBeforeDestroy the second ID is 0, which GiveBackTextureID ignores, so it is not
    // returned twice.
    ReleaseTextureData();
    // A texture destroyed without its clean-up still gives its second ID back.
    GiveBackTextureID(m_AlternateTexID);
}

void Texture2D::CleanupBeforeDestroy()
{
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->RemoveTexture(*this);
    // An upload still on its way would make the textures again after their deletion.
    const bool handedOver = HandOverDeviceTexturesToPendingUpload(m_AlternateTexID);
    // Once handed over, the device textures and both IDs belong to the pending upload, which
    // deletes them when it is done. Only the flags are cleared here; deleting or returning the
    // second ID as well would do it twice.
    if (handedOver)
    {
        SetUploadedToGfxDevice(false);
        m_UseAlternateID = false;
    }
    else
        DestroyDeviceTextures();
    // Needed in both cases, and before the ID is returned: an ID that is taken again must not
    // still lead to this texture in the registry.
    UnregisterTextureIDFor(m_AlternateTexID);
    if (!handedOver)
        GiveBackTextureID(m_AlternateTexID);
    m_AlternateTexID = 0;
    // Comes last because the base gives back the main ID, which the steps above still need.
    Super::CleanupBeforeDestroy();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings = TextureSettings();
    m_StreamingMipmaps = false;
    m_StreamingMipmapsPriority = 0;
    // Pixels, size and format are left alone; InitTexture or a reading Transfer sets those.
    m_StreamingIndex = -1;
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->AddTexture(*this);
    // With this bit in the mode the texture has joined the streaming manager but nothing is
    // uploaded or completed here.
    if ((mode & 0x20) != 0)
        return;
    // FinishAsyncUpload answers false when the pixels are not streamed or no upload was started;
    // then the CPU block is the source, if there is one.
    if (!FinishAsyncUpload() && m_TexData != nullptr)
        UploadTexture();
}

void Texture2D::AwakeOnLoadingThread()
{
    Super::AwakeOnLoadingThread();
    // Size 0 means the pixels are not streamed; AwakeFromLoad uploads them from the CPU block.
    if (m_StreamData.size == 0)
        return;
    // While streaming is on, a streaming texture starts small; the budget grows it later.
    int firstMip = 0;
    if (const TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        if (streaming->IsStreamingTexture(*this))
            firstMip = streaming->GetInitialUploadMip(GetMipmapCount());
    // Keeping the texture lets the finished read set the completion flag that FinishAsyncUpload
    // waits for. The result can be ignored: if nothing started, FinishAsyncUpload answers false
    // later.
    BeginAsyncUpload(*this, firstMip, true);
}

TextureID Texture2D::GetTextureID() const
{
    return m_UseAlternateID ? m_AlternateTexID : m_TexID;
}

float Texture2D::GetTexelSizeX() const
{
    // The second device texture is measured by the stored width, the main one by the GPU width:
    // for a width of 100 aligned to 128 this gives 1/100 instead of 1/128. A width of 0 takes the
    // base value, which avoids a division by zero.
    return m_UseAlternateID && m_Width > 0 ? 1.0f / float(m_Width) : Super::GetTexelSizeX();
}

float Texture2D::GetTexelSizeY() const
{
    return m_UseAlternateID && m_Height > 0 ? 1.0f / float(m_Height) : Super::GetTexelSizeY();
}

bool Texture2D::CanUseNPOT() const
{
    // Both conditions are needed for a refusal: under the same caps a texture with a single level
    // still passes.
    return !(GetGraphicsCaps().npotSupport == 1 && HasMipMap());
}

bool Texture2D::IsReloadable() const
{
    // An external texture has no CPU block (InitTexture makes none), so its pixels could not be
    // uploaded again from here.
    if (m_KeepOnDevice || (m_CreationFlags & kTextureCreateExternal) != 0)
        return false;
    if (m_TexData != nullptr || m_IsReadable)
        return true;
    // With neither CPU pixels nor the readable flag, the file is the only source left to reload
    // from.
    return IsPersistentAndLoadable(*this);
}

uint64_t Texture2D::GetRuntimeMemorySize() const
{
    // Counts the CPU block alone, so a texture whose pixels exist only on the device reports 0.
    return m_TexData != nullptr ? m_TexData->GetDataSize() : 0;
}

void Texture2D::ReleaseTextureData()
{
    // Drops this texture's reference only; other holders keep the block alive. The pointer is
    // cleared so that a second call, such as the one in the destructor, does nothing.
    if (m_TexData != nullptr)
        m_TexData->Release();
    m_TexData = nullptr;
}

SharedTextureData* Texture2D::GetWritableTextureData()
{
    // Another holder of the block must not see this texture's writes. The call can replace
    // m_TexData, so a block or pixel pointer fetched earlier may no longer be the texture's own.
    MakeSharedTextureDataUnique(m_TexData);
    return m_TexData;
}

ImageReference Texture2D::GetImageReference(int image, int mip)
{
    // Asking for a view counts as writing: a shared block is separated even if the caller only
    // reads. Without a block the view is empty.
    SharedTextureData* data = GetWritableTextureData();
    return data != nullptr ? data->GetImageReference(image, mip) : ImageReference();
}

bool Texture2D::SetSharedTextureData(SharedTextureData* data)
{
    if (data != nullptr)
    {
        const SharedTextureData* current = m_TexData;
        // The replacement must match the present block in every dimension, because the texture's
        // own size, format and mip fields are not updated here. A texture without a block
        // therefore refuses any new one, while null is accepted and just drops the pixels.
        if (current == nullptr || data->GetWidth() != current->GetWidth() ||
            data->GetHeight() != current->GetHeight() || data->GetFormat() != current->GetFormat() ||
            data->GetImageSize() != current->GetImageSize() || data->GetImageCount() != current->GetImageCount() ||
            data->GetMipCount() != current->GetMipCount())
            return false;
        // Referenced before the old block is released: if both are the same block with a single
        // reference, the reverse order would free it.
        data->AddRef();
    }
    ReleaseTextureData();
    m_TexData = data;
    return true;
}

bool Texture2D::InitTexture(int width, int height, TextureFormat format, uint8_t flags, int imageCount, int mipCount,
                            void* nativeTexture)
{
    // The refusals all come before the first change to a member, so a false answer leaves the
    // previous pixels and description as they were. A side of 0 is accepted here, though
    // IsStoredFormValid refuses it.
    if (width > kMaxTextureSide || height > kMaxTextureSide || width < 0 || height < 0)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Texture has out of range width / height");
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Invalid texture format (%d) for Texture2D", int(format));
        return false;
    }
    if (NeedsDeviceSampling(format) &&
        !GetGraphicsCaps().IsFormatSupported(GetLinearGraphicsFormatOfTextureFormat(format), kUsageSample,
                                             GraphicsCaps::kFallbackNotAllowed))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "TextureFormat %d is not supported on this platform", int(format));
        return false;
    }
    if (imageCount < 1)
        imageCount = 1;

    const bool mipWish = (flags & kTextureCreateMipChain) != 0;
    const int gpuWidth = AlignTextureSize(width, mipWish, format);
    const int gpuHeight = AlignTextureSize(height, mipWish, format);
    // An explicit count wins over the flag. Without one, the flag asks for the full chain (-1) and
    // its absence for a single level.
    const int requested = mipCount > 0 ? mipCount : (mipWish ? -1 : 1);
    const int mips = ChooseMipCount(requested, gpuWidth, gpuHeight);

    if (IsCrunchedTextureFormat(format))
        flags |= kTextureCreateCrunched;
    // Stays 0 for crunched data, whose size does not follow from the dimensions.
    uint64_t imageSize = 0;
    if ((flags & kTextureCreateCrunched) == 0)
    {
        // The size follows the mip count the texture really gets.
        imageSize = mips > 1 ? ComputeTextureMipChainSize(width, height, format, mips)
                             : ComputeTextureImageSize(width, height, format);
        // Worked out in 64 bits so that the sum cannot wrap before it is compared. One 16384x16384
        // level at 4 bytes per pixel takes 1,073,741,824 bytes; four such images make
        // 4,294,967,296, one more than the limit, and are refused. Unlike the refusals above, this
        // one logs nothing.
        const uint64_t total = imageSize * uint64_t(imageCount);
        if (total > 0xFFFFFFFFull || total + GetUncompressedBytesPerPixel(format) > 0xFFFFFFFFull)
            return false;
    }

    // The native texture takes the place of CPU pixels, under the main ID. Without a device the
    // pointer is ignored and an ordinary texture is made.
    if (nativeTexture != nullptr && IsGfxDevice())
    {
        GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        flags |= kTextureCreateExternal;
    }
    if ((flags & kTextureCreateCrunched) != 0)
        format = CrunchedTwin(format);

    if ((flags & kTextureCreateKeepDeviceTexture) == 0)
        DestroyDeviceTextures();
    ReleaseTextureData();
    m_CreationFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = static_cast<int32_t>(imageSize);
    m_ImageCount = imageCount;
    m_GPUWidth = gpuWidth;
    m_GPUHeight = gpuHeight;
    SetMipCount(mips);

    if ((flags & kTextureCreateExternal) == 0)
        m_TexData = SharedTextureData::Create(kMemTexture, width, height, format, imageSize, imageCount, mips, true,
                                              (flags & kTextureCreateDontFill) == 0);

    // Follows the GPU size, since that is what gets sampled; an empty side gives 1 instead of a
    // division by zero.
    SetTexelSize(gpuWidth > 0 ? 1.0f / float(gpuWidth) : 1.0f, gpuHeight > 0 ? 1.0f / float(gpuHeight) : 1.0f);
    // Judged by the requested size: a side of 100 counts as non-power-of-two even if the device
    // texture is aligned to 128. ApplySettings passes this on to the sampler.
    m_PowerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    return true;
}

bool Texture2D::IsStoredFormValid(int width, int height, TextureFormat format, int mipCount, int imageCount,
                                  int64_t imageSize, int64_t storedBytes, bool logRefusal) const
{
    // Without logging (the check before the bytes are read) refusals only answer false.
    const int id = logRefusal ? GetInstanceID() : 0;
// Returns from the enclosing function, so it works only inside this one and is undefined at its
// end.
#define TEXTURE_REFUSE(...) \
    do \
    { \
        if (logRefusal) \
            TEVRA_LOG_ERROR_OBJECT(id, __VA_ARGS__); \
        return false; \
    } while (0)
    if (!IsValidTextureFormat(format))
        TEXTURE_REFUSE("Invalid texture format (%d) for Texture2D", int(format));
    // Sides of 0 are refused here; Transfer recognises an empty texture by itself and does not ask
    // about it.
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide)
        TEXTURE_REFUSE("Texture has out of range width / height");
    // The longest chain any device gives the size: that of its power-of-two alignment, which a
    // texture written for a device with restricted support has.
    const int fullChain = CalculateMipMapCount(NextPowerOfTwo(AlignTextureSize(width, false, format)),
                                               NextPowerOfTwo(AlignTextureSize(height, false, format)), 1);
    if (mipCount < 1 || mipCount > fullChain)
        TEXTURE_REFUSE("Texture has an out of range mip count (%d, at most %d)", mipCount, fullChain);
    if (imageCount < 1 || imageCount > 6)
        TEXTURE_REFUSE("Texture has an out of range image count (%d)", imageCount);
    if (!IsCrunchedTextureFormat(format))
    {
        const uint64_t expected = mipCount > 1 ? ComputeTextureMipChainSize(width, height, format, mipCount)
                                               : ComputeTextureImageSize(width, height, format);
        // The sign is tested first because the cast would turn a negative size into a huge
        // positive one.
        if (imageSize < 0 || uint64_t(imageSize) != expected)
            TEXTURE_REFUSE("Texture image size %lld does not match %llu bytes of its size and format",
                           static_cast<long long>(imageSize), static_cast<unsigned long long>(expected));
    }
    // Streamed pixels must leave no bytes in the file; otherwise all images must be there, so two
    // images of 16,384 bytes need 32,768. The answer depends on m_StreamData at the time of the
    // call, which is why Transfer asks once before and once after reading it.
    const int64_t wanted = m_StreamData.size != 0 ? 0 : imageSize * imageCount;
    if (storedBytes != wanted)
        TEXTURE_REFUSE("Texture image data holds %lld bytes instead of %lld", static_cast<long long>(storedBytes),
                       static_cast<long long>(wanted));
    return true;
#undef TEXTURE_REFUSE
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kTexture2DVersion); })
        transfer.SetVersion(kTexture2DVersion);

    // The description passes through locals: writing takes it from the CPU block (zeros without
    // one), and reading puts it into the members only after it has been checked.
    int32_t width = 0, height = 0, imageSize = 0, format = 0, mipCount = 0, imageCount = 0;
    if constexpr (!TransferFunction::IsReading())
    {
        if (m_TexData != nullptr)
        {
            width = m_TexData->GetWidth();
            height = m_TexData->GetHeight();
            imageSize = static_cast<int32_t>(m_TexData->GetImageSize());
            format = static_cast<int32_t>(m_TexData->GetFormat());
            mipCount = m_TexData->GetMipCount();
            imageCount = m_TexData->GetImageCount();
        }
    }
    transfer.Transfer(width, "m_Width", kMetaSizeField);
    transfer.Transfer(height, "m_Height", kMetaSizeField);
    transfer.Transfer(imageSize, "m_CompleteImageSize", kMetaSizeField);
    transfer.Transfer(format, "m_TextureFormat", kMetaHideInEditor);
    bool versionOne = false;
    // Only SafeBinaryRead can meet an older version; for the other transfer types this stays false
    // and the count is read or written directly.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        versionOne = transfer.IsOldVersion(1);
    if (versionOne)
    {
        bool mipMap = false;
        transfer.Transfer(mipMap, "m_MipMap");
        // The chain length depends on the aligned size, and that on the format, so a deprecated
        // format is upgraded first. A 256x256 texture with the bool set gets 9 levels.
        const TextureFormat upgraded = UpgradeDeprecatedTextureFormat(static_cast<TextureFormat>(format));
        mipCount = mipMap ? CalculateMipMapCount(AlignTextureSize(width, true, upgraded),
                                                 AlignTextureSize(height, true, upgraded), 1)
                          : 1;
    }
    else
        transfer.Transfer(mipCount, "m_MipCount", kMetaSizeField);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_StreamingMipmaps, "m_StreamingMipmaps");
    // The alignment is part of the stored layout, like the order of the fields: moving or dropping
    // it shifts what follows in the binary form.
    transfer.Align();
    transfer.Transfer(m_StreamingMipmapsPriority, "m_StreamingMipmapsPriority");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", kMetaSizeField);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMetaHideInEditor);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    int32_t storedBytes = 0;
    if constexpr (!TransferFunction::IsReading())
        storedBytes = m_TexData != nullptr && m_TexData->HasData() ? static_cast<int32_t>(m_TexData->GetDataSize()) : 0;
    transfer.TransferTypelessSize(storedBytes, "image data");

    if constexpr (!TransferFunction::IsReading())
    {
        transfer.TransferTypelessBytes(storedBytes, m_TexData != nullptr ? m_TexData->GetData() : nullptr);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
    else
    {
        // The stream location comes after the bytes, but the checks need it: the bytes are read
        // into a block only once the description holds.
        const TextureFormat storedFormat = UpgradeDeprecatedTextureFormat(static_cast<TextureFormat>(format));
        if (m_ColorSpace > 0)
            m_ColorSpace = 1;
        // The old stream location has to go before the first check: a leftover one would make
        // IsStoredFormValid expect no bytes in the file.
        ReleaseTextureData();
        m_StreamData = StreamingInfo();
        // A texture stored without pixels. It takes the invalid path below but is not reported,
        // because the logging check is not reached.
        const bool empty = width == 0 && height == 0 && storedBytes == 0 && imageSize == 0;
        SharedTextureData* data = nullptr;
        // Bytes that nobody will read on the CPU get no block, which saves the memory; the
        // description is still kept.
        const bool wantsBytes = storedBytes > 0 && (m_IsReadable || TransferWantsTexturePixels(transfer));
        // The stream location is not known yet; a description that is wrong with or without it is
        // refused after the bytes.
        if (!empty && wantsBytes && int64_t(imageSize) * imageCount == storedBytes &&
            IsStoredFormValid(width, height, storedFormat, mipCount, imageCount, imageSize, storedBytes, false))
            data = SharedTextureData::Create(kMemTexture, width, height, storedFormat, uint64_t(imageSize), imageCount,
                                             mipCount, true, false);
        // Called with or without a block, because the stream location is stored after the bytes.
        // The block was made only if its images add up to exactly storedBytes, so the read fits
        // it.
        transfer.TransferTypelessBytes(storedBytes, data != nullptr ? data->GetData() : nullptr);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");

        // The second check knows the stream location, so a texture with both stored bytes and a
        // streamed source is refused here. A read error counts as invalid too, even if the
        // description looks right.
        const bool valid =
            !empty && !transfer.HasError() &&
            IsStoredFormValid(width, height, storedFormat, mipCount, imageCount, imageSize, storedBytes, true);
        if (!valid)
        {
            if (data != nullptr)
                data->Release();
            data = nullptr;
            // Without a usable description there are no pixels, streamed or stored.
            m_StreamData = StreamingInfo();
            // One level, not zero, so that the empty texture answers false to HasMipMap.
            width = height = imageSize = imageCount = 0;
            mipCount = 1;
        }
        else if (data != nullptr && (transfer.GetFlags() & kTransferSwapEndian) != 0)
            data->SwapByteOrder();

        m_Width = width;
        m_Height = height;
        // The value -1 marks a texture without a usable description; ApplySettings replaces it
        // before asking the device about formats.
        m_TextureFormat = valid ? storedFormat : static_cast<TextureFormat>(-1);
        if (IsCrunchedTextureFormat(storedFormat))
            m_CreationFlags |= kTextureCreateCrunched;
        m_CompleteImageSize = imageSize;
        m_ImageCount = imageCount;
        // A count above one plays the part that the mip flag has in InitTexture.
        m_GPUWidth = AlignTextureSize(width, mipCount > 1, storedFormat);
        m_GPUHeight = AlignTextureSize(height, mipCount > 1, storedFormat);
        SetMipCount(mipCount);
        m_TexData = data;
        SetTexelSize(m_GPUWidth > 0 ? 1.0f / float(m_GPUWidth) : 1.0f,
                     m_GPUHeight > 0 ? 1.0f / float(m_GPUHeight) : 1.0f);
        m_PowerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    }
}

void Texture2D::ApplySettings()
{
    if (!IsGfxDevice())
        return;
    TextureFormat format = m_TexData != nullptr ? m_TexData->GetFormat() : m_TextureFormat;
    if (format == static_cast<TextureFormat>(-1))
        format = kTexFormatARGB32;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsFormat sampled =
        caps.FindSupportedFallbackFormat(GetLinearGraphicsFormatOfTextureFormat(format), kUsageSample);
    // The question is asked of the format really sampled, which may be a fallback. If the device
    // cannot filter it linearly, the stored setting itself becomes point, so GetSettings and a
    // later write show point too.
    if (sampled != kFormatNone && !caps.IsFormatSupported(sampled, kUsageLinear, GraphicsCaps::kFallbackNotAllowed))
        m_TextureSettings.m_FilterMode = kTexFilterPoint;
    ApplySettingsFor(m_TexID, HasMipMap(), !m_PowerOfTwo);
    // The second ID gets the sampler state only while it is in use, so switching to it calls for
    // applying the settings again.
    if (m_UseAlternateID)
        ApplySettingsFor(m_AlternateTexID, HasMipMap(), !m_PowerOfTwo);
}

void Texture2D::ApplySettingsFor(TextureID id, bool hasMips, bool nonPowerOfTwo)
{
    if (!IsGfxDevice())
        return;
    // The active colour space is 0 outside linear colour space, whatever the texture has stored.
    m_TextureSettings.Apply(GetGfxDevice(), id, GetDimension(), hasMips, GetActiveTextureColorSpace(),
                            GetShadowSamplingMode(), nonPowerOfTwo);
}

IMPLEMENT_OBJECT_CLASS(Texture2D, 28, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

Texture2D* CreateTexture2D(int width, int height, int mipCount, GraphicsFormat format, uint8_t flags,
                           void* nativeTexture)
{
    Texture2D* texture = NewObjectUnregistered<Texture2D>(kMemTexture);
    // The instance ID comes before InitTexture, whose error messages name the object by it.
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    if (!texture->InitTexture(width, height, GetTextureFormat(format), flags, 1, mipCount, nativeTexture))
    {
        // The object is registered by now, so a refusal has to destroy it; the caller gets null
        // and owns nothing.
        DestroySingleObject(texture);
        return nullptr;
    }
    // InitTexture was given only the texture format, so whether the pixels are sRGB is recorded
    // here, before AwakeFromLoad makes the first upload.
    texture->SetColorSpaceNoApply(IsSRGBFormat(format) ? 1 : 0);
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    return texture;
}

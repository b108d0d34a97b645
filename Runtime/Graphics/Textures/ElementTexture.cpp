/*
 * Carries one CPU pixel buffer between creation, the stored form and the graphics device. A buffer
 * comes in through Adopt, either newly filled by AdoptNewBuffer or checked by
 * TransferStoredPixels, and goes out through UploadTexture, which drops it again when the texture
 * is not readable. From then on UploadToGfxDevice goes back to the disk for the pixels. A streamed
 * texture has a description and m_StreamData but no buffer, and AwakeOnLoadingThread starts its
 * upload. The uploaded flag decides whether a device texture gets deleted, so it has to change
 * together with that texture.
 */
#include "Runtime/Graphics/Textures/ElementTexture.h"
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Textures/VolumeTexturePattern.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

ElementLayout ElementLayout::Volume(int width, int height, int depth, GraphicsFormat format, int mipCount)
{
    // The values are positional and must follow the field order of ElementLayout. One element
    // holds the whole volume, so Size() is just this single mip chain.
    return {width, height, depth, mipCount, 1, depth, ComputeMipChainSize(width, height, depth, format, mipCount)};
}

ElementLayout ElementLayout::Slices(int width, int height, int slices, GraphicsFormat format, int mipCount)
{
    // The chain is measured at depth 1 and repeated for each slice. A 4x4 slice with 4 bytes per
    // pixel and 3 levels takes 64 + 16 + 4 = 84 bytes, so 6 slices make Size() 504.
    return {width, height, slices, mipCount, slices, 1, ComputeMipChainSize(width, height, 1, format, mipCount)};
}

ElementTexture::ElementTexture(MemLabelId label, ObjectCreationMode mode, const Traits& traits)
    : Texture(label, mode), m_Traits(traits)
{
}

ElementTexture::~ElementTexture()
{
    FreeElementTexturePixels(m_Data);
}

void ElementTexture::CleanupBeforeDestroy()
{
    // An upload still in flight takes the device texture over and deletes it when done.
    if (HandOverDeviceTexturesToPendingUpload(0))
        SetUploadedToGfxDevice(false);
    // Does nothing after a handover, because the flag was cleared above; otherwise the texture
    // would be deleted here and again by the pending upload.
    ReleaseDeviceTexture();
    Texture::CleanupBeforeDestroy();
}

void ElementTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings = TextureSettings();
}

// Goes back to the description of an empty texture. The device texture, the stream, the colour
// space and the readable flag are not touched, so the stored read releases the first and resets
// the second itself.
void ElementTexture::Clear()
{
    FreeElementTexturePixels(m_Data);
    m_DataSize = m_ElementSize = 0;
    m_ElementCount = 0;
    m_ElementDepth = 1;
    m_Width = m_Height = m_Depth = 0;
    m_Format = kFormatNone;
    SetMipCount(1);
    SetTexelSize(1.0f, 1.0f);
}

// Takes ownership of `pixels` and overwrites m_Data without freeing it, so callers must free the
// old buffer first. A null `pixels` is valid for streamed textures: sizes and format are set while
// both byte counts stay 0.
void ElementTexture::Adopt(uint8_t* pixels, const ElementLayout& layout, GraphicsFormat format)
{
    m_Width = layout.width;
    m_Height = layout.height;
    m_Depth = layout.depth;
    m_Format = format;
    SetMipCount(layout.mipCount);
    m_Data = pixels;
    // Streamed pixels are described by the stream until they arrive.
    m_DataSize = pixels != nullptr ? layout.Size() : 0;
    m_ElementSize = pixels != nullptr ? layout.elementSize : 0;
    m_ElementCount = layout.elementCount;
    m_ElementDepth = layout.elementDepth;
    // A zero width or height gives a texel size of 1 instead of a division by zero.
    SetTexelSize(layout.width > 0 ? 1.0f / float(layout.width) : 1.0f,
                 layout.height > 0 ? 1.0f / float(layout.height) : 1.0f);
}

int ElementTexture::ChooseMipCount(uint32_t flags, int requested, int fullChain)
{
    // With bit 0 set and a full chain of 9, a request of 3 gives 3, while 0, -1 or 12 give 9.
    // Without the bit the chain is 1, no positive request is below it, and the result is 1.
    const int chain = (flags & 1) != 0 ? fullChain : 1;
    return requested > 0 && requested < chain ? requested : chain;
}

// Covers only the format and the size of one slice; the number of slices is not looked at here.
// The format goes first, so a request wrong in several ways reports just the format.
bool ElementTexture::CheckSliceCreation(const char* kindName, int width, int height, GraphicsFormat format) const
{
    const int id = GetInstanceID();
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    FAIL_IF_OBJECT_V(!IsValidFormat(format) || format == kFormatNone, id, false, "Invalid texture format (%i) for %s",
                     int(format), kindName);
    FAIL_IF_OBJECT_V(width < 1 || width > maxSize, id, false, "%s has out of range width (got %i max supported %i)",
                     kindName, width, maxSize);
    FAIL_IF_OBJECT_V(height < 1 || height > maxSize, id, false, "%s has out of range height (got %i max supported %i)",
                     kindName, height, maxSize);
    return true;
}

bool ElementTexture::AdoptNewBuffer(const ElementLayout& layout, GraphicsFormat format)
{
    const uint64_t size = layout.Size();
    // The slack is allocated and filled but not counted: Adopt takes m_DataSize from the layout,
    // so uploads and the stored form do not see it.
    const uint64_t allocated = size + (m_Traits.blockSlack ? GetBlockSize(format) : 0);
    uint8_t* pixels = AllocateElementTexturePixels(allocated);
    if (pixels == nullptr)
        return false;
    std::memset(pixels, m_Traits.newBufferFill, static_cast<size_t>(allocated));

    ReleaseDeviceTexture();
    FreeElementTexturePixels(m_Data);
    // Kept in step with the format, since the stored form writes the colour space and the reader
    // resolves the format with its help.
    m_ColorSpace = IsSRGBFormat(format) ? 1 : 0;
    Adopt(pixels, layout, format);
    return true;
}

void ElementTexture::ReleaseDeviceTexture()
{
    // The flag makes repeated calls harmless. It is cleared even when there is no device, where no
    // delete call is made.
    if (!IsUploadedToGfxDevice())
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(GetTextureID());
    SetUploadedToGfxDevice(false);
}

void ElementTexture::ApplySettings()
{
    if (!IsGfxDevice())
        return;
    // The override is written into m_TextureSettings itself, so the previous filter mode is lost
    // and point filtering is what gets stored later.
    if (m_Traits.pointFilterUnfilterable && NeedsPointFilterForSampling(m_Format))
        m_TextureSettings.m_FilterMode = kTexFilterPoint;
    Texture::ApplySettings();
}

bool ElementTexture::IsReloadable() const
{
    return m_Data != nullptr || IsPersistentAndLoadable(*this);
}

void ElementTexture::UploadTexture()
{
    // Without pixels (refused, given up, or still streaming) there is nothing to send.
    if (!IsGfxDevice() || !DeviceHoldsKind() || m_Data == nullptr || m_ElementSize == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The texture is sent before its settings and name are applied under the same ID. The buffer
    // may be freed only at the very end, because SendToDevice reads from it.
    SendToDevice(device);
    RegisterTextureID();
    ApplySettings();
    device.SetTextureName(GetTextureID(), GetName());
    SetUploadedToGfxDevice(true);
    if (!m_IsReadable)
        FreePixelsAfterUpload();
}

void ElementTexture::FreePixelsAfterUpload()
{
    FreeElementTexturePixels(m_Data);
    // The element size goes to 0 with the data, but width, height, depth, format and element count
    // stay, so the texture can still describe itself.
    m_DataSize = m_ElementSize = 0;
}

void ElementTexture::UploadToGfxDevice()
{
    // A texture that gave up its buffer can only come back from its file. A readable one is
    // expected to hold its pixels and is sent again from memory.
    if (m_Data == nullptr && !m_IsReadable)
    {
        ReloadFromDisk(*this);
        return;
    }
    UploadTexture();
}

void ElementTexture::UnloadFromGfxDevice(bool)
{
    ReleaseDeviceTexture();
}

void ElementTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    // In these two modes a texture without pixels has nothing to send and stops here. Other modes
    // go on to finish an upload that AwakeOnLoadingThread began, and send from memory only if
    // there was none.
    if ((mode == kAwakeFromLoadDefault || mode == kAwakeFromLoadFromCode) && m_Data == nullptr)
        return;
    if (FinishAsyncUpload())
        return;
    UploadTexture();
}

void ElementTexture::AwakeOnLoadingThread()
{
    Texture::AwakeOnLoadingThread();
    if (m_StreamData.size != 0)
        BeginAsyncUpload(*this, 0, true);
}

void ElementTexture::UpdateImageData(bool rebuildMipMaps)
{
    // A refused rebuild does not stop the upload; the buffer is then sent with the mips it already
    // has.
    if (rebuildMipMaps)
        RebuildMipMap();
    UploadTexture();
}

void ElementTexture::RebuildMipMap()
{
    if (GetMipmapCount() == 1 || m_Data == nullptr)
        return;
    if (IsCompressedFormat(m_Format))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "%s", m_Traits.compressedRebuildRefusal);
        return;
    }
    // The offset is computed in 64 bits so that large arrays do not overflow. With 84-byte
    // elements, element 2 starts at byte 168. A volume has one element and passes its slice count
    // as the depth.
    for (int element = 0; element < m_ElementCount; ++element)
        CreateMipMap(m_Data + uint64_t(element) * m_ElementSize, m_Width, m_Height, m_ElementDepth, GetMipmapCount(),
                     GetTextureFormat(m_Format));
}

bool ElementTexture::ExtractImage(const ImageReference& destination, int blitMode, bool, int) const
{
    if (m_Data == nullptr)
        return false;
    // Wraps the start of the buffer without copying it. Only width, height and the row size of the
    // top level are given, so later mips and elements are out of reach.
    const ImageReference element(m_Width, m_Height, static_cast<int>(ComputeRowBytes(m_Width, m_Format)),
                                 GetTextureFormat(m_Format), m_Data);
    ImageReference target = destination;
    target.BlitImage(element, blitMode);
    return true;
}

void ElementTexture::PrepareForCreation(ElementTexture* texture)
{
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
}

// Once this returns false the texture has been destroyed, and the caller must not use the pointer
// again.
bool ElementTexture::FinishCreation(ElementTexture* texture, bool initialised)
{
    if (!initialised)
    {
        DestroySingleObject(texture);
        return false;
    }
    return true;
}

StoredElementDescription ElementTexture::DescribeStored() const
{
    StoredElementDescription stored;
    stored.format = static_cast<int32_t>(m_Format);
    stored.width = m_Width;
    stored.height = m_Height;
    stored.depth = m_Depth;
    stored.mipCount = GetMipmapCount();
    // Streamed pixels are described by their stream.
    stored.dataSize = m_Data != nullptr ? static_cast<uint32_t>(m_DataSize) : m_StreamData.size;
    return stored;
}

void ElementTexture::MovePixelsToStream(const StreamingInfo& stream)
{
    // The buffer goes first, so that DescribeStored takes its size from the stream. Clearing the
    // readable flag then makes UploadToGfxDevice reload from disk.
    FreePixelsAfterUpload();
    m_StreamData = stream;
    m_IsReadable = false;
}

template <class TransferFunction>
void ElementTexture::TransferStoredHeader(TransferFunction& transfer, StoredElementDescription& stored)
{
    // The order of these calls is the order of the fields in the stored data, so moving one
    // changes the format.
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(stored.format, "m_Format");
    transfer.Transfer(stored.width, "m_Width");
}

template <class TransferFunction>
void ElementTexture::TransferStoredSettings(TransferFunction& transfer, StoredElementDescription& stored)
{
    transfer.Transfer(stored.dataSize, "m_DataSize");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    // The bool before this takes a single byte, and the padding brings the following fields back
    // to an aligned position.
    transfer.Align();
}

template <class TransferFunction>
void ElementTexture::TransferStoredPixels(TransferFunction& transfer, const StoredElementDescription& stored)
{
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
        // The colour space must be normalised before the format is resolved, because the resolver
        // takes it as input.
        m_ColorSpace = NormalizeStoredColorSpace(m_ColorSpace);
        const GraphicsFormat resolved =
            ResolveStoredElementTextureFormat(stored.format, m_ColorSpace, stored.legacyFormat);
        ReleaseDeviceTexture();
        Clear();
        m_StreamData = StreamingInfo();
        ElementLayout layout;
        // LayoutStored comes last in the chain, so it only sees positive sizes, a usable format
        // and at least one mip level. If any test fails, `layout` is not used and the expected
        // size is 0.
        const bool layoutValid = stored.width >= 1 && stored.height >= 1 && stored.depth >= 1 &&
                                 IsValidFormat(resolved) && resolved != kFormatNone && stored.mipCount >= 1 &&
                                 LayoutStored(stored, resolved, layout);
        const uint64_t expected = layoutValid ? layout.Size() : 0;
        // Memory is allocated only after the computed size agrees with the stored one. Two 4x4
        // slices at 4 bytes per pixel need 128 bytes, so m_DataSize must say 128. Since that field
        // has 32 bits, a larger computed size cannot match.
        const bool sizeValid = layoutValid && expected == stored.dataSize && expected < kElementTextureSizeLimit;
        uint8_t* pixels = nullptr;
        if (sizeValid && storedBytes > 0 && uint64_t(storedBytes) == expected)
            pixels = AllocateElementTexturePixels(expected + (m_Traits.blockSlack ? GetBlockSize(resolved) : 0));
        transfer.TransferTypelessBytes(storedBytes, pixels);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
        const bool streamed = storedBytes == 0 && m_StreamData.size != 0;
        // Either the bytes are all in place, or there are none and a stream names them. A negative
        // count turns into a huge unsigned value and fails the comparison.
        const bool bytesValid = uint64_t(storedBytes) == expected || streamed;
        if (!sizeValid || !bytesValid || transfer.HasError() || (!streamed && pixels == nullptr))
        {
            // Clear has already emptied the texture, so only the local buffer and the stream
            // remain to be dropped. With the stream reset, AwakeOnLoadingThread starts no upload
            // for refused data.
            FreeElementTexturePixels(pixels);
            m_StreamData = StreamingInfo();
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                   "%s stored data is refused: %dx%dx%d of format %d with %d mips needs %llu bytes, "
                                   "the file holds %u (image data %d)",
                                   m_Traits.className, stored.width, stored.height, stored.depth, stored.format,
                                   stored.mipCount, static_cast<unsigned long long>(expected), stored.dataSize,
                                   storedBytes);
            return;
        }
        // For a streamed texture `pixels` is null here, yet the sizes must be set because
        // FillUploadRequest reads them.
        Adopt(pixels, layout, resolved);
    }
}

#define ELEMENT_TEXTURE_TRANSFERS(TransferFunction) \
    template void ElementTexture::TransferStoredHeader<TransferFunction>(TransferFunction&, \
                                                                         StoredElementDescription&); \
    template void ElementTexture::TransferStoredSettings<TransferFunction>(TransferFunction&, \
                                                                           StoredElementDescription&); \
    template void ElementTexture::TransferStoredPixels<TransferFunction>(TransferFunction&, \
                                                                         const StoredElementDescription&);
// The template bodies are in this source file, so the kinds can link only against the
// instantiations listed here. A new transfer type needs its own line.
ELEMENT_TEXTURE_TRANSFERS(BinaryWrite)
ELEMENT_TEXTURE_TRANSFERS(BinaryRead)
ELEMENT_TEXTURE_TRANSFERS(PPtrRemapTransfer)
ELEMENT_TEXTURE_TRANSFERS(TypeTreeGenerate)
ELEMENT_TEXTURE_TRANSFERS(SafeBinaryRead)
#undef ELEMENT_TEXTURE_TRANSFERS

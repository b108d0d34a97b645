// The upload requests of 2D textures and cubemaps whose pixels stay in their resource file.
#include <algorithm>
#include "Runtime/GfxDevice/TextureUploadUtility.h"
#include "Runtime/Graphics/Textures/AsyncTextureUpload.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DCopies.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool IsPowerOfTwoSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

// Describes where the levels lie in the resource file and what they must become on the device; no
// pixels are read here. width, height and mipCount shrink with the skipped levels, while m_Width
// and m_Height go on describing the full texture.
bool Texture2D::FillUploadRequest(TextureUploadRequest& request, int firstMip)
{
    const TextureFormat format = m_TextureFormat;
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kTextureCreateCrunched) != 0;
    int width = m_Width;
    int height = m_Height;
    int mipCount = GetMipmapCount();
    uint64_t offset = m_StreamData.offset;
    // Uncrunched levels lie one after the other: the skipped ones are simply not read.
    if (firstMip > 0 && GetDimension() != kTexDimCube && !crunched)
    {
        // Skipping one level of a 256 x 256 RGBA32 texture moves the offset by 262144 bytes and
        // leaves 128 x 128 with one level fewer. A crunch stream is requested whole instead, with
        // the level count passed on in mipsToStrip.
        const int skip = CalculateMipsToSkip(firstMip, mipCount, width, height, false);
        for (int level = 0; level < skip; ++level)
        {
            offset += ComputeTextureImageSize(width, height, format);
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
        }
        mipCount -= skip;
    }
    const uint32_t block = GetTextureFormatBlockDimension(format);
    const bool blockAligned = m_Width % int(block) == 0 && m_Height % int(block) == 0;
    const bool powerOfTwo = IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
    const bool ownSize = blockAligned && (powerOfTwo || CanUseNPOT());
    request.format = format;
    request.fileOffset = offset > UINT32_MAX ? UINT32_MAX : uint32_t(offset);
    request.width = uint32_t(width);
    request.height = uint32_t(height);
    request.dataWidth = uint32_t(m_Width);
    request.dataHeight = uint32_t(m_Height);
    request.mipsToStrip = firstMip > 0 ? uint32_t(firstMip) : 0;
    if (crunched)
        request.dataSize = m_StreamData.size;
    else
        request.dataSize = HasMipMap() ? ComputeTextureMipChainSize(width, height, format, mipCount)
                                       : ComputeTextureImageSize(width, height, format);
    request.imageCount = uint32_t(std::max(1, m_ImageCount));
    // The low byte of the sampler word carries the mip count; the bits above it are kept.
    request.sampler = (request.sampler & ~0xFFu) | uint32_t(mipCount);
    // Cleared first, since the code below only ever adds these flags.
    request.flags &= uint8_t(~(kUploadRequestConvert | kUploadRequestSecondTexture | kUploadRequestHasMips));
    if (HasMipMap())
        request.flags |= kUploadRequestHasMips;
    // These are the values for a texture that keeps its own size. FillConvertedImageSets
    // overwrites the device size and, where needed, the texel size and the second-ID flag, so it
    // has to run after these lines.
    m_GPUWidth = m_Width;
    m_GPUHeight = m_Height;
    m_UseAlternateID = false;
    SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    if (!ownSize)
        FillConvertedImageSets(request, width, height);
    SetUploadedToGfxDevice(true);
    return true;
}

void Texture2D::FillConvertedImageSets(TextureUploadRequest& request, int width, int height)
{
    // The copies the direct upload makes from CPU pixels, made from the read pixels instead: a
    // copy scaled to the aligned size for the texture's ID, and the pixels padded into it for
    // the second ID (or alone, for a texture that keeps its padding).
    // A crunch stream is unpacked before the conversion: the sets hold the blocks it unpacks to.
    const TextureFormat format = GetUncrunchedTextureFormat(m_TextureFormat);
    const bool hasMips = HasMipMap();
    // width and height are those left after skipping levels, so the sets fit the pixels that are
    // read, whereas m_GPUWidth and m_GPUHeight below are aligned from the full size.
    const int alignedWidth = AlignTextureSize(width, hasMips, format);
    const int alignedHeight = AlignTextureSize(height, hasMips, format);
    const int mips = hasMips ? CalculateMipMapCount(alignedWidth, alignedHeight, 1) : 1;
    const auto describe = [&](TextureUploadImageSet& set, TextureFormat setFormat)
    {
        set.data = nullptr;
        set.format = setFormat;
        set.width = uint32_t(alignedWidth);
        set.height = uint32_t(alignedHeight);
        set.mipCount = uint32_t(mips);
        set.imageCount = request.imageCount;
        // The size of one image with its levels; the image count is given beside it. A single
        // level of 128 x 64 RGBA32 is 32768 bytes.
        set.imageSize = mips > 1 ? ComputeTextureMipChainSize(alignedWidth, alignedHeight, setFormat, mips)
                                 : ComputeTextureImageSize(alignedWidth, alignedHeight, setFormat);
    };
    describe(request.mainSet, IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
    describe(request.companionSet, format);
    request.flags |= kUploadRequestConvert;
    m_GPUWidth = AlignTextureSize(m_Width, hasMips, format);
    m_GPUHeight = AlignTextureSize(m_Height, hasMips, format);
    if (m_LightmapFormat == kUsageModeKeepsPadding)
    {
        SetTexelSize(1.0f / float(m_GPUWidth), 1.0f / float(m_GPUHeight));
        return;
    }
    // No padding is needed when the read size is already aligned, so the second ID stays unused.
    if (alignedWidth == width && alignedHeight == height)
        return;
    request.flags |= kUploadRequestSecondTexture;
    request.secondTextureID = m_AlternateTexID;
    m_UseAlternateID = true;
}

bool Cubemap::FillUploadRequest(TextureUploadRequest& request, int firstMip)
{
    // Unlike the 2D case, the offset and size are not moved past skipped levels: each face has its
    // own levels, so the skipped ones do not lie together at the start, and firstMip travels only
    // as mipsToStrip.
    const TextureFormat format = m_TextureFormat;
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kTextureCreateCrunched) != 0;
    if (m_Width != m_Height || m_Width <= 0)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
        return false;
    }
    const uint64_t imageSize = uint64_t(m_CompleteImageSize > 0 ? m_CompleteImageSize : 0);
    request.format = format;
    request.fileOffset = m_StreamData.offset;
    // One crunch stream holds all six faces; plain faces lie one after the other.
    request.dataSize = crunched ? m_StreamData.size : imageSize * 6;
    // A face of 16384 bytes makes a read of 98304. A crunch stream has no fixed distance between
    // faces, so its face size is 0.
    request.faceSize = crunched ? 0 : imageSize;
    request.imageCount = 1;
    request.width = uint32_t(m_Width);
    request.height = uint32_t(m_Height);
    request.dataWidth = uint32_t(m_Width);
    request.dataHeight = uint32_t(m_Height);
    request.mipsToStrip = firstMip > 0 ? uint32_t(firstMip) : 0;
    // Clamping is written to the sampler word, the request's wraps and the texture's own settings,
    // so that all of them agree.
    request.sampler = SetUploadSamplerWraps(request.sampler, kTexWrapClamp);
    request.wrapU = request.wrapV = request.wrapW = kTexWrapClamp;
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    request.flags &= uint8_t(~(kUploadRequestConvert | kUploadRequestSecondTexture | kUploadRequestHasMips));
    if (HasMipMap())
        request.flags |= kUploadRequestHasMips;
    m_GPUWidth = m_Width;
    m_GPUHeight = m_Height;
    SetUploadedToGfxDevice(true);
    return true;
}

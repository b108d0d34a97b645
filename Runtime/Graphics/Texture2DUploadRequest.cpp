// The upload requests of 2D textures and cubemaps whose pixels stay in their resource file.
#include <algorithm>
#include "Runtime/GfxDevice/TextureUploadUtility.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool IsPowerOfTwoSide(int value)
{
    // Subtracting one flips the lowest set bit and those below it, so only a single-bit value
    // gives zero: 64 & 63 is 0, but 96 & 95 is 64. The sign test is needed because 0 would pass
    // the bit test.
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

// Describes where the stored pixels lie and what they are, without touching CPU pixels. The
// refusal comes before the first write, so on false both the request and the texture are as they
// were.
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
        // With 4-byte texels, a 256x256 texture of 9 mips and a skip of 2 moves the offset by
        // 262144 + 65536 bytes and leaves a 64x64 chain of 7 mips.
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
    // Checked on the full size, not the reduced one. With 4x4 blocks a width of 130 fails
    // (remainder 2), while 100x100 passes here and then depends on CanUseNPOT.
    const bool blockAligned = m_Width % int(block) == 0 && m_Height % int(block) == 0;
    const bool powerOfTwo = IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
    if (!blockAligned || !(powerOfTwo || CanUseNPOT()))
    {
        // The padded or converted copies these need are made from CPU pixels only.
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Texture '%s' of %dx%d cannot upload its streamed pixels: the device needs a "
                               "converted copy of them",
                               GetName(), m_Width, m_Height);
        return false;
    }
    request.format = format;
    request.fileOffset = offset > UINT32_MAX ? UINT32_MAX : uint32_t(offset);
    request.width = uint32_t(width);
    request.height = uint32_t(height);
    request.dataWidth = uint32_t(m_Width);
    request.dataHeight = uint32_t(m_Height);
    request.mipsToStrip = firstMip > 0 ? uint32_t(firstMip) : 0;
    // The byte count of a crunched stream does not follow from its dimensions, so the whole stream
    // is requested.
    if (crunched)
        request.dataSize = m_StreamData.size;
    else
        request.dataSize = HasMipMap() ? ComputeTextureMipChainSize(width, height, format, mipCount)
                                       : ComputeTextureImageSize(width, height, format);
    request.imageCount = uint32_t(std::max(1, m_ImageCount));
    // The low byte of the sampler word carries the mip count; the bits above it keep what the
    // request came with.
    request.sampler = (request.sampler & ~0xFFu) | uint32_t(mipCount);
    // No converted copy is needed past the check above, so a flag already in the request must not
    // ask for one.
    request.flags &= uint8_t(~(kUploadRequestConvert | kUploadRequestSecondTexture | kUploadRequestHasMips));
    if (HasMipMap())
        request.flags |= kUploadRequestHasMips;
    // The texture counts as uploaded, at its full size, as soon as the request is filled.
    m_GPUWidth = m_Width;
    m_GPUHeight = m_Height;
    m_UseAlternateID = false;
    SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    SetUploadedToGfxDevice(true);
    return true;
}

// Unlike the 2D case the file offset never moves: each face carries its own chain, so the skipped
// levels lie scattered between the faces and are only reported in mipsToStrip.
bool Cubemap::FillUploadRequest(TextureUploadRequest& request, int firstMip)
{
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
    // Zero tells that the data has no fixed step from face to face, as in a crunch stream.
    request.faceSize = crunched ? 0 : imageSize;
    request.imageCount = 1;
    request.width = uint32_t(m_Width);
    request.height = uint32_t(m_Height);
    request.dataWidth = uint32_t(m_Width);
    request.dataHeight = uint32_t(m_Height);
    request.mipsToStrip = firstMip > 0 ? uint32_t(firstMip) : 0;
    // Clamping is forced in the sampler word, the request and the texture's own settings, so the
    // three agree.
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

#include "Runtime/Graphics/Textures/CrunchCompression.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "External/Crunch/CrunchDecompressor.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const char* const kUnpackLevelFailed = "Failed unpacking crunch mip level.";
// A texture's images: one, or the six faces of a cube.
const int kMaxCrunchImages = 6;

// The block format a crunch format code unpacks to; codes without one keep the texture's.
TextureFormat ResultFormat(uint32_t code, TextureFormat textureFormat)
{
    switch (code)
    {
        case 0: return kTexFormatDXT1;
        case 1: return kTexFormatDXT3;
        case 2: return kTexFormatDXT5;
        case 10: return kTexFormatETC_RGB4;
        case 12: return kTexFormatETC2_RGBA8;
        default: return textureFormat;
    }
}

void* Fail(CrunchUnpackContext* context, void* block, MemLabelId label, const char* message)
{
    if (block != nullptr)
        TEVRA_FREE(label, block);
    TEVRA_LOG_ERROR("%s", message);
    CrunchUnpackEnd(context);
    return nullptr;
}
} // namespace

void* DecompressCrunch(const void* data, size_t* size, TextureFormat* format, int mipCount, int width, int height,
                       int imageCount, MemLabelId label, int firstMip)
{
    FAIL_IF_V(size == nullptr || format == nullptr, nullptr, "%s", kUnpackLevelFailed);
    CrunchUnpackContext* context = CrunchUnpackBegin(data, *size);
    CrunchTextureInfo info;
    info.structSize = sizeof(CrunchTextureInfo);
    if (!CrunchGetTextureInfo(data, *size, &info))
        return Fail(context, nullptr, label, "Failed getting crunch texture info.");
    if (info.userData0 != 1)
        return Fail(context, nullptr, label,
                    "The texture could not be loaded because it has been encoded with an older version of Crunch. "
                    "This can happen when loading AssetBundles containing Crunch-compressed textures built with "
                    "Tevra version prior to 2017.3");
    const TextureFormat resultFormat = ResultFormat(info.format, *format);
    *format = resultFormat;

    // A stream that cannot be unpacked, or that is not this texture's, is refused before the
    // result is allocated: its sizes would not be the texture's, and a texture's size alone must
    // not make the engine allocate a chain no stream backs.
    if (context == nullptr)
    {
        TEVRA_LOG_ERROR("%s", firstMip < mipCount ? kUnpackLevelFailed : "Failed crunch end.");
        return nullptr;
    }
    if (int64_t(info.width) != width || int64_t(info.height) != height || int64_t(info.faces) != imageCount ||
        imageCount > kMaxCrunchImages)
        return Fail(context, nullptr, label, kUnpackLevelFailed);

    const int start = std::max(0, std::min(mipCount - 1, firstMip));
    const int w0 = std::max(1, width >> std::min(start, 31));
    const int h0 = std::max(1, height >> std::min(start, 31));
    const uint64_t perImage = ComputeTextureMipChainSize(w0, h0, resultFormat);
    const uint64_t total = perImage * uint64_t(imageCount);
    uint8_t* block = static_cast<uint8_t*>(
        AllocateAligned(size_t(std::max<uint64_t>(total, 1)), 16, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
        return Fail(context, nullptr, label, kUnpackLevelFailed);
    *size = size_t(total);

    void* destinations[kMaxCrunchImages];
    uint64_t offset = 0;
    int w = w0;
    int h = h0;
    for (int level = firstMip; level < mipCount; ++level)
    {
        const uint64_t levelSize = ComputeTextureImageSize(w, h, resultFormat);
        if (offset + levelSize > perImage)
            return Fail(context, block, label, kUnpackLevelFailed);
        for (int image = 0; image < imageCount; ++image)
            destinations[image] = block + uint64_t(image) * perImage + offset;
        const uint32_t rowPitch = info.bytesPerBlock * uint32_t((w + 3) / 4);
        // The room of each destination is its level's size, so that a format code whose blocks are
        // larger than the result format's can never write past the level.
        if (level < 0 || level > 15 ||
            !CrunchUnpackLevel(context, destinations, uint32_t(imageCount), levelSize, rowPitch, uint32_t(level)))
            return Fail(context, block, label, kUnpackLevelFailed);
        offset += levelSize;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    // The chain's levels below the texture's own are never unpacked: they read as zero rather than
    // as whatever the allocation held.
    for (int image = 0; image < imageCount; ++image)
        std::memset(block + uint64_t(image) * perImage + offset, 0, size_t(perImage - offset));

    if (!CrunchUnpackEnd(context))
    {
        TEVRA_FREE(label, block);
        TEVRA_LOG_ERROR("Failed crunch end.");
        return nullptr;
    }
    return block;
}

#include "Runtime/GfxDevice/TextureUploadUtility.h"
#include <algorithm>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The smallest side a skipped-to level may have.
constexpr int kMinSkippedSize = 8;

bool SupportsFormat(GraphicsFormat format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return format < kGraphicsFormatCount && caps.formatUsage[format] != 0;
}
} // namespace

int CalculateMipsToSkip(int requestedSkip, int mipCount, int width, int height, bool keepOneMore)
{
    int skip = std::max(requestedSkip, 0);
    while (skip > 0 && (skip >= 31 || (width >> skip) < kMinSkippedSize || (height >> skip) < kMinSkippedSize))
        --skip;
    if (skip > 0 && keepOneMore)
        --skip;
    skip = std::max(std::min(skip, mipCount - 1), 0);

    const int maxSize = GetGraphicsCaps().maxTextureSize;
    int levelWidth = std::max(width >> skip, 1);
    int levelHeight = std::max(height >> skip, 1);
    while (skip < mipCount - 1 && (levelWidth > maxSize || levelHeight > maxSize))
    {
        ++skip;
        levelWidth = std::max(levelWidth >> 1, 1);
        levelHeight = std::max(levelHeight >> 1, 1);
    }
    return skip;
}

namespace
{
template <class LevelSize>
bool SkipLevels(int requestedSkip, int mipCount, uint64_t& skippedBytes, int& width, int& height, int& skipped,
                bool keepOneMore, LevelSize levelSize)
{
    skipped = CalculateMipsToSkip(requestedSkip, mipCount, width, height, keepOneMore);
    for (int level = 0; level < skipped; ++level)
    {
        skippedBytes += levelSize(width, height);
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    return width <= maxSize && height <= maxSize;
}
} // namespace

bool SkipMipLevels(int requestedSkip, GraphicsFormat format, int mipCount, uint64_t& skippedBytes, int& width,
                   int& height, int& skipped, bool keepOneMore)
{
    return SkipLevels(requestedSkip, mipCount, skippedBytes, width, height, skipped, keepOneMore,
                      [format](int w, int h) { return ComputeImageSize(w, h, format); });
}

bool SkipMipLevels(int requestedSkip, TextureFormat format, int mipCount, uint64_t& skippedBytes, int& width,
                   int& height, int& skipped, bool keepOneMore)
{
    return SkipLevels(requestedSkip, mipCount, skippedBytes, width, height, skipped, keepOneMore,
                      [format](int w, int h) { return ComputeTextureImageSize(w, h, format); });
}

int GetDecompressionFormat(int textureFormat)
{
    // The HDR block formats decode into a float format when the device has one.
    const int hdrFirst = kTexFormatASTC_HDR_4x4;
    const int hdrLast = kTexFormatASTC_HDR_12x12;
    if (textureFormat == kTexFormatBC6H)
        return SupportsFormat(kFormatRGBA16_SFloat) ? kTexFormatRGBAHalf : kTexFormatRGBA32;
    if (textureFormat >= hdrFirst && textureFormat <= hdrLast)
        return SupportsFormat(kFormatRGB9E5_UFloat) ? kTexFormatRGB9e5Float : kTexFormatRGBA32;
    return kTexFormatRGBA32;
}

/*
 * Builds CPU copies of a texture's pixels at another size, either scaled to fill it or padded
 * around the unscaled picture. Both functions create a new block with the source's image count,
 * clear it, then fill each mip of each image from a source level that suits its size. They return
 * null when the block cannot be created, and otherwise keep no reference to what they return.
 */
#include "Runtime/Graphics/Textures/Texture2DCopies.h"
#include <algorithm>
#include <cstring>
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/ImagePadding.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The smallest power of two not below the value, as an exponent: 100 and 128 both give 7, and 1
// gives 0.
int CeilLog2(int value)
{
    int log = 0;
    while ((1 << log) < value)
        ++log;
    return log;
}

// The level of the source whose size fits a destination level best: as many levels down as the
// destination is smaller, rounded to powers of two.
int FittingSourceLevel(const SharedTextureData& source, int destinationWidth, int destinationHeight)
{
    // With a 100 x 60 source, a 64 x 32 destination gives 7 - 6 = 1 on both axes, so level 1 (50 x
    // 30) is used. The 0 keeps larger destinations on the top level. The clamp matters because 128
    // x 64 has 8 levels and 100 x 60 only 7: the last one asks for level 7 and gets 6.
    const int down = std::max({0, CeilLog2(source.GetWidth()) - CeilLog2(destinationWidth),
                               CeilLog2(source.GetHeight()) - CeilLog2(destinationHeight)});
    return std::min(source.GetMipCount() - 1, down);
}

uint64_t ChainSize(int width, int height, TextureFormat format, int mips)
{
    return mips > 1 ? ComputeTextureMipChainSize(width, height, format, mips)
                    : ComputeTextureImageSize(width, height, format);
}

} // namespace

SharedTextureData* MakeScaledTextureCopy(SharedTextureData& source, int width, int height, int mips,
                                         int32_t instanceID)
{
    // Scaling writes single pixels, which block-compressed data cannot take, so such sources are
    // decoded to RGBA32.
    const TextureFormat format = IsCompressedTextureFormat(source.GetFormat()) ? kTexFormatRGBA32 : source.GetFormat();
    SharedTextureData* scaled =
        SharedTextureData::Create(kMemTexture, width, height, format, ChainSize(width, height, format, mips),
                                  source.GetImageCount(), mips, true, false);
    if (scaled == nullptr)
        return nullptr;
    // Cleared first so that a level whose extraction fails holds zeros instead of stray memory.
    std::memset(scaled->GetData(), 0, static_cast<size_t>(scaled->GetDataSize()));
    bool reported = false;
    for (int image = 0; image < source.GetImageCount(); ++image)
        for (int mip = 0; mip < mips; ++mip)
        {
            // The extraction stands left of the test for reported, so later levels are still tried
            // after a failure; only the message is limited to once per copy.
            if (source.ExtractImage(scaled->GetImageReference(image, mip), kBlitModeBilinear, true, image) || reported)
                continue;
            TEVRA_LOG_ERROR_OBJECT(instanceID,
                                   "Texture of format %d cannot be scaled to %d x %d on the CPU; it uploads black",
                                   int(source.GetFormat()), width, height);
            reported = true;
        }
    return scaled;
}

SharedTextureData* MakePaddedTextureCopy(SharedTextureData& source, int width, int height, int mips)
{
    const TextureFormat format = source.GetFormat();
    SharedTextureData* padded =
        SharedTextureData::Create(kMemTexture, width, height, format, ChainSize(width, height, format, mips),
                                  source.GetImageCount(), mips, true, false);
    if (padded == nullptr)
        return nullptr;
    std::memset(padded->GetData(), 0, static_cast<size_t>(padded->GetDataSize()));
    const bool compressed = IsCompressedTextureFormat(format);
    for (int image = 0; image < source.GetImageCount(); ++image)
        for (int mip = 0; mip < mips; ++mip)
        {
            const int toWidth = padded->GetMipWidth(mip);
            const int toHeight = padded->GetMipHeight(mip);
            const int level = FittingSourceLevel(source, toWidth, toHeight);
            const int fromWidth = source.GetMipWidth(level);
            const int fromHeight = source.GetMipHeight(level);
            if (compressed)
            {
                // Compressed blocks are copied whole and never scaled or cropped, so a source
                // level larger than its destination is skipped and the destination stays zero. A
                // 100 x 60 source without mips, padded to 128 x 64 with mips, fills only level 0.
                if (fromWidth <= toWidth && fromHeight <= toHeight)
                    CopyCompressedImagePadded(format, source.GetImageData(image, level), fromWidth, fromHeight,
                                              padded->GetImageData(image, mip), toWidth, toHeight, true);
                continue;
            }
            const ImageReference to = padded->GetImageReference(image, mip);
            BlitPixels(source.GetImageReference(image, level), to, kBlitModeCopy);
            // The minimum gives the area the copy really covered, as the source level may be
            // larger than the destination. For 100 x 60 in 128 x 64, columns from 100 and rows
            // from 60 lie outside it; left at zero, they would bleed into the picture's border
            // when filtered.
            ExtendImageEdges(to.GetImageData(), toWidth, toHeight, to.GetRowBytes(), format,
                             std::min(fromWidth, toWidth), std::min(fromHeight, toHeight));
        }
    return padded;
}

// One image of a texture's CPU pixels at a chosen level, copied into a caller's view in the view's
// size and format: uncompressed levels are read in place, block-compressed ones decoded in
// software first, crunched stores unpacked whole first.
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Textures/CrunchCompression.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/ImagePadding.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// ceil(log2 value), -1 for 0.
int CeilLog2(int value)
{
    if (value <= 0)
        return -1;
    // Counts doublings until the power reaches the value: 5 passes 1, 2 and 4 and stops at 8,
    // giving 3; 1 gives 0.
    int log = 0;
    while ((1 << log) < value)
        ++log;
    return log;
}
} // namespace

int GetMatchingMipLevel(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
{
    // The axis that shrinks more decides. For 256 x 256 into 60 x 60 both differences are 8 - 6 =
    // 2, the 64 x 64 level; into 64 x 16 they are 2 and 4, so level 4 is chosen. The result is not
    // limited to the levels a texture has; ExtractImage does that.
    return std::max(
        {0, CeilLog2(sourceWidth) - CeilLog2(destinationWidth), CeilLog2(sourceHeight) - CeilLog2(destinationHeight)});
}

bool SharedTextureData::HasSameLayout(const SharedTextureData& a, const SharedTextureData& b)
{
    // Compares the descriptions only, so two blocks with different pixels, or one without bytes,
    // can still match.
    return a.m_Width == b.m_Width && a.m_Height == b.m_Height && a.m_Format == b.m_Format &&
           a.m_ImageSize == b.m_ImageSize && a.m_ImageCount == b.m_ImageCount && a.m_MipCount == b.m_MipCount;
}

SharedTextureData* SharedTextureData::Decrunch(const SharedTextureData& source)
{
    // In: the stream's length; out: the unpacked blocks' length.
    size_t size = source.m_Data.size();
    // Passed by address together with the size, so the new block is created with whatever format
    // the decoder leaves here.
    TextureFormat format = GetUncrunchedTextureFormat(source.m_Format);
    void* blocks = source.m_Data.empty()
                       ? nullptr
                       : DecompressCrunch(source.m_Data.data(), &size, &format, source.m_MipCount, source.m_Width,
                                          source.m_Height, source.m_ImageCount, kMemTempAlloc, 0);
    if (blocks == nullptr)
    {
        TEVRA_LOG_ERROR("Decrunching failed.");
        return nullptr;
    }
    // The division rounds down, and the copy below takes this size times the image count, so it
    // never reads past the unpacked length. Zero images give a size of 0 instead of a division by
    // zero.
    const uint64_t imageSize = source.m_ImageCount > 0 ? size / size_t(source.m_ImageCount) : 0;
    SharedTextureData* target = Create(kMemTempAlloc, source.m_Width, source.m_Height, format, imageSize,
                                       source.m_ImageCount, source.m_MipCount, true, false);
    // Create answers null when the size is over its limit; the decoder's buffer is freed on either
    // path and the null is returned to the caller.
    if (target != nullptr)
        std::memcpy(target->m_Data.data(), blocks, static_cast<size_t>(imageSize * uint64_t(source.m_ImageCount)));
    TEVRA_FREE(kMemTempAlloc, blocks);
    return target;
}

bool SharedTextureData::ExtractImage(const ImageReference& destination, int blitMode, bool useMatchingMip,
                                     int image) const
{
    if (IsCrunchedTextureFormat(m_Format))
    {
        // The unpacked block is a temporary with a single reference. The same method runs again on
        // it, now with a format that can be read or decoded, and the release below frees it
        // whether or not that succeeded.
        SharedTextureData* unpacked = Decrunch(*this);
        if (unpacked == nullptr)
            return false;
        const bool extracted = unpacked->ExtractImage(destination, blitMode, useMatchingMip, image);
        unpacked->Release();
        return extracted;
    }
    int mip =
        useMatchingMip ? GetMatchingMipLevel(m_Width, m_Height, destination.GetWidth(), destination.GetHeight()) : 0;
    // A texture with fewer levels than the match asks for uses its smallest one. A mip count of 0
    // gives -1, which GetImageData refuses.
    mip = std::min(mip, m_MipCount - 1);
    const uint8_t* level = GetImageData(image, mip);
    if (level == nullptr)
        return false;
    const int width = GetMipWidth(mip);
    const int height = GetMipHeight(mip);
    ImageReference source;
    // Declared outside the branch because the source view may point into its pixels until the blit
    // is done.
    Image decoded(kMemTempAlloc);
    if (!IsCompressedTextureFormat(m_Format))
        source = ImageReference(width, height, int(GetRowBytesFromWidthAndFormat(width, m_Format)), m_Format,
                                const_cast<uint8_t*>(level));
    else
    {
        // The decoder writes whole blocks: an image of the level rounded up to them, clipped after.
        const int block = GetCompressedBlockDimension(m_Format);
        const int minimum = int(GetTextureFormatMinimumSize(m_Format));
        // A 10 x 6 level in 4 x 4 blocks becomes 12 x 8. A level smaller than one block still
        // occupies a whole one, and the format's minimum size can raise that further.
        const int blockWidth = std::max(minimum, (width + block - 1) / block * block);
        const int blockHeight = std::max(minimum, (height + block - 1) / block * block);
        const int paddedWidth = (width + 3) / 4 * 4;
        const int paddedHeight = (height + 3) / 4 * 4;
        decoded.AllocateImageData(paddedWidth, paddedHeight, kTexFormatRGBA32, 0);
        if (decoded.GetImageData() == nullptr ||
            !DecompressNativeTextureFormat(m_Format, kTexFormatRGBA32, blockWidth, blockHeight, level, paddedWidth,
                                           paddedHeight, decoded.GetImageData()))
            return false;
        // Cuts the padding off again, so the blit scales only the level's real pixels: 10 x 6 out
        // of the decoded 12 x 8.
        source = decoded.ClipImage(0, 0, width, height);
    }
    // The blit is called on a copy of the const view; the copy refers to the same pixels, so the
    // caller's image is what gets written.
    ImageReference(destination).BlitImage(source, blitMode);
    if (blitMode == 0)
        ExtendImageEdges(destination.GetImageData(), destination.GetWidth(), destination.GetHeight(),
                         destination.GetRowBytes(), destination.GetFormat(), std::min(width, destination.GetWidth()),
                         std::min(height, destination.GetHeight()));
    return true;
}

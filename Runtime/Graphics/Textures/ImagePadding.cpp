/*
 * Fits pixel data into a larger image in two ways that share no state. Block-compressed data is
 * measured in whole blocks and copied one block row at a time, with the destination pitch taken
 * from its own width. Uncompressed data is already in place, and its last used column and row are
 * repeated outwards. Both check their arguments before the first write.
 */
#include "Runtime/Graphics/Textures/ImagePadding.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Falls back to 16 for anything not listed, even formats without blocks, so the caller has to
// filter the format first.
uint64_t BlockBytes(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatBC4:
        case kTexFormatETC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1: return 8;
        default: return 16;
    }
}

bool IsPVRTC(TextureFormat format)
{
    // Relies on the PVRTC values standing next to each other in the enum.
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// Widening before the addition keeps sizes near the int limit from overflowing. 5 pixels in blocks
// of 4 give (5 + 3) / 4 = 2 blocks.
uint64_t CeilDiv(int value, int divisor)
{
    return (uint64_t(value) + uint64_t(divisor) - 1) / uint64_t(divisor);
}
} // namespace

int GetCompressedBlockDimension(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatASTC_5x5:
        case kTexFormatASTC_HDR_5x5: return 5;
        case kTexFormatASTC_6x6:
        case kTexFormatASTC_HDR_6x6: return 6;
        case kTexFormatASTC_8x8:
        case kTexFormatASTC_HDR_8x8: return 8;
        case kTexFormatASTC_10x10:
        case kTexFormatASTC_HDR_10x10: return 10;
        case kTexFormatASTC_12x12:
        case kTexFormatASTC_HDR_12x12: return 12;
        default: return 4;
    }
}

// Source rows are read as tightly packed. DXT1 from 4 x 4 to 8 x 8 has 8-byte blocks, a source row
// of 8 bytes and a destination row of 16: one block is copied, 8 bytes to its right are zeroed,
// then the second block row of 16 bytes.
bool CopyCompressedImagePadded(TextureFormat format, const void* source, int sourceWidth, int sourceHeight,
                               void* destination, int destinationWidth, int destinationHeight, bool zeroFill)
{
    FAIL_IF_V(source == nullptr || destination == nullptr, false, "Cannot pad a compressed image without pixel data.");
    FAIL_IF_V(sourceWidth <= 0 || sourceHeight <= 0, false, "Cannot pad a compressed image of size %d x %d.",
              sourceWidth, sourceHeight);
    FAIL_IF_V(destinationWidth < sourceWidth || destinationHeight < sourceHeight, false,
              "Cannot pad a compressed image of %d x %d into a smaller one of %d x %d.", sourceWidth, sourceHeight,
              destinationWidth, destinationHeight);
    // Has to precede the block arithmetic, because both block helpers return plausible defaults
    // for formats they do not know.
    FAIL_IF_V(!IsCompressedTextureFormat(format) || IsCrunchedTextureFormat(format) || IsPVRTC(format), false,
              "Cannot pad a compressed image of format %u: its data is not a row-major grid of blocks.",
              unsigned(format));
    const int side = GetCompressedBlockDimension(format);
    const uint64_t size = BlockBytes(format);
    const uint64_t rows = CeilDiv(sourceHeight, side);
    const uint64_t sourceRow = size * CeilDiv(sourceWidth, side);
    const uint64_t destinationRow = size * CeilDiv(destinationWidth, side);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint64_t row = 0; row < rows; ++row)
    {
        std::memcpy(out, in, size_t(sourceRow));
        if (zeroFill)
            std::memset(out + sourceRow, 0, size_t(destinationRow - sourceRow));
        in += sourceRow;
        out += destinationRow;
    }
    // The write position now stands at the first block row below the copied ones. Equal grid
    // heights make the length 0.
    if (zeroFill)
        std::memset(out, 0, size_t((CeilDiv(destinationHeight, side) - rows) * destinationRow));
    return true;
}

// With 50 x 40 used of 64 x 64, columns 50 to 63 of rows 0 to 39 take column 49, then rows 40 to
// 63 take row 39.
bool ExtendImageEdges(void* pixels, int width, int height, int rowBytes, TextureFormat format, int usedWidth,
                      int usedHeight)
{
    const uint32_t bytesPerPixel = GetBytesPerPixelForTextureFormat(format);
    FAIL_IF_V(pixels == nullptr || bytesPerPixel == 0, false,
              "Cannot extend the edges of an image of format %u without pixel data.", unsigned(format));
    FAIL_IF_V(usedWidth < 1 || usedHeight < 1 || usedWidth > width || usedHeight > height, false,
              "Cannot extend the used %d x %d of an image of %d x %d.", usedWidth, usedHeight, width, height);
    // The absolute value admits negative row bytes, where row 0 lies at the highest address.
    FAIL_IF_V(uint64_t(std::llabs(rowBytes)) < uint64_t(width) * bytesPerPixel, false,
              "Cannot extend the edges of an image whose rows (%d bytes) are shorter than %d pixels.", rowBytes,
              width);
    uint8_t* base = static_cast<uint8_t*>(pixels);
    const size_t pixel = bytesPerPixel;
    // Signed pointer-width arithmetic keeps negative row bytes working and large offsets from
    // overflowing an int.
    auto rowOf = [&](int y) { return base + ptrdiff_t(y) * ptrdiff_t(rowBytes); };
    if (usedWidth < width)
        for (int y = 0; y < usedHeight; ++y)
        {
            uint8_t* row = rowOf(y);
            for (int x = usedWidth; x < width; ++x)
                std::memcpy(row + size_t(x) * pixel, row + size_t(usedWidth - 1) * pixel, pixel);
        }
    if (usedHeight < height)
    {
        const uint8_t* last = rowOf(usedHeight - 1);
        for (int y = usedHeight; y < height; ++y)
        {
            uint8_t* row = rowOf(y);
            // Only the used part is copied; the rest of the row repeats the corner pixel of the
            // last used row.
            std::memcpy(row, last, size_t(usedWidth) * pixel);
            for (int x = usedWidth; x < width; ++x)
                std::memcpy(row + size_t(x) * pixel, last + size_t(usedWidth - 1) * pixel, pixel);
        }
    }
    return true;
}

bool ExtendImageEdges(const ImageReference& image, int usedWidth, int usedHeight)
{
    return ExtendImageEdges(image.GetImageData(), image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                            image.GetFormat(), usedWidth, usedHeight);
}

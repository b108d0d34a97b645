/*
 * Turns pixels of one graphics format into another by one of two routes, both working on the
 * legacy TextureFormat equivalents. Compressed sources go whole to the software decoder; others
 * are wrapped slice by slice in ImageReference views over the caller's memory and blitted from one
 * view to the other.
 */
#include "Runtime/Graphics/Format/ConvertImageData.h"
#include <algorithm>
#include <cstdint>
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

bool ConvertImageData(GraphicsFormat srcFormat, const void* srcData, GraphicsFormat dstFormat, void* dstData,
                      int dstRowBytes, int width, int height, int slices)
{
    const TextureFormat source = GetTextureFormat(srcFormat);
    const TextureFormat destination = GetTextureFormat(dstFormat);
    if (IsCompressedFormat(srcFormat))
        return DecompressNativeTextureFormat(source, destination, width, height, srcData, width, height, dstData);

    const uint8_t* in = static_cast<const uint8_t*>(srcData);
    uint8_t* out = static_cast<uint8_t*>(dstData);
    const uint64_t sourceSlice = ComputeImageSize(width, height, srcFormat);
    // Slices of padded rows are as long as their rows make them; a packed slice's size alone
    // would start the next slice inside this one's last rows.
    const uint64_t destinationSlice =
        std::max<uint64_t>(ComputeImageSize(width, height, dstFormat),
                           dstRowBytes > 0 ? uint64_t(dstRowBytes) * uint64_t(height > 0 ? height : 0) : 0);
    // A slice count of 0 or less writes nothing and still returns true.
    for (int slice = 0; slice < slices; ++slice)
    {
        const ImageReference from(width, height, int(ComputeRowBytes(width, srcFormat)), source,
                                  const_cast<uint8_t*>(in));
        ImageReference to(width, height, dstRowBytes, destination, out);
        if (from.GetImageData() == nullptr || to.GetImageData() == nullptr)
            return false;
        to.BlitImage(from, 0);
        in += sourceSlice;
        // With rows padded to 16 bytes, a 3 x 2 RGBA8 slice advances by 32 bytes, not by the
        // packed 24.
        out += destinationSlice;
    }
    return true;
}

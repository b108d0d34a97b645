#include "Runtime/Graphics/Format/ConvertImageData.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Logging/LogAssert.h"

bool ConvertImageData(GraphicsFormat srcFormat, const void* srcData, GraphicsFormat dstFormat, void* dstData,
                      int dstRowBytes, int width, int height, int slices)
{
    const TextureFormat source = GetTextureFormat(srcFormat);
    const TextureFormat destination = GetTextureFormat(dstFormat);
    if (IsCompressedFormat(srcFormat))
    {
        // The decoder writes packed rows; padded destination rows get them one by one.
        const uint64_t packedRow = uint64_t(GetBytesPerPixelForTextureFormat(destination)) * uint64_t(width > 0 ? width : 0);
        if (dstRowBytes <= 0 || uint64_t(dstRowBytes) == packedRow || height <= 0)
            return DecompressNativeTextureFormat(source, destination, width, height, srcData, width, height, dstData);
        FAIL_IF_V(uint64_t(dstRowBytes) < packedRow, false,
                  "Cannot convert into rows of %d bytes: a row of %d pixels needs %llu.", dstRowBytes, width,
                  static_cast<unsigned long long>(packedRow));
        uint8_t* packed = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, size_t(packedRow * uint64_t(height)), 16));
        const bool decoded =
            DecompressNativeTextureFormat(source, destination, width, height, srcData, width, height, packed);
        if (decoded && dstData != nullptr)
            for (int row = 0; row < height; ++row)
                std::memcpy(static_cast<uint8_t*>(dstData) + size_t(row) * size_t(dstRowBytes),
                            packed + size_t(row) * size_t(packedRow), size_t(packedRow));
        TEVRA_FREE(kMemTempAlloc, packed);
        return decoded && dstData != nullptr;
    }

    const uint8_t* in = static_cast<const uint8_t*>(srcData);
    uint8_t* out = static_cast<uint8_t*>(dstData);
    const uint64_t sourceSlice = ComputeImageSize(width, height, srcFormat);
    // Slices of padded rows are as long as their rows make them; a packed slice's size alone
    // would start the next slice inside this one's last rows.
    const uint64_t destinationSlice =
        std::max<uint64_t>(ComputeImageSize(width, height, dstFormat),
                           dstRowBytes > 0 ? uint64_t(dstRowBytes) * uint64_t(height > 0 ? height : 0) : 0);
    for (int slice = 0; slice < slices; ++slice)
    {
        const ImageReference from(width, height, int(ComputeRowBytes(width, srcFormat)), source,
                                  const_cast<uint8_t*>(in));
        ImageReference to(width, height, dstRowBytes, destination, out);
        if (from.GetImageData() == nullptr || to.GetImageData() == nullptr)
            return false;
        to.BlitImage(from, 0);
        in += sourceSlice;
        out += destinationSlice;
    }
    return true;
}

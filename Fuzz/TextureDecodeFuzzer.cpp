// Compressed texture blocks from arbitrary input through the software decoder. The first
// bytes pick the source format (every decoded family and a few that are refused), the target
// format and the image and destination sizes (1 to 64 pixels a side, so a run stays fast); the
// rest are the block bytes, zero-padded to the image's size. The source and destination
// buffers have exactly the sizes the decoder is told, so a read past the blocks or a write past
// the destination is caught; an unhandled format must write nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    return 0;
}

namespace
{
const TextureFormat kSources[] = {
    kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2,  kTexFormatPVRTC_RGB4,     kTexFormatPVRTC_RGBA4,
    kTexFormatETC_RGB4,   kTexFormatETC2_RGB,     kTexFormatETC2_RGBA1,     kTexFormatETC2_RGBA8,
    kTexFormatEAC_R,      kTexFormatEAC_RG,       kTexFormatASTC_4x4,       kTexFormatASTC_5x5,
    kTexFormatASTC_6x6,   kTexFormatASTC_8x8,     kTexFormatASTC_10x10,     kTexFormatASTC_12x12,
    kTexFormatASTC_HDR_4x4, kTexFormatASTC_HDR_5x5, kTexFormatASTC_HDR_6x6, kTexFormatASTC_HDR_8x8,
    kTexFormatASTC_HDR_10x10, kTexFormatASTC_HDR_12x12, kTexFormatDXT1,     kTexFormatEAC_R_SIGNED,
    kTexFormatETC_RGB4Crunched};
const TextureFormat kTargets[] = {
    kTexFormatRGBA32,   kTexFormatRGB565,    kTexFormatRGBA4444,  kTexFormatR8,        kTexFormatRG16,
    kTexFormatRGBAFloat, kTexFormatRGB9e5Float, kTexFormatRGBAHalf, kTexFormatAlpha8,  kTexFormatARGB4444,
    kTexFormatRGB24,    kTexFormatBGR24,     kTexFormatARGB32,    kTexFormatBGRA32,    kTexFormatABGR32,
    kTexFormatR16,      kTexFormatLuminance8, kTexFormatARGB1555, kTexFormatARGBFloat, kTexFormatRFloat,
    kTexFormatRGFloat,  kTexFormatRGBFloat,  kTexFormatRHalf,     kTexFormatRGHalf,    kTexFormatYUY2};
const size_t kHeaderBytes = 6;
const uint8_t kUntouched = 0xCD;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes)
        return 0;
    const TextureFormat source = kSources[data[0] % (sizeof(kSources) / sizeof(kSources[0]))];
    const TextureFormat target = kTargets[data[1] % (sizeof(kTargets) / sizeof(kTargets[0]))];
    const int width = data[2] % 64 + 1;
    const int height = data[3] % 64 + 1;
    const int destinationWidth = data[4] % 64 + 1;
    const int destinationHeight = data[5] % 64 + 1;

    // The buffers are exactly as large as the decoder is told, on the heap, so that ASan sees any
    // access beyond them.
    const size_t blockBytes = static_cast<size_t>(ComputeTextureImageSize(width, height, source));
    uint8_t* blockCopy = static_cast<uint8_t*>(std::calloc(blockBytes, 1));
    std::memcpy(blockCopy, data + kHeaderBytes, std::min(size - kHeaderBytes, blockBytes));
    const size_t destinationBytes = static_cast<size_t>(destinationWidth) * destinationHeight *
                                    GetBytesPerPixelForTextureFormat(target);
    uint8_t* destination = static_cast<uint8_t*>(std::malloc(std::max<size_t>(destinationBytes, 1)));
    std::memset(destination, kUntouched, destinationBytes);
    const bool handled = DecompressNativeTextureFormat(source, target, width, height, blockCopy, destinationWidth,
                                                       destinationHeight, destination);
    if (!handled)
        for (size_t i = 0; i < destinationBytes; ++i)
            if (destination[i] != kUntouched)
                std::abort();
    std::free(destination);
    std::free(blockCopy);
    return 0;
}

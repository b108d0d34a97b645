// Arbitrary bytes as a JPEG file: the first byte picks how it is decoded (bits 0-2 the layout:
// RGB24, BGR24, RGBA32, ARGB32, BGRA32, or the refused ARGB4444; bit 3 the flip; bit 4 rows three
// bytes wider than the pixels), the rest is the file. The decoder writes into an allocation of
// exactly its rows, then the same bytes go through the whole load with its error picture. Nothing
// may crash, leak, hang, or write outside the rows; a failed decoder has size 0 x 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/ImageCodecs/ImageDecoding.h"
#include "Runtime/Graphics/ImageCodecs/JpegDecoder.h"
#include "Runtime/Testing/ImageEncoding.h"

namespace
{
// Pictures larger than this are read for their header only.
constexpr uint64_t kMaxPixels = 1u << 20;

void WriteSeed(const std::string& folder, const std::string& name, uint8_t mode, uint32_t width, uint32_t height,
               int components, bool progressive)
{
    const std::vector<uint8_t> rows = MakeTestPattern(width, height, components);
    std::vector<uint8_t> seed = EncodeJpeg(rows.data(), width, height, components, 75, progressive);
    if (seed.empty())
        return;
    seed.insert(seed.begin(), mode);
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeed(folder, "rgb", 0x08, 9, 7, 3, false);
        WriteSeed(folder, "grey", 0x02, 16, 3, 1, false);
        WriteSeed(folder, "progressive", 0x1B, 20, 12, 3, true);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    static const TextureFormat kFormats[] = {kTexFormatRGB24,  kTexFormatBGR24, kTexFormatRGBA32,   kTexFormatARGB32,
                                             kTexFormatBGRA32, kTexFormatRGB24, kTexFormatARGB4444, kTexFormatRGBA32};
    const TextureFormat format = kFormats[mode & 7];

    JpegDecoder decoder;
    decoder.SetMemorySource(file, fileSize);
    if (decoder.HasFailed() && (decoder.GetWidth() != 0 || decoder.GetHeight() != 0))
        std::abort();
    const uint64_t pixels = uint64_t(decoder.GetWidth()) * decoder.GetHeight();
    if (decoder.HasFailed() || pixels > kMaxPixels)
        return 0;
    const uint32_t bpp = GetBytesPerPixelForTextureFormat(format);
    const size_t rowBytes = size_t(decoder.GetWidth()) * bpp + ((mode & 16) ? 3 : 0);
    const size_t bytes = rowBytes * decoder.GetHeight();
    uint8_t* rows = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    decoder.Decode(rows, rowBytes, (mode & 8) != 0, format);
    std::free(rows);
    if (decoder.HasFailed() && (decoder.GetWidth() != 0 || decoder.GetHeight() != 0))
        std::abort();

    DecodedImage image;
    const ImageDecodeResult result = DecodeImage(file, fileSize, image);
    if (result == kImageDecodeRefused || image.format != kTexFormatRGB24 ||
        image.pixels.size() != size_t(image.width) * image.height * 3)
        std::abort();
    return 0;
}

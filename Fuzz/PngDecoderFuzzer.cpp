// Arbitrary bytes as a PNG file: the first byte picks how it is decoded (bits 0-1 the layout:
// RGBA32, ARGB32, BGRA32 or the refused RGB24; bit 2 the flip; bit 3 rows three bytes wider than
// the pixels), the rest is the file. The decoder writes into an allocation of exactly its rows,
// then the same bytes go through the whole load with its error picture. Nothing may crash, leak,
// hang, or write outside the rows; a failed decoder has size 0 x 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Graphics/ImageCodecs/ImageDecoding.h"
#include "Runtime/Graphics/ImageCodecs/PngDecoder.h"
#include "Runtime/Testing/ImageEncoding.h"

namespace
{
// Pictures larger than this are read for their header only.
constexpr uint64_t kMaxPixels = 1u << 20;

void WriteSeed(const std::string& folder, const std::string& name, uint8_t mode, const PngImageDescription& png)
{
    std::vector<uint8_t> seed = EncodePng(png);
    if (seed.empty())
        return;
    seed.insert(seed.begin(), mode);
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
}

void WriteSeeds(const std::string& folder)
{
    PngImageDescription rgb;
    rgb.width = 7;
    rgb.height = 5;
    rgb.rows = MakeTestPattern(7, 5, 3);
    WriteSeed(folder, "rgb", 0x05, rgb);
    PngImageDescription rgba = rgb;
    rgba.colorType = kPngColorRGBA;
    rgba.rows = MakeTestPattern(7, 5, 4);
    rgba.interlaced = true;
    WriteSeed(folder, "rgba-interlaced", 0x0A, rgba);
    PngImageDescription palette;
    palette.width = 6;
    palette.height = 3;
    palette.colorType = kPngColorPalette;
    palette.bitDepth = 2;
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    palette.paletteAlpha = {0, 128};
    palette.rows = {0x1B, 0x60, 0xE4, 0x10, 0x39, 0xC0};
    palette.gamma = 1.0 / 2.2;
    WriteSeed(folder, "palette-trns-gamma", 0x00, palette);
    PngImageDescription grey;
    grey.width = 4;
    grey.height = 2;
    grey.colorType = kPngColorGreyAlpha;
    grey.bitDepth = 16;
    grey.rows = std::vector<uint8_t>(4 * 2 * 4, 0x5A);
    WriteSeed(folder, "grey-alpha-16", 0x01, grey);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    static const TextureFormat kFormats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32, kTexFormatRGB24};
    const TextureFormat format = kFormats[mode & 3];

    PngDecoder decoder;
    decoder.SetMemorySource(file, fileSize);
    if (decoder.HasFailed() && (decoder.GetWidth() != 0 || decoder.GetHeight() != 0))
        std::abort();
    const uint64_t pixels = uint64_t(decoder.GetWidth()) * decoder.GetHeight();
    if (decoder.HasFailed() || pixels > kMaxPixels)
        return 0;
    const size_t rowBytes = size_t(decoder.GetWidth()) * 4 + ((mode & 8) ? 3 : 0);
    const size_t bytes = rowBytes * decoder.GetHeight();
    uint8_t* rows = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    decoder.Decode(rows, rowBytes, (mode & 4) != 0, format);
    std::free(rows);
    if (decoder.HasFailed() && (decoder.GetWidth() != 0 || decoder.GetHeight() != 0))
        std::abort();

    DecodedImage image;
    const ImageDecodeResult result = DecodeImage(file, fileSize, image);
    if (result == kImageDecodeRefused ||
        image.pixels.size() != size_t(image.width) * image.height * (image.format == kTexFormatRGB24 ? 3 : 4))
        std::abort();
    return 0;
}

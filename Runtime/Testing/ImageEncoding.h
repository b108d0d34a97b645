#pragma once
// Test support: small PNG and JPEG files written in memory by libpng's and libjpeg-turbo's own
// encoders, for the decoders' tests, fuzz seeds and benchmarks.
//
//   PngImageDescription png;
//   png.width = 2; png.height = 2; png.colorType = kPngColorRGB; png.bitDepth = 8;
//   png.rows = {255, 0, 0, 0, 255, 0, /* second row */ 0, 0, 255, 255, 255, 255};
//   const std::vector<uint8_t> file = EncodePng(png);
#include <cstdint>
#include <vector>

// The PNG colour types.
enum PngColorType : int
{
    kPngColorGrey = 0,
    kPngColorRGB = 2,
    kPngColorPalette = 3,
    kPngColorGreyAlpha = 4,
    kPngColorRGBA = 6,
};

struct PngImageDescription
{
    uint32_t width = 0;
    uint32_t height = 0;
    PngColorType colorType = kPngColorRGB;
    int bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0;                // written as a gAMA chunk when above 0
    std::vector<uint8_t> palette;      // RGB triples of a palette image
    std::vector<uint8_t> paletteAlpha; // its tRNS chunk, when not empty
    // The file's rows, top first, packed as the file holds them (16-bit samples big-endian).
    std::vector<uint8_t> rows;
};

// The file's bytes; empty when the library refuses the description.
std::vector<uint8_t> EncodePng(const PngImageDescription& description);

// A baseline (or progressive) JPEG of quality 1 to 100 from rows top first, of 1 (greyscale) or
// 3 (RGB) components; chroma is not subsampled. Empty when the library refuses.
std::vector<uint8_t> EncodeJpeg(const uint8_t* rows, uint32_t width, uint32_t height, int components, int quality,
                                bool progressive = false);

// The rows of the example pictures the tests use: each channel a function of x, y and the
// channel, so that a misplaced row, column or channel shows.
std::vector<uint8_t> MakeTestPattern(uint32_t width, uint32_t height, int channels);

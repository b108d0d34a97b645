#pragma once
// Reading and writing rectangles of pixels of one image (a mip level or slice with rows packed at
// width x bytes per pixel), as float or 32-bit colours. Block-compressed images are read through
// software decompression of just the blocks that cover the rectangle.
//
//   std::vector<ColorRGBA32> colors(4 * 4);
//   if (GetImagePixels32(level, 64, 64, kTexFormatETC2_RGBA8, 8, 8, 4, 4, colors.data())) ...
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

struct ColorRGBAf;
struct ColorRGBA32;

// Fill out[i x w + j] with pixel (x + j, y + i). False, with an error logged, for an empty or
// out-of-bounds rectangle, an uncompressed format without a reader, and a compressed format that
// cannot be decoded partially (or at all: DXT, BC, signed EAC and crunched data; PVRTC only as
// the whole image).
bool GetImagePixels(const void* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                    ColorRGBAf* out);
bool GetImagePixels32(const void* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                      ColorRGBA32* out);

// Writes colors[i x w + j] into pixel (x + j, y + i). False, with an error logged and nothing
// written, for a compressed format or one without a writer, an empty rectangle, fewer than w x h
// colours, or a rectangle outside the image.
bool SetImagePixels(void* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                    int64_t length, const ColorRGBAf* colors);

// The decoded blocks covering a rectangle of a compressed image.
struct DecompressedRegion
{
    uint8_t* pixels = nullptr; // TempAlloc memory, freed by the caller with kMemTempAlloc
    int blockSize = 0;         // the rectangle starts at (x mod blockSize, y mod blockSize)
    int width = 0;             // pixels per buffer row
    bool isFloat = false;      // RGBAFloat pixels, else RGBA32
};

// Decodes the block rows and columns that cover the rectangle (the whole image for PVRTC, or
// when the rectangle is the whole image). Pixels stay null when the decoder refuses the format.
DecompressedRegion DecompressImageRegion(const void* data, int width, int height, TextureFormat format, int x, int y,
                                         int w, int h);

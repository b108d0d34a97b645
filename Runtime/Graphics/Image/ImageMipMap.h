#pragma once
// Mip chains of CPU images: every level after the first is filtered down from the one before.
//
//   // pixels hold a packed 256 x 256 RGBA32 chain of 9 levels with level 0 filled in
//   CreateMipMap(pixels, 256, 256, 1, 9, kTexFormatRGBA32);
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Writes levels 1 to mipCount - 1 of the packed chain that starts with level 0 at data: each
// level holds depth slices of height rows of width pixels, and each step down halves width,
// height and depth (never below 1). Levels are bilinear reductions of the previous one; volume
// levels average two reduced slices per new slice. A width or height of 0 is warned about; a
// format that is not a valid image format leaves the chain untouched.
void CreateMipMap(uint8_t* data, int width, int height, int depth, int mipCount, TextureFormat format);

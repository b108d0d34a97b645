#pragma once
// A 2D texture made in memory from code: the pixel function writes every pixel, row by row from
// (0, 0), then the texture is uploaded (with a rebuilt mip chain when asked). The engine's
// built-in textures are made this way.
//
//   static void Checker(Texture2D*, uint8_t* pixel, uint32_t x, uint32_t y, uint32_t, uint32_t, void*)
//   {
//       const uint32_t word = ((x ^ y) & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
//       std::memcpy(pixel, &word, 4);
//   }
//   Texture2D* texture = BuildGeneratedTexture("Checker", 8, 8, kFormatRGBA8_UNorm, &Checker, false);
//
// Main thread only.
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class Texture2D;

// Called once for each pixel with the texture, the pixel's bytes, its column and row, the
// texture's width and height, and the caller's data.
typedef void (*GeneratedTexturePixelFunc)(Texture2D* texture, uint8_t* pixel, uint32_t x, uint32_t y, uint32_t width,
                                          uint32_t height, void* userData);

// A hidden texture (hide flags 125, no anisotropic filtering) named when a name is given. When
// its storage cannot be made (a size above 16384, a format it cannot hold) the refusal is
// logged and the texture comes back without pixels and without pixel calls.
Texture2D* BuildGeneratedTexture(const char* name, uint32_t width, uint32_t height, GraphicsFormat format,
                                 GeneratedTexturePixelFunc pixel, bool buildMips, void* userData = nullptr);

#pragma once
// PNG encoding of 8-bit RGBA pixels over libpng: what the player writes of its presented frames
// and what image tests write of their actual and difference pictures.
//
//   std::vector<uint8_t> file;
//   if (EncodePngRGBA32(pixels.data(), width, height, width * 4, file)) ...
//   WritePngFileRGBA32("out/frame-000060.png", pixels.data(), width, height, width * 4);
#include <cstddef>
#include <cstdint>
#include <vector>

// Rows top first, rowBytes apart (at least width * 4). False (logged) for a null source, a size
// of 0 or above 65535, short rows or a library failure; out is then empty.
bool EncodePngRGBA32(const uint8_t* rgba, uint32_t width, uint32_t height, size_t rowBytes, std::vector<uint8_t>& out);

// Encodes and writes the file whole: into a temporary file beside it, then renamed over the
// path, so a reader never sees half a picture. False (logged) when encoding or writing fails;
// no temporary file is left.
bool WritePngFileRGBA32(const char* path, const uint8_t* rgba, uint32_t width, uint32_t height, size_t rowBytes);

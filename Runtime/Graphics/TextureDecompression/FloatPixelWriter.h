#pragma once
// Writing float colours (r, g, b, a per pixel) into pixels of a legacy format: the per-pixel
// write of the ASTC decoder. This stands in for the blit library's float pixel writer until
// the decoder can call that one; its body is meant to be replaced by a call to it.
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Writes count pixels from rgba (four floats each) to destination, which holds count pixels
// of the format one after another. A format the writer does not know logs "Unsupported
// TextureFormat(%d) for SetPixel operations." for every pixel and writes nothing.
void WriteFloatPixels(TextureFormat format, const float* rgba, int count, uint8_t* destination);

// Whether the format keeps an alpha channel (the legacy formats with alpha).
bool FloatPixelFormatHasAlpha(TextureFormat format);

#pragma once
// Writes one float colour into one pixel of any blit pixel format: the per-texel write of
// decoders that produce floats and of float pixel setters.
//
//   WriteFloatPixel(kTexFormatRGB565, pixel, ColorRGBAf(1, 0.5f, 0, 1)); // 0xFC00
#include <cstddef>
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Math/Color.h"

// Channels clamp to [0, 1] (NaN gives 0) for integer formats; halves round to nearest. A
// format the writer does not know logs "Unsupported TextureFormat(%d) for SetPixel
// operations.", writes nothing and answers false.
bool WriteFloatPixel(TextureFormat format, void* destination, const ColorRGBAf& color);

// The same for count packed pixels from count colours (four floats r, g, b, a each, or
// ColorRGBAf records), dispatching on the format once per row.
bool WriteFloatPixels(TextureFormat format, void* destination, const float* rgba, size_t count);
bool WriteFloatPixels(TextureFormat format, void* destination, const ColorRGBAf* colors, size_t count);

#pragma once
// How the layer stores the texels of each pixel format: block size and bytes per block, so that
// textures get real memory and blits, clears and resolves can run on the CPU.
#include <cstdint>
#include "Platform/Metal/MTLPixelFormat.h"

struct MTLPixelFormatLayout
{
    uint32_t blockWidth = 1;
    uint32_t blockHeight = 1;
    uint32_t blockBytes = 0; // 0: the layer does not know the format
    // The smallest texture of the format, in texels (PVRTC pads to two blocks per side).
    uint32_t minWidth = 1;
    uint32_t minHeight = 1;
};

MTLPixelFormatLayout MTLGetPixelFormatLayout(MTLPixelFormat format);

// Bytes of one row of blocks / one image of the format at a size (0 for unknown formats).
uint64_t MTLPixelFormatRowBytes(MTLPixelFormat format, uint64_t width);
uint64_t MTLPixelFormatImageBytes(MTLPixelFormat format, uint64_t width, uint64_t height);

// Packs a clear colour (or depth and stencil) into one texel of the format; answers the bytes
// written (0 for formats the layer cannot clear: compressed and packed video formats).
uint32_t MTLPackClearValue(MTLPixelFormat format, const double color[4], double depth, uint32_t stencil,
                           uint8_t* out);
// True for formats holding depth and/or stencil.
bool MTLIsDepthStencilPixelFormat(MTLPixelFormat format);

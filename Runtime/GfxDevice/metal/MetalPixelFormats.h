#pragma once
// The Metal device's pixel-format tables: engine GraphicsFormat to MTLPixelFormat and back, and
// what texture creation, uploads, copies, readback and render targets need to know about a
// Metal pixel format. Pure functions; the OS version (major * 10000 + minor * 100 + patch)
// decides the formats that came with later systems.
//
//   GraphicsFormat actual;
//   const MTLPixelFormat pf = GetMetalPixelFormat(format, actual, osVersion); // RGB8 -> RGBA8, actual RGBA8
#include <cstdint>
#include "Platform/Metal/MTLPixelFormat.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// The first OS version that has the 10-bit BGR format.
constexpr int kMetalOSVersionBGR10A2 = 110000;

// The Metal format a texture of `format` is made with; Invalid when Metal has none. `actual` is
// the engine format the texture then holds: `format` itself, or the layout it is stored as (a
// 3-channel format padded to 4, a channel order Metal lacks).
MTLPixelFormat GetMetalPixelFormat(GraphicsFormat format, GraphicsFormat& actual, int osVersion);
MTLPixelFormat GetMetalPixelFormat(GraphicsFormat format, int osVersion);

// The engine format of a native texture's Metal format, one value per Metal format; None for a
// format the engine does not make.
GraphicsFormat GetGraphicsFormatFromMetal(MTLPixelFormat format, int osVersion);

// Bytes of one pixel (of one block for the compressed formats that have a size here); 0 for a
// format without one.
uint32_t GetMetalBytesPerPixel(MTLPixelFormat format);
// The smallest width and height a level of the format may have (its block size; 16 and 8 for
// the 2- and 4-bit PVRTC formats).
uint32_t GetMetalMinTextureSize(MTLPixelFormat format);
// The legacy texture format (TextureFormat) pixels of the format are read back as.
TextureFormat GetReadbackTextureFormat(MTLPixelFormat format);

bool IsMetalASTCFormat(MTLPixelFormat format);
bool IsMetalPVRTCFormat(MTLPixelFormat format);
// Formats into which a copy may be converted by drawing.
bool IsFinalBlitTargetFormat(MTLPixelFormat format);
// Colour formats a pipeline state enables blending for.
bool IsMetalBlendableFormat(MTLPixelFormat format);
bool HasMetalStencil(MTLPixelFormat format);

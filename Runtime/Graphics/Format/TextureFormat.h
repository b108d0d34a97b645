#pragma once
// The legacy TextureFormat as stored textures and CPU images use it: its GraphicsFormat pair,
// bytes per pixel, block sides and the size arithmetic of legacy images.
//
//   const uint64_t bytes = ComputeTextureImageSize(64, 64, kTexFormatDXT5); // 4096
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// The pair a legacy format maps to; None for values without one.
GraphicsFormat GetLinearGraphicsFormatOfTextureFormat(TextureFormat format);
GraphicsFormat GetSRGBGraphicsFormatOfTextureFormat(TextureFormat format);

// Bytes per pixel of an uncompressed legacy format (1000 to 1002 included); 0 for compressed
// formats and unknown values.
uint32_t GetBytesPerPixelForTextureFormat(TextureFormat format);
uint32_t GetUncompressedBytesPerPixel(TextureFormat format);
bool IsCompressedTextureFormat(TextureFormat format);
// The four formats whose stored data is a crunch stream.
bool IsCrunchedTextureFormat(TextureFormat format);
// 4 for the 4 x 4 block families, else 1.
uint32_t GetTextureFormatBlockDimension(TextureFormat format);
uint32_t GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
// Bytes of one image of a legacy format; 0 for a size not above 0 and for formats without one.
uint64_t ComputeTextureImageSize(int width, int height, TextureFormat format);
// floor(log2(max(width, height, depth))) + 1; 0 when none is above 0.
int CalculateMipMapCount(int width, int height, int depth);
uint64_t ComputeTextureMipChainSize(int width, int height, TextureFormat format, int levels);
// The full chain: levels from the larger side.
uint64_t ComputeTextureMipChainSize(int width, int height, TextureFormat format);
// A side raised to the block size and, when asked and the device lacks full non-power-of-two
// support, to a power of two.
int AlignTextureSize(int size, bool powerOfTwo, TextureFormat format);
// Mip chains may have non-power-of-two sides only on a device with full support.
bool IsNPOTAllowed(bool mipsWanted);

// Fixed sets of legacy formats. Values outside the sets (those of 72 and up included) answer
// false, or come back unchanged.
// Formats a texture may hold: 1 to 34, 41 to 53, 62 to 71 and the CPU image formats 1000 and 1002.
bool IsValidTextureFormat(TextureFormat format);
// The smallest side of a texture of the format: 16 and 8 for the 2- and 4-bit PVRTC formats, 4
// for the 4 x 4 block families (crunched ones included, ASTC not), else 1.
uint32_t GetTextureFormatMinimumSize(TextureFormat format);
// The high-dynamic-range formats: the half and float ones, RGB9e5Float, BC6H and the HDR ASTC ones.
bool IsHDRTextureFormat(TextureFormat format);
bool IsHalfTextureFormat(TextureFormat format);
bool IsFloatTextureFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
// The block format a crunched format decodes to.
TextureFormat GetUncrunchedTextureFormat(TextureFormat format);
// The deprecated alpha ASTC values (54 to 59) read as ASTC_4x4 to ASTC_12x12.
TextureFormat UpgradeDeprecatedTextureFormat(TextureFormat format);

#pragma once
// The ETC, ETC2 and EAC decoders behind DecompressNativeTextureFormat, and their single-block
// forms (a block's texels row by row, four bytes r, g, b, a each).
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Decodes an ETC_RGB4, ETC2_RGB, ETC2_RGBA1, ETC2_RGBA8, EAC_R or EAC_RG image; false for any
// other source format. Sizes are checked by the caller.
bool DecompressETCFamily(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                         const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination);

// An ETC2 colour block (a big-endian 64-bit word); with punchThrough the block is read as
// ETC2_RGBA1 colour, whose transparent texels come out as (0, 0, 0, 0).
void DecodeETC2ColorBlock(uint64_t word, bool punchThrough, uint8_t texels[16][4]);
// An 8-bit EAC block: one value per texel, row by row.
void DecodeEACBlock(uint64_t word, uint8_t values[16]);

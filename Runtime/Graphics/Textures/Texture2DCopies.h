#pragma once
// The two copies a 2D texture's pixels need on a device that cannot sample their own size: a
// copy scaled to the aligned size (for the texture's ID) and the pixels padded into the aligned
// size (for its second ID, or alone for textures that keep their padding). Direct uploads make
// them from the texture's pixels, streamed uploads from the bytes read from the resource file.
//
//   SharedTextureData* scaled = MakeScaledTextureCopy(pixels, 128, 64, 8, instanceID);
//   SharedTextureData* padded = MakePaddedTextureCopy(pixels, 128, 64, 8);
//
// Any thread; each answer is a new block of one reference (null when memory ran out).
#include <cstdint>

class SharedTextureData;

// The usage mode of a 2D texture that keeps its pixels padded into the aligned size (sampling
// only the used corner) instead of taking a scaled copy and a second ID.
inline constexpr int kUsageModeKeepsPadding = 6;

// Every image and level of the source scaled with bilinear filtering into a new block of the
// given size (uncompressed: the source's format, compressed: RGBA32); a format the CPU cannot
// scale is logged once under the instance ID and left black.
SharedTextureData* MakeScaledTextureCopy(SharedTextureData& source, int width, int height, int mips,
                                         int32_t instanceID);
// Every image and level of the source unscaled in the top-left corner of a new block of the
// given size and the source's format: uncompressed levels repeat their last column and row into
// the rest, compressed ones are copied block row by block row with zero blocks around them.
SharedTextureData* MakePaddedTextureCopy(SharedTextureData& source, int width, int height, int mips);

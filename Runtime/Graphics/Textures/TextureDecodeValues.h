#pragma once
// The four numbers a shader needs to decode a texture whose pixels carry an encoded range
// (double-range and multiplier-exponent lightmaps and reflection probes, normal maps), from the
// texture's usage mode and colour-space flag (its stored colour space in linear colour space,
// else 0).
//
//   const Vector4f decode = GetTextureHDRDecodeValues(texture.GetLightmapFormat(), flag);
#include "Runtime/Math/Vector4.h"

// The vector for the texture alone.
Vector4f GetTextureHDRDecodeValues(int usageMode, int colorSpaceFlag);
// The vector for the texture scaled by an intensity (in the active colour space's terms).
Vector4f GetTextureDecodeValues(int usageMode, int colorSpaceFlag, int activeColorSpace, float intensity);

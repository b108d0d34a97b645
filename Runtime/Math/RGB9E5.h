#pragma once
// The 32-bit shared-exponent colour: three 9-bit mantissas (red in bits 0-8, green 9-17, blue
// 18-26) over one 5-bit exponent (bits 27-31, biased by 16), the layout of
// EXT_texture_shared_exponent. It holds non-negative values up to 65408.
//
//   uint32_t packed;
//   FloatToRGB9E5(0.5f, 1.0f, 2.0f, packed);
//   float rgba[4];
//   RGB9E5ToFloat4(packed, rgba);   // 0.5, 1, 2, 1
#include <cstdint>

// Packs the three channels, each clamped to [0, 65408] (values not above 0, and NaN, become 0)
// and rounded to the nearest step of the shared scale.
void FloatToRGB9E5(float r, float g, float b, uint32_t& packed);

// Unpacks a word into red, green, blue and an alpha of 1.
void RGB9E5ToFloat4(uint32_t packed, float rgba[4]);

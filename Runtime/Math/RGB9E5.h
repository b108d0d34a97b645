#pragma once
// The shared-exponent pixel of three 9-bit mantissas and a 5-bit exponent (bias 15): red in
// bits 0-8, green 9-17, blue 18-26, exponent 27-31. Channels clamp to [0, 65408].
#include <cstdint>

void FloatToRGB9E5(float r, float g, float b, uint32_t& out);
// Alpha comes out as 1.
void RGB9E5ToFloat4(uint32_t word, float out[4]);

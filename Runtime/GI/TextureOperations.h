#pragma once
// Filling the holes of albedo and emission images rendered in a GI system's chart layout, then
// box-downsampling them to the size the kit expects. A texel with alpha 0 is a hole: each
// dilation pass gives every hole the alpha-weighted average of its non-empty neighbours (only
// those of its own chart, with a chart mask). Two members: 8-bit RGBA texels and half-float RGBA
// texels.
//
// Images narrower or lower than 2 texels, and images whose chart mask has another size, are not
// dilated (only downsampled). The destination holds (width >> D) x (height >> D) texels; an odd
// row or column left without a partner by a downsample step is dropped.
#include <cstdint>

struct ChartMask;

void DilateAndDownsample8(const uint8_t* texels, int32_t width, int32_t height, int32_t downsampleCount,
                          int32_t dilationCount, uint8_t* destination, const ChartMask* chartMask);
void DilateAndDownsampleHalf(const uint16_t* texels, int32_t width, int32_t height, int32_t downsampleCount,
                             int32_t dilationCount, uint16_t* destination, const ChartMask* chartMask);

#pragma once
// The largest rectangle of the source's aspect that fits the target, centred (integer pixels):
// how a surface is blitted into a screen of another shape. A source without area gives an
// all-zero rectangle.
#include <cstdint>

struct FittedRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

FittedRect FitRectPreservingAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                                   int32_t targetHeight);

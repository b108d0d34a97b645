/*
 * Compares the two aspect ratios by cross-multiplying, gives the limiting side the target's full
 * size and derives the other side from it, rounded down.
 */
#include "Runtime/GfxDevice/FitRectPreservingAspect.h"

FittedRect FitRectPreservingAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight)
{
    FittedRect rect;
    if (sourceWidth == 0 || sourceHeight == 0)
        return rect;
    // Products in 64 bits: screen sizes multiplied together overflow 32.
    const int64_t w = sourceWidth, h = sourceHeight, W = targetWidth, H = targetHeight;
    // A 1920x1080 source in a 1000x1000 target takes the else branch: width 1000, height 562
    // (562.5 cut), y 219.
    if (w * H < h * W)
    {
        rect.height = targetHeight;
        rect.width = static_cast<int32_t>(w * H / h);
    }
    else
    {
        rect.width = targetWidth;
        rect.height = static_cast<int32_t>(h * W / w);
    }
    rect.x = (targetWidth - rect.width) / 2;
    rect.y = (targetHeight - rect.height) / 2;
    return rect;
}

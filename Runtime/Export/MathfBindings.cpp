/*
 * Converts one gamma-encoded channel by the sRGB curve up to 1 and a plain 2.2 power above.
 */
#include <cmath>
#include "Runtime/Export/MathBindings.h"

float Mathf_GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

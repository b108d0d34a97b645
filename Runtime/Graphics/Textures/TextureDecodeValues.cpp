/*
 * Turns a usage mode and a colour-space flag into four decode constants by testing groups of modes
 * in order, with a neutral (1, 1, 0, 0) for modes that no test matches. Both functions share the
 * groups and the linear constants; the second also folds an intensity into the first component.
 */
#include "Runtime/Graphics/Textures/TextureDecodeValues.h"
#include <cmath>
#include "Runtime/Math/ColorUtility.h"

namespace
{
// L(5) and L(2): the double-range and multiplier ranges in linear terms.
constexpr float kLinearFive = 34.493244f;
constexpr float kLinearTwo = 4.594794f;

bool IsMultiplierExponentMode(int usageMode)
{
    return usageMode == 2 || usageMode == 5 || usageMode == 9;
}

bool IsDoubleRangeMode(int usageMode)
{
    return usageMode == 1 || usageMode == 7;
}
} // namespace

Vector4f GetTextureHDRDecodeValues(int usageMode, int colorSpaceFlag)
{
    const bool linear = colorSpaceFlag != 0;
    // The linear multiplier is 5 raised to 2.2, about 34.49, and the second component carries 2.2
    // instead of 1.
    if (IsMultiplierExponentMode(usageMode))
        return linear ? Vector4f(kLinearFive, 2.2f, 0.0f, 1.0f) : Vector4f(5.0f, 1.0f, 0.0f, 1.0f);
    if (IsDoubleRangeMode(usageMode))
        return linear ? Vector4f(kLinearTwo, 1.0f, 0.0f, 0.0f) : Vector4f(2.0f, 1.0f, 0.0f, 0.0f);
    if (usageMode == 4)
        return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

Vector4f GetTextureDecodeValues(int usageMode, int colorSpaceFlag, int activeColorSpace, float intensity)
{
    const bool linear = colorSpaceFlag != 0;
    const float scaled = activeColorSpace == 1 ? GammaToLinearSpace(intensity) : intensity;
    if (usageMode == 0)
        return Vector4f(scaled, 1.0f, 0.0f, 0.0f);
    // The doubling comes before the conversion because the curve is not linear: intensity 1.5
    // converts 3.0.
    if (IsDoubleRangeMode(usageMode))
        return Vector4f(linear ? GammaToLinearSpace(2.0f * intensity) : 2.0f * intensity, 1.0f, 0.0f, 0.0f);
    if (IsMultiplierExponentMode(usageMode))
        return linear ? Vector4f(GammaToLinearSpace(intensity) * kLinearFive, 2.2f, 0.0f, 1.0f)
                      : Vector4f(scaled * 5.0f, 1.0f, 0.0f, 1.0f);
    // The intensity is ignored for this mode.
    if (usageMode == 4)
        return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

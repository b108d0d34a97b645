/*
 * Forwards the script's gamma-to-linear conversion to the engine's colour routine.
 */
#include "Runtime/Export/Math/MathBindings.h"
#include "Runtime/Math/ColorUtility.h"

float Mathf_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

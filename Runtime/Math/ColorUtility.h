#pragma once
// Colour helpers of the lighting and texture code.
#include "Runtime/Math/Color.h"

// RGB colour of a black body at the given temperature in kelvin (clamped to 1000..40000),
// brightest channel 1, alpha 1.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);

// The active colour space of the project's player settings, or -1 when there are none.
// The player settings register where the value comes from while they exist.
int GetActiveColorSpace();
typedef int (*ActiveColorSpaceQuery)();
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);

#pragma once
// Colour helpers of the lighting and texture code.
#include "Runtime/Math/Color.h"

// One colour channel from gamma (sRGB) to linear space and back; values above 1 follow the plain
// 2.2 power so that HDR values keep their order.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// RGB colour of a black body at the given temperature in kelvin (clamped to 1000..40000),
// brightest channel 1, alpha 1.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);

// The active colour space of the project's player settings (0 gamma, 1 linear), or -1 when
// they are not loaded. The player settings' code installs the query at start-up; without it
// the answer is -1.
int GetActiveColorSpace();
typedef int (*ActiveColorSpaceQuery)();
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);
// The installed query (null when none), so that a caller can put it back after its own.
ActiveColorSpaceQuery GetActiveColorSpaceQuery();

#pragma once
// The script-facing forms of MinMaxCurve and MinMaxGradient, laid out as the script structs
// ParticleSystem.MinMaxCurve and ParticleSystem.MinMaxGradient hold them. Curves and gradients
// travel as new script objects (TevraEngine.AnimationCurve, TevraEngine.Gradient) that own
// copies of the native ones; a reference a mode does not use stays null.
#include <cstdint>
#include "Runtime/Math/Color.h"

namespace osk
{
struct Object;
}

struct ScriptMinMaxCurve
{
    int32_t mode;
    float curveMultiplier;
    osk::Object* curveMin;
    osk::Object* curveMax;
    float constantMin;
    float constantMax;
};
static_assert(sizeof(ScriptMinMaxCurve) == 32, "the script curve record's layout");

struct ScriptMinMaxGradient
{
    int32_t mode;
    osk::Object* gradientMin;
    osk::Object* gradientMax;
    ColorRGBAf colorMin;
    ColorRGBAf colorMax;
};
static_assert(sizeof(ScriptMinMaxGradient) == 56, "the script gradient record's layout");

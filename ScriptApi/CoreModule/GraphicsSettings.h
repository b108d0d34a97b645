#pragma once
// TevraEngine.Rendering.GraphicsSettings, as far as light conversion reads it.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine::Rendering
{
struct GraphicsSettings : osk::Object
{
    OSK_CLASS(osk::Object);
    // Whether light intensities multiply the linear colour (else the gamma colour).
    static bool get_lightsUseLinearIntensity();
};
} // namespace TevraEngine::Rendering

#pragma once
// TevraEngine.Time: the engine's clocks and time scale, each member forwarding to one internal
// call.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Time : osk::Object
{
    OSK_CLASS(osk::Object);
    // Game time of the frame (or of the fixed step running) in seconds.
    static float get_time();
    static float get_deltaTime();
    // Negative and non-finite scales are refused natively, with an error logged.
    static void set_timeScale(float value);
    // Real time since the time manager started, whatever the scale.
    static float get_realtimeSinceStartup();
};
} // namespace TevraEngine

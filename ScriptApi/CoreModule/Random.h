#pragma once
// TevraEngine.Random: draws from the engine's one global generator, which the native side owns
// and advances on every draw. InitState seeds it, so that one seed replays one run of draws.
#include <cstdint>
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Random : osk::Object
{
    OSK_CLASS(osk::Object);
    // u * min + (1 - u) * max for a unit float u from 0 to 1, both ends included.
    static float Range(float min, float max);
    // From min up to but excluding max; min for equal bounds; above max and at most min when
    // the bounds are swapped.
    static int32_t RangeInt(int32_t min, int32_t max);
    static float get_value();
    static Vector3 get_insideUnitSphere();
    static Vector2 get_insideUnitCircle();
    static void InitState(int32_t seed);
};
} // namespace TevraEngine

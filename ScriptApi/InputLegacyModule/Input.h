#pragma once
// TevraEngine.Input: the legacy input of scripts, read from this frame's input state: virtual
// axes by name, mouse buttons 0..6 (held, went down, went up this frame), the mouse position and
// the touches the platform published. Each member forwards to the input module's internal calls;
// a button outside 0..6 or a touch index outside the published ones raises an argument exception.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/InputLegacyModule/Touch.h"

namespace TevraEngine
{
struct Input : osk::Object
{
    OSK_CLASS(osk::Object);

    // The value of the strongest axis of that name this frame; 0 for a name no axis bears.
    static float GetAxis(osk::String* axisName);
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    // Pixels from the bottom left of the screen; z is always 0.
    static Vector3 get_mousePosition();
    static int32_t get_touchCount();
    static Touch GetTouch(int32_t index);
    // A new array of this frame's touches in published order; empty, without a touch read, when
    // there are none.
    static osk::Array* GetAllTouches();
};
} // namespace TevraEngine

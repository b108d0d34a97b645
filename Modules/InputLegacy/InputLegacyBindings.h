#pragma once
// The native side of the script-side input class's internal calls ("TevraEngine.Input::...").
// They read the input manager; a missing input manager reads as no input. Each body has the exact
// type the script side declares: script strings as they come, values by untyped address.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

// Registers every call below under its script name.
void RegisterInputLegacyBindings();

float Input_CUSTOM_GetAxis(osk::String* axisName);
// Buttons 0..6; any other raises an argument exception "Invalid mouse button index.".
bool Input_CUSTOM_GetMouseButton(int32_t button);
bool Input_CUSTOM_GetMouseButtonDown(int32_t button);
bool Input_CUSTOM_GetMouseButtonUp(int32_t button);
// Writes a Vector3.
void Input_CUSTOM_get_mousePosition_Injected(void* position);
int32_t Input_CUSTOM_get_touchCount();
// Copies the touch record; an index outside 0..count-1 raises "Index out of bounds.".
// Writes a 68-byte Touch record.
void Input_CUSTOM_GetTouch_Injected(int32_t index, void* touch);

#pragma once
// The native side of the script-side input class's internal calls ("TevraEngine.Input::...").
// They read the input manager; a missing input manager reads as no input. Each body has the exact
// type the script side declares: script strings as they come, values by untyped address.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

// Registers every call below under its script name (the input class's and the camera ray tests
// of the mouse-event dispatch, "TevraEngine.CameraRaycastHelper::...").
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

// The game object of the nearest collider the camera's ray hits within the distance, or null.
// The ray (origin, direction) is read by address and its direction normalised (null for one of
// length 1e-5 or less); the cast uses the camera's culling mask and event mask without layer 2,
// never the mask argument, in the physics scene of the camera's game object, with triggers as
// the physics settings say. Null for a distance below the float epsilon and while no physics
// module runs.
osk::Object* CameraRaycastHelper_CUSTOM_RaycastTry_Injected(osk::Object* camera, const void* ray, float distance,
                                                            int32_t layerMask);
// The same against 2D physics, which this build has no ray cast for: always null (after the
// camera check).
osk::Object* CameraRaycastHelper_CUSTOM_RaycastTry2D_Injected(osk::Object* camera, const void* ray, float distance,
                                                              int32_t layerMask);

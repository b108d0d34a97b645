#pragma once
// Internal-call bodies of TevraEngine.Camera: the projection and culling properties, the
// conversions between screen and world space, and the main camera. Values travel by address as
// the script side passes them (a Vector2, Vector3, Rect or Ray in script memory).
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct Array;
} // namespace osk

float Camera_get_nearClipPlane(osk::Object* self);
void Camera_set_nearClipPlane(osk::Object* self, float value);
float Camera_get_farClipPlane(osk::Object* self);
void Camera_set_farClipPlane(osk::Object* self, float value);
float Camera_get_fieldOfView(osk::Object* self);
float Camera_get_orthographicSize(osk::Object* self);
void Camera_set_orthographicSize(osk::Object* self, float value);
void Camera_set_orthographic(osk::Object* self, ScriptingBool value);
float Camera_get_aspect(osk::Object* self);
int32_t Camera_get_cullingMask(osk::Object* self);
void Camera_set_cullingMask(osk::Object* self, int32_t value);
int32_t Camera_get_eventMask(osk::Object* self);
int32_t Camera_get_clearFlags(osk::Object* self);
void Camera_set_clearFlags(osk::Object* self, int32_t value);
void Camera_get_pixelRect_Injected(osk::Object* self, void* rect);
int32_t Camera_get_targetDisplay(osk::Object* self);
void Camera_WorldToScreenPoint_Injected(osk::Object* self, const void* position, int32_t eye, void* result);
void Camera_ScreenToWorldPoint_Injected(osk::Object* self, const void* position, int32_t eye, void* result);
void Camera_ScreenPointToRay_Injected(osk::Object* self, const void* position, int32_t eye, void* ray);
osk::Object* Camera_get_main();
// The render texture the camera draws into, or null when it draws to the screen.
osk::Object* Camera_get_targetTexture(osk::Object* self);
// The render manager's cameras (on-screen, then off-screen, in render order), counted and
// written into a script Camera[] from index 0; the number written.
int32_t Camera_GetAllCamerasCount();
int32_t Camera_GetAllCamerasImpl(osk::Array* cameras);

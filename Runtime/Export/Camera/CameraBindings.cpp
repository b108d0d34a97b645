/*
 * Gives scripts access to a camera's projection, masks, clear flags and coordinate conversions,
 * and to the list of cameras. Calls on one camera resolve the script object through Self, which
 * raises when there is no native camera, so no caller checks for null. Values larger than a scalar
 * are read from and written to script memory by address, and camera results return as script
 * wrappers.
 */
#include "Runtime/Export/Camera/CameraBindings.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Marshalling/ObjectArrayOutMarshaller.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingValueArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"

namespace
{
// The reference belongs to the engine and is meant for use within the one call.
Camera& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<Camera>(self).GetNativeObjectOrThrow();
}

} // namespace

float Camera_get_nearClipPlane(osk::Object* self)
{
    return Self(self).GetNear();
}

void Camera_set_nearClipPlane(osk::Object* self, float value)
{
    Self(self).SetNear(value);
}

float Camera_get_farClipPlane(osk::Object* self)
{
    return Self(self).GetFar();
}

void Camera_set_farClipPlane(osk::Object* self, float value)
{
    Self(self).SetFar(value);
}

float Camera_get_fieldOfView(osk::Object* self)
{
    return Self(self).GetFov();
}

float Camera_get_orthographicSize(osk::Object* self)
{
    return Self(self).GetOrthographicSize();
}

void Camera_set_orthographicSize(osk::Object* self, float value)
{
    Self(self).SetOrthographicSize(value);
}

void Camera_set_orthographic(osk::Object* self, ScriptingBool value)
{
    Self(self).SetOrthographic(value != 0);
}

float Camera_get_aspect(osk::Object* self)
{
    return Self(self).GetAspect();
}

// The 32 bits are kept and only the sign reading changes: a mask with every bit set, 0xFFFFFFFF,
// reaches the script as -1.
int32_t Camera_get_cullingMask(osk::Object* self)
{
    return static_cast<int32_t>(Self(self).GetCullingMask());
}

// The reverse of the getter's cast, so a script value of -1 sets all 32 bits and a mask survives a
// round trip.
void Camera_set_cullingMask(osk::Object* self, int32_t value)
{
    Self(self).SetCullingMask(static_cast<uint32_t>(value));
}

int32_t Camera_get_eventMask(osk::Object* self)
{
    return static_cast<int32_t>(Self(self).GetEventMask());
}

int32_t Camera_get_clearFlags(osk::Object* self)
{
    return static_cast<int32_t>(Self(self).GetClearFlags());
}

void Camera_set_clearFlags(osk::Object* self, int32_t value)
{
    Self(self).SetClearFlags(static_cast<uint32_t>(value));
}

// Writes the camera's viewport rectangle in screen coordinates to the script's address.
void Camera_get_pixelRect_Injected(osk::Object* self, void* rect)
{
    WriteScriptValue(rect, Self(self).GetScreenViewportRect());
}

int32_t Camera_get_targetDisplay(osk::Object* self)
{
    // Called only for its check: a destroyed camera raises here, as in the other getters, although
    // the answer is a constant.
    Self(self);
    return 0;
}

// The eye selects one of two stereo views or the camera's own (2); without a stereo device every
// eye sees the camera's own view.
void Camera_WorldToScreenPoint_Injected(osk::Object* self, const void* position, int32_t eye, void* result)
{
    Camera& camera = Self(self);
    // The position is read in full before the result is written, so both addresses may be the same
    // script variable.
    WriteScriptValue(result, camera.WorldToScreenPoint(ReadScriptValue<Vector3f>(position), eye));
}

void Camera_ScreenToWorldPoint_Injected(osk::Object* self, const void* position, int32_t eye, void* result)
{
    Camera& camera = Self(self);
    WriteScriptValue(result, camera.ScreenToWorldPoint(ReadScriptValue<Vector3f>(position), eye));
}

// Reads only two floats from the position, unlike the two point conversions above, which read a
// Vector3f.
void Camera_ScreenPointToRay_Injected(osk::Object* self, const void* position, int32_t eye, void* ray)
{
    Camera& camera = Self(self);
    // The two vectors lie next to each other in the array, so a single write of ends fills the
    // script's Ray. Their order must match the order of the Ray's fields.
    Vector3f ends[2];
    camera.ScreenPointToRay(ReadScriptValue<Vector2f>(position), ends[0], ends[1], eye);
    WriteScriptValue(ray, ends);
}

osk::Object* Camera_get_main()
{
    return Scripting::GetOrCreateScriptingWrapper(FindMainCamera()).Get();
}

// The wrapper lookup also takes the null texture of a camera that draws to the screen.
osk::Object* Camera_get_targetTexture(osk::Object* self)
{
    return Scripting::GetOrCreateScriptingWrapper(Self(self).GetTargetTexture()).Get();
}

// Scripts use this to size the array for Camera_GetAllCamerasImpl. The two are separate calls, so
// the number written there is the one to trust if cameras come or go in between.
int32_t Camera_GetAllCamerasCount()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCameraCount() : 0;
}

int32_t Camera_GetAllCamerasImpl(osk::Array* cameras)
{
    if (cameras == nullptr)
        osk::RaiseArgumentNullException("cam");
    // Holds the native camera pointers for the script array and must stay alive while slots, a
    // reference into it, is being filled.
    ObjectArrayOutMarshaller<Camera> out{ScriptingArrayPtr(cameras)};
    dynamic_array<Camera*>& slots = out.GetArray();
    // The script side made the array long enough; a shorter one takes what fits.
    RenderManager* manager = GetRenderManagerPtr();
    // The slot count is the upper limit for the write: with 2 slots and 3 cameras, only 2 pointers
    // fit. Without a render manager nothing is written and the answer is 0.
    return manager != nullptr ? manager->GetAllCameras(slots.data(), int(slots.size())) : 0;
}

#pragma once
// TevraEngine.Camera, the script side of the camera component: the projection, culling and
// clear settings, the conversions between screen and world space (the stereo eye defaults to the
// camera's own view, 2), the main camera, the command buffers attached to its rendering events,
// and the three camera events the engine fires around each camera's rendering. It adds no
// instance field.
#include <cstdint>
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "ScriptApi/CoreModule/CommandBuffer.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Ray.h"
#include "ScriptApi/CoreModule/Rect.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Camera;

// Camera/CameraEventHandler: one Camera argument, no result.
struct CameraEventHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

struct Camera : Behaviour
{
    OSK_CLASS(Behaviour);

    // The eye value of the conversions without one: the camera's own (non-stereo) view.
    static constexpr int32_t kMonoEye = 2;

    static float get_nearClipPlane(Camera* self);
    static void set_nearClipPlane(Camera* self, float value);
    static float get_farClipPlane(Camera* self);
    static void set_farClipPlane(Camera* self, float value);
    static float get_fieldOfView(Camera* self);
    static float get_orthographicSize(Camera* self);
    static void set_orthographicSize(Camera* self, float value);
    static void set_orthographic(Camera* self, bool value);
    static float get_aspect(Camera* self);
    static int32_t get_cullingMask(Camera* self);
    static void set_cullingMask(Camera* self, int32_t value);
    static int32_t get_eventMask(Camera* self);
    static int32_t get_clearFlags(Camera* self);
    static void set_clearFlags(Camera* self, int32_t value);
    static Rect get_pixelRect(Camera* self);
    static int32_t get_targetDisplay(Camera* self);
    // The render texture the camera draws into, or null when it draws to the screen.
    static Texture* get_targetTexture(Camera* self);

    static Vector3 WorldToScreenPointEye(Camera* self, Vector3 position, int32_t eye);
    static Vector3 WorldToScreenPoint(Camera* self, Vector3 position);
    static Vector3 ScreenToWorldPointEye(Camera* self, Vector3 position, int32_t eye);
    static Vector3 ScreenToWorldPoint(Camera* self, Vector3 position);
    static Ray ScreenPointToRay2(Camera* self, Vector2 position, int32_t eye);
    // The position's z is dropped.
    static Ray ScreenPointToRayEye(Camera* self, Vector3 position, int32_t eye);
    static Ray ScreenPointToRay(Camera* self, Vector3 position);

    // The enabled camera on an active game object tagged "MainCamera", or null.
    static Camera* get_main();
    // The cameras that render now, and a Camera[] filled with them from index 0 (the number
    // written): a null array raises NullReferenceException, one shorter than the count
    // ArgumentException, leaving it untouched.
    static int32_t GetAllCamerasCount();
    static int32_t get_allCamerasCount();
    static int32_t GetAllCameras(osk::Array* cameras);
    static int32_t GetAllCamerasImpl(osk::Array* cameras);

    // The command buffers of the camera's events (evt: a Rendering.CameraEvent). Adding gives
    // the camera a reference of its own, so the buffer runs at the event in every frame until it
    // is removed, also after the script object is disposed. An event outside 0 to 24 raises
    // ArgumentOutOfRangeException, a null or disposed buffer ArgumentNullException, before the
    // camera is changed.
    static void AddCommandBuffer(Camera* self, int32_t evt, Rendering::CommandBuffer* buffer);
    // Every occurrence of the buffer (the same engine buffer) in the event's list.
    static void RemoveCommandBuffer(Camera* self, int32_t evt, Rendering::CommandBuffer* buffer);
    // Every buffer of the event.
    static void RemoveCommandBuffers(Camera* self, int32_t evt);
    static void RemoveAllCommandBuffers(Camera* self);
    // The event's buffers in the order they run, each a new script object over the same engine
    // buffer.
    static osk::Array* GetCommandBuffers(Camera* self, int32_t evt);
    // The number of buffers over all events.
    static int32_t get_commandBufferCount(Camera* self);

    // Engine-called around each camera's rendering: the handlers of the event, if any, with the
    // camera.
    static void FireOnPreCull(Camera* camera);
    static void FireOnPreRender(Camera* camera);
    static void FireOnPostRender(Camera* camera);
};
} // namespace TevraEngine

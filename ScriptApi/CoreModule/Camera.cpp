/*
 * Forwards the script side's camera calls to the engine through internal calls that are named by
 * signature strings and resolved where they are used. Shorter overloads fill in defaults and pass
 * control down to one function per conversion, which makes the engine call. Structs travel by
 * address, and the caller's local receives the result. The three static handler fields are shared
 * between script code, which assigns them, and the Fire functions, which the engine calls around
 * rendering. The class declaration at the end maps the C++ functions to their script names and
 * overloads.
 */
#include "ScriptApi/CoreModule/Camera.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CameraEvent.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The handler fields, statics of the class (collector roots); null until script code fills them.
CameraEventHandler* s_OnPreCull = nullptr;
CameraEventHandler* s_OnPreRender = nullptr;
CameraEventHandler* s_OnPostRender = nullptr;

// Each entry pairs a signature string with a C++ function pointer type. Nothing here checks one
// against the other, so a changed parameter has to be changed in both.
InternalCall<float (*)(osk::Object*)> s_GetNear("TevraEngine.Camera::get_nearClipPlane()");
InternalCall<void (*)(osk::Object*, float)> s_SetNear("TevraEngine.Camera::set_nearClipPlane(System.Single)");
InternalCall<float (*)(osk::Object*)> s_GetFar("TevraEngine.Camera::get_farClipPlane()");
InternalCall<void (*)(osk::Object*, float)> s_SetFar("TevraEngine.Camera::set_farClipPlane(System.Single)");
InternalCall<float (*)(osk::Object*)> s_GetFov("TevraEngine.Camera::get_fieldOfView()");
InternalCall<float (*)(osk::Object*)> s_GetOrthographicSize("TevraEngine.Camera::get_orthographicSize()");
InternalCall<void (*)(osk::Object*, float)>
    s_SetOrthographicSize("TevraEngine.Camera::set_orthographicSize(System.Single)");
// The flag travels as InternalBool, not as a C++ bool, which is why the setter converts it with
// ToInternalBool.
InternalCall<void (*)(osk::Object*, InternalBool)>
    s_SetOrthographic("TevraEngine.Camera::set_orthographic(System.Boolean)");
InternalCall<float (*)(osk::Object*)> s_GetAspect("TevraEngine.Camera::get_aspect()");
InternalCall<int32_t (*)(osk::Object*)> s_GetCullingMask("TevraEngine.Camera::get_cullingMask()");
InternalCall<void (*)(osk::Object*, int32_t)> s_SetCullingMask("TevraEngine.Camera::set_cullingMask(System.Int32)");
InternalCall<int32_t (*)(osk::Object*)> s_GetEventMask("TevraEngine.Camera::get_eventMask()");
InternalCall<int32_t (*)(osk::Object*)> s_GetClearFlags("TevraEngine.Camera::get_clearFlags()");
InternalCall<void (*)(osk::Object*, int32_t)>
    s_SetClearFlags("TevraEngine.Camera::set_clearFlags(TevraEngine.CameraClearFlags)");
// The rectangle comes back through the last pointer and not as a return value, so the caller
// provides the storage.
InternalCall<void (*)(osk::Object*, void*)> s_GetPixelRect("TevraEngine.Camera::get_pixelRect_Injected(TevraEngine.Rect&)");
InternalCall<int32_t (*)(osk::Object*)> s_GetTargetDisplay("TevraEngine.Camera::get_targetDisplay()");
// The argument order is camera, address of the input point, eye, address of the output. Both
// addresses are untyped, so the compiler would not notice if they pointed to the wrong struct.
InternalCall<void (*)(osk::Object*, const void*, int32_t, void*)> s_WorldToScreenPoint(
    "TevraEngine.Camera::WorldToScreenPoint_Injected(TevraEngine.Vector3&,TevraEngine.Camera/"
    "MonoOrStereoscopicEye,TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, const void*, int32_t, void*)> s_ScreenToWorldPoint(
    "TevraEngine.Camera::ScreenToWorldPoint_Injected(TevraEngine.Vector3&,TevraEngine.Camera/"
    "MonoOrStereoscopicEye,TevraEngine.Vector3&)");
// The input here is a Vector2, whereas the two conversions above take a Vector3. The const void*
// parameter hides that difference.
InternalCall<void (*)(osk::Object*, const void*, int32_t, void*)> s_ScreenPointToRay(
    "TevraEngine.Camera::ScreenPointToRay_Injected(TevraEngine.Vector2&,TevraEngine.Camera/"
    "MonoOrStereoscopicEye,TevraEngine.Ray&)");
InternalCall<osk::Object* (*)()> s_GetMain("TevraEngine.Camera::get_main()");
InternalCall<osk::Object* (*)(osk::Object*)> s_GetTargetTexture("TevraEngine.Camera::get_targetTexture()");
InternalCall<int32_t (*)()> s_GetAllCamerasCount("TevraEngine.Camera::GetAllCamerasCount()");
// Fills the caller's array in place and returns the number written.
InternalCall<int32_t (*)(osk::Array*)>
    s_GetAllCamerasImpl("TevraEngine.Camera::GetAllCamerasImpl(TevraEngine.Camera[])");

InternalCall<void (*)(osk::Object*, int32_t, void*)>
    s_AddCommandBuffer("TevraEngine.Camera::AddCommandBufferImpl(TevraEngine.Rendering.CameraEvent,System.IntPtr)");
InternalCall<void (*)(osk::Object*, int32_t, void*)> s_RemoveCommandBuffer(
    "TevraEngine.Camera::RemoveCommandBufferImpl(TevraEngine.Rendering.CameraEvent,System.IntPtr)");
InternalCall<void (*)(osk::Object*, int32_t)>
    s_RemoveCommandBuffers("TevraEngine.Camera::RemoveCommandBuffersImpl(TevraEngine.Rendering.CameraEvent)");
InternalCall<void (*)(osk::Object*)> s_RemoveAllCommandBuffers("TevraEngine.Camera::RemoveAllCommandBuffers()");
InternalCall<int32_t (*)(osk::Object*)> s_GetCommandBufferCount("TevraEngine.Camera::get_commandBufferCount()");
// Counts the buffers of one event. The entry before it takes no event and counts over all of them.
InternalCall<int32_t (*)(osk::Object*, int32_t)> s_GetEventCommandBufferCount(
    "TevraEngine.Camera::GetCommandBufferCountImpl(TevraEngine.Rendering.CameraEvent)");
// The two integers are the event and then the index in that event's list. They have the same type,
// so swapping them would still compile.
InternalCall<void* (*)(osk::Object*, int32_t, int32_t)>
    s_GetEventCommandBuffer("TevraEngine.Camera::GetCommandBufferImpl(TevraEngine.Rendering.CameraEvent,System.Int32)");

// A function and not a stored class, because the class declaration below takes its address to name
// the type that GetCommandBuffers returns.
osk::Class* CommandBufferArrayClass()
{
    return osk::GetArrayClass(Rendering::CommandBuffer::GetClass(), 1);
}

// The engine buffer of a script buffer; a null buffer raises ArgumentNullException (a disposed
// one gives null, which the engine refuses the same way).
void* EngineBuffer(Rendering::CommandBuffer* buffer)
{
    // This test has to come first, since the next line reads a field of the buffer.
    if (buffer == nullptr)
        osk::RaiseArgumentNullException("buffer");
    return reinterpret_cast<void*>(buffer->m_Ptr);
}

// Names the Camera[] parameter type of the two array methods in the class declaration.
osk::Class* CameraArrayClass()
{
    return osk::GetArrayClass(Camera::GetClass(), 1);
}

// Shared by the three events. It calls whatever delegate the field holds, with the camera as its
// one argument.
void Fire(CameraEventHandler* handlers, Camera* camera)
{
    // The fields stay null until script code assigns them, so an event without handlers ends here.
    if (handlers == nullptr)
        return;
    // The camera is already a reference, so its pointer goes into the argument array as it is,
    // without boxing.
    void* args[] = {camera};
    osk::InvokeDelegate(handlers, args, nullptr);
}
} // namespace

float Camera::get_nearClipPlane(Camera* self)
{
    return s_GetNear.Resolve()(self);
}

void Camera::set_nearClipPlane(Camera* self, float value)
{
    s_SetNear.Resolve()(self, value);
}

float Camera::get_farClipPlane(Camera* self)
{
    return s_GetFar.Resolve()(self);
}

void Camera::set_farClipPlane(Camera* self, float value)
{
    s_SetFar.Resolve()(self, value);
}

float Camera::get_fieldOfView(Camera* self)
{
    return s_GetFov.Resolve()(self);
}

float Camera::get_orthographicSize(Camera* self)
{
    return s_GetOrthographicSize.Resolve()(self);
}

void Camera::set_orthographicSize(Camera* self, float value)
{
    s_SetOrthographicSize.Resolve()(self, value);
}

void Camera::set_orthographic(Camera* self, bool value)
{
    s_SetOrthographic.Resolve()(self, ToInternalBool(value));
}

float Camera::get_aspect(Camera* self)
{
    return s_GetAspect.Resolve()(self);
}

int32_t Camera::get_cullingMask(Camera* self)
{
    return s_GetCullingMask.Resolve()(self);
}

void Camera::set_cullingMask(Camera* self, int32_t value)
{
    s_SetCullingMask.Resolve()(self, value);
}

int32_t Camera::get_eventMask(Camera* self)
{
    return s_GetEventMask.Resolve()(self);
}

int32_t Camera::get_clearFlags(Camera* self)
{
    return s_GetClearFlags.Resolve()(self);
}

void Camera::set_clearFlags(Camera* self, int32_t value)
{
    s_SetClearFlags.Resolve()(self, value);
}

Rect Camera::get_pixelRect(Camera* self)
{
    Rect rect;
    // Clears the rectangle first, so the returned value has no indeterminate bytes even if the
    // engine call leaves part of it unwritten.
    std::memset(&rect, 0, sizeof(rect));
    s_GetPixelRect.Resolve()(self, &rect);
    return rect;
}

int32_t Camera::get_targetDisplay(Camera* self)
{
    return s_GetTargetDisplay.Resolve()(self);
}

// All world-to-screen conversions end here. The position is a by-value copy, so the address given
// to the engine points to this function's own parameter and not to the caller's variable.
Vector3 Camera::WorldToScreenPointEye(Camera* self, Vector3 position, int32_t eye)
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    s_WorldToScreenPoint.Resolve()(self, &position, eye, &result);
    return result;
}

// The overload without an eye. A call with position p becomes WorldToScreenPointEye(self, p, 2).
Vector3 Camera::WorldToScreenPoint(Camera* self, Vector3 position)
{
    return WorldToScreenPointEye(self, position, kMonoEye);
}

// The counterpart in the other direction, with the same argument order and the same use of a local
// for the result.
Vector3 Camera::ScreenToWorldPointEye(Camera* self, Vector3 position, int32_t eye)
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    s_ScreenToWorldPoint.Resolve()(self, &position, eye, &result);
    return result;
}

Vector3 Camera::ScreenToWorldPoint(Camera* self, Vector3 position)
{
    return ScreenToWorldPointEye(self, position, kMonoEye);
}

// The last step of the three ray overloads and the only one that calls the engine. A position of
// (100, 200, 5) given without an eye gets eye 2 in ScreenPointToRay, is cut to (100, 200) in
// ScreenPointToRayEye and arrives here as a Vector2.
Ray Camera::ScreenPointToRay2(Camera* self, Vector2 position, int32_t eye)
{
    Ray ray;
    // Ray is cleared as a block of bytes, which relies on it being a plain struct without a
    // constructor or virtual functions of its own.
    std::memset(&ray, 0, sizeof(ray));
    s_ScreenPointToRay.Resolve()(self, &position, eye, &ray);
    return ray;
}

Ray Camera::ScreenPointToRayEye(Camera* self, Vector3 position, int32_t eye)
{
    // The conversion to Vector2 is needed because the engine entry reads two floats, not three.
    return ScreenPointToRay2(self, Vector2::FromVector3(position), eye);
}

Ray Camera::ScreenPointToRay(Camera* self, Vector3 position)
{
    return ScreenPointToRayEye(self, position, kMonoEye);
}

// The cast does no run-time check and keeps a null result null, so callers have to test for a
// missing main camera.
Camera* Camera::get_main()
{
    return static_cast<Camera*>(s_GetMain.Resolve()());
}

Texture* Camera::get_targetTexture(Camera* self)
{
    return static_cast<Texture*>(s_GetTargetTexture.Resolve()(self));
}

int32_t Camera::GetAllCamerasCount()
{
    return s_GetAllCamerasCount.Resolve()();
}

// The property form of GetAllCamerasCount. Both names are declared to script code and give the
// same number.
int32_t Camera::get_allCamerasCount()
{
    return GetAllCamerasCount();
}

// Checks the array and then lets the engine fill it. With three cameras, an array of two raises
// and stays as it was, while an array of five is accepted and the result is 3.
int32_t Camera::GetAllCameras(osk::Array* cameras)
{
    // Has to precede the length test, which reads through the pointer.
    if (cameras == nullptr)
        osk::RaiseNullReferenceException();
    // The length is widened to a signed 64-bit value, so the comparison with the signed count is a
    // signed one that cannot wrap.
    if (static_cast<int64_t>(cameras->length) < GetAllCamerasCount())
        osk::RaiseArgumentException("The camera array is shorter than the number of cameras (allCamerasCount).");
    return GetAllCamerasImpl(cameras);
}

// The bare engine call. The null and length tests are in GetAllCameras, so C++ code that wants
// them should call that one.
int32_t Camera::GetAllCamerasImpl(osk::Array* cameras)
{
    return s_GetAllCamerasImpl.Resolve()(cameras);
}

void Camera::AddCommandBuffer(Camera* self, int32_t evt, Rendering::CommandBuffer* buffer)
{
    // EngineBuffer runs while the arguments are evaluated, so a null buffer raises before the
    // engine function is entered.
    s_AddCommandBuffer.Resolve()(self, evt, EngineBuffer(buffer));
}

// The engine compares engine buffers, not script objects. A wrapper obtained from
// GetCommandBuffers therefore removes the same entries as the object that was originally added.
void Camera::RemoveCommandBuffer(Camera* self, int32_t evt, Rendering::CommandBuffer* buffer)
{
    s_RemoveCommandBuffer.Resolve()(self, evt, EngineBuffer(buffer));
}

void Camera::RemoveCommandBuffers(Camera* self, int32_t evt)
{
    s_RemoveCommandBuffers.Resolve()(self, evt);
}

void Camera::RemoveAllCommandBuffers(Camera* self)
{
    s_RemoveAllCommandBuffers.Resolve()(self);
}

// Reads the event's count, allocates an array of that size and fetches the buffers one by one by
// index. An event without buffers gives an empty array, not null.
osk::Array* Camera::GetCommandBuffers(Camera* self, int32_t evt)
{
    // Read once, and used both as the array size and as the loop bound, so the index stays within
    // the array.
    const int32_t count = s_GetEventCommandBufferCount.Resolve()(self, evt);
    osk::Array* buffers = osk::NewArray(Rendering::CommandBuffer::GetClass(), count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Each element owns the reference the engine handed out with it.
        void* engineBuffer = s_GetEventCommandBuffer.Resolve()(self, evt, i);
        // A null from the engine leaves that slot null and does not shift later elements, so array
        // index and list index stay equal.
        if (engineBuffer != nullptr)
            osk::SetArrayElement(buffers, i, Rendering::CommandBuffer::Wrap(reinterpret_cast<intptr_t>(engineBuffer)));
    }
    return buffers;
}

int32_t Camera::get_commandBufferCount(Camera* self)
{
    return s_GetCommandBufferCount.Resolve()(self);
}

// The static is read at the moment of the call, so a handler that script code adds or removes
// counts from the next event on. The other two Fire functions work the same way.
void Camera::FireOnPreCull(Camera* camera)
{
    Fire(s_OnPreCull, camera);
}

void Camera::FireOnPreRender(Camera* camera)
{
    Fire(s_OnPreRender, camera);
}

void Camera::FireOnPostRender(Camera* camera)
{
    Fire(s_OnPostRender, camera);
}

// Nesting makes the script name Camera/CameraEventHandler, although the C++ struct stands beside
// Camera and not inside it.
OSK_DEFINE_CLASS(CameraEventHandler, kCoreModuleImageName, "TevraEngine")
{
    d.NestedIn<Camera>().Sealed();
}

OSK_DEFINE_CLASS(Camera, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    d.Sealed();
    // The address of the static is registered, not its value. Script assignments thus land in the
    // very pointer that FireOnPreCull reads.
    d.Field("onPreCull", &s_OnPreCull);
    d.Field("onPreRender", &s_OnPreRender);
    d.Field("onPostRender", &s_OnPostRender);
    // kReceiverFirst marks a C++ static function whose first parameter is the script object, which
    // makes it an instance method for scripts. Entries without it, such as get_main and
    // GetAllCameras, are static there too.
    OSK_METHOD(get_nearClipPlane, kReceiverFirst);
    OSK_METHOD(set_nearClipPlane, "value", kReceiverFirst);
    OSK_METHOD(get_farClipPlane, kReceiverFirst);
    OSK_METHOD(set_farClipPlane, "value", kReceiverFirst);
    OSK_METHOD(get_fieldOfView, kReceiverFirst);
    OSK_METHOD(get_orthographicSize, kReceiverFirst);
    OSK_METHOD(set_orthographicSize, "value", kReceiverFirst);
    OSK_METHOD(set_orthographic, "value", kReceiverFirst);
    OSK_METHOD(get_aspect, kReceiverFirst);
    OSK_METHOD(get_cullingMask, kReceiverFirst);
    OSK_METHOD(set_cullingMask, "value", kReceiverFirst);
    OSK_METHOD(get_eventMask, kReceiverFirst);
    OSK_METHOD(get_clearFlags, kReceiverFirst);
    OSK_METHOD(set_clearFlags, "value", kReceiverFirst);
    OSK_METHOD(get_pixelRect, kReceiverFirst);
    OSK_METHOD(get_targetDisplay, kReceiverFirst);
    // The C++ functions have distinct names so that each can be named on its own here, while
    // scripts see overloads of one name that differ in their parameters.
    OSK_METHOD_NAMED("WorldToScreenPoint", WorldToScreenPointEye, "position", "eye", kReceiverFirst);
    OSK_METHOD(WorldToScreenPoint, "position", kReceiverFirst);
    OSK_METHOD_NAMED("ScreenToWorldPoint", ScreenToWorldPointEye, "position", "eye", kReceiverFirst);
    OSK_METHOD(ScreenToWorldPoint, "position", kReceiverFirst);
    // Three functions share this script name: Vector2 with eye, Vector3 with eye, and Vector3
    // alone.
    OSK_METHOD_NAMED("ScreenPointToRay", ScreenPointToRay2, "pos", "eye", kReceiverFirst);
    OSK_METHOD_NAMED("ScreenPointToRay", ScreenPointToRayEye, "pos", "eye", kReceiverFirst);
    OSK_METHOD(ScreenPointToRay, "pos", kReceiverFirst);
    OSK_METHOD(get_main);
    OSK_METHOD(get_targetTexture, kReceiverFirst);
    OSK_METHOD(GetAllCamerasCount);
    OSK_METHOD(get_allCamerasCount);
    // osk::Array* does not say what its elements are, so the array class has to be given
    // explicitly.
    OSK_METHOD(GetAllCameras, osk::Param("cameras", &CameraArrayClass));
    OSK_METHOD(GetAllCamerasImpl, kPrivate, osk::Param("cam", &CameraArrayClass));
    // In C++ the event is a plain int32_t. Naming the enum class gives the script signature its
    // CameraEvent type, as the engine's signature strings above have it.
    OSK_METHOD(AddCommandBuffer, osk::Param("evt", &Rendering::GetCameraEventClass), "buffer", kReceiverFirst);
    OSK_METHOD(RemoveCommandBuffer, osk::Param("evt", &Rendering::GetCameraEventClass), "buffer", kReceiverFirst);
    OSK_METHOD(RemoveCommandBuffers, osk::Param("evt", &Rendering::GetCameraEventClass), kReceiverFirst);
    OSK_METHOD(RemoveAllCommandBuffers, kReceiverFirst);
    OSK_METHOD(GetCommandBuffers, osk::TypeIs(&CommandBufferArrayClass),
               osk::Param("evt", &Rendering::GetCameraEventClass), kReceiverFirst);
    OSK_METHOD(get_commandBufferCount, kReceiverFirst);
    // Private to scripts and static, since the camera is passed as an ordinary argument and not as
    // the receiver.
    OSK_METHOD(FireOnPreCull, kPrivate, "cam");
    OSK_METHOD(FireOnPreRender, kPrivate, "cam");
    OSK_METHOD(FireOnPostRender, kPrivate, "cam");
}
} // namespace TevraEngine

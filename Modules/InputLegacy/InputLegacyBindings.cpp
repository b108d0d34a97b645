#include "Modules/InputLegacy/InputLegacyBindings.h"
#include <cfloat>
#include <cstring>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// The key code of a mouse button, raising for buttons outside 0..6 (negative ones included).
int MouseButtonKey(int32_t button)
{
    if (static_cast<uint32_t>(button) >= static_cast<uint32_t>(kMouseButtonCount))
        osk::RaiseArgumentException("Invalid mouse button index.");
    return kMouseButtonKeyBase + button;
}
// The ignore-raycast layer never answers a camera's pointer.
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << kIgnoreRaycastLayer;
} // namespace

float Input_CUSTOM_GetAxis(osk::String* axisName)
{
    const core::string name =
        axisName != nullptr ? Scripting::ScriptingStringToCoreString(ScriptingStringPtr(axisName)) : core::string();
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxis(name) : 0.0f;
}

bool Input_CUSTOM_GetMouseButton(int32_t button)
{
    const int key = MouseButtonKey(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && (input->GetKey(key) || input->GetKeyDown(key));
}

bool Input_CUSTOM_GetMouseButtonDown(int32_t button)
{
    const int key = MouseButtonKey(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(key);
}

bool Input_CUSTOM_GetMouseButtonUp(int32_t button)
{
    const int key = MouseButtonKey(button);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyUp(key);
}

void Input_CUSTOM_get_mousePosition_Injected(void* position)
{
    if (position == nullptr)
        osk::RaiseNullReferenceException();
    const InputManager* input = GetInputManagerPtr();
    const Vector2f mouse = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    *static_cast<Vector3f*>(position) = Vector3f(mouse.x, mouse.y, 0.0f);
}

int32_t Input_CUSTOM_get_touchCount()
{
    return GetTouchCount();
}

void Input_CUSTOM_GetTouch_Injected(int32_t index, void* touch)
{
    if (index < 0 || index >= GetTouchCount())
        osk::RaiseArgumentException("Index out of bounds.");
    if (touch == nullptr || !GetTouch(index, *static_cast<Touch*>(touch)))
        osk::RaiseArgumentException("Internal error.");
}

osk::Object* CameraRaycastHelper_CUSTOM_RaycastTry_Injected(osk::Object* cameraObject, const void* ray, float distance,
                                                            int32_t)
{
    Camera& camera = *ScriptingObjectArgument<Camera>(cameraObject).GetNativeObjectOrThrow();
    if (ray == nullptr)
        osk::RaiseNullReferenceException();
    Vector3f ends[2];
    std::memcpy(ends, ray, sizeof(ends));
    const float length = Magnitude(ends[1]);
    IPhysics* physics = GetPhysicsInterface();
    IRaycast* raycast = GetRaycastInterface();
    if (length <= 1e-5f || distance < FLT_EPSILON || physics == nullptr || raycast == nullptr)
        return nullptr;
    GameObject* holder = camera.GetGameObjectPtr();
    const int32_t scene =
        holder != nullptr ? physics->GetPhysicsSceneHandle(*holder) : physics->GetDefaultPhysicsSceneHandle();
    const uint32_t mask = camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
    RaycastHit hit;
    if (!raycast->Raycast(scene, ends[0], ends[1] / length, mask, kQueryTriggerUseGlobal, hit, distance))
        return nullptr;
    return Scripting::GetOrCreateScriptingWrapper(raycast->GetHitGameObject(hit)).Get();
}

osk::Object* CameraRaycastHelper_CUSTOM_RaycastTry2D_Injected(osk::Object* cameraObject, const void*, float, int32_t)
{
    ScriptingObjectArgument<Camera>(cameraObject).GetNativeObjectOrThrow();
    return nullptr;
}

void RegisterInputLegacyBindings()
{
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.Input::GetAxis", &Input_CUSTOM_GetAxis),
        MakeInternalCallEntry("TevraEngine.Input::GetMouseButton", &Input_CUSTOM_GetMouseButton),
        MakeInternalCallEntry("TevraEngine.Input::GetMouseButtonDown", &Input_CUSTOM_GetMouseButtonDown),
        MakeInternalCallEntry("TevraEngine.Input::GetMouseButtonUp", &Input_CUSTOM_GetMouseButtonUp),
        MakeInternalCallEntry("TevraEngine.Input::get_mousePosition_Injected",
                              &Input_CUSTOM_get_mousePosition_Injected),
        MakeInternalCallEntry("TevraEngine.Input::get_touchCount", &Input_CUSTOM_get_touchCount),
        MakeInternalCallEntry("TevraEngine.Input::GetTouch_Injected", &Input_CUSTOM_GetTouch_Injected),
        MakeInternalCallEntry("TevraEngine.CameraRaycastHelper::RaycastTry_Injected",
                              &CameraRaycastHelper_CUSTOM_RaycastTry_Injected),
        MakeInternalCallEntry("TevraEngine.CameraRaycastHelper::RaycastTry2D_Injected",
                              &CameraRaycastHelper_CUSTOM_RaycastTry2D_Injected),
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}

#include "Modules/InputLegacy/InputLegacyBindings.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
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
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}

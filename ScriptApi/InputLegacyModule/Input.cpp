/*
 * Gives scripts the frame's axes, mouse buttons, mouse position and touches by forwarding to the
 * engine's internal calls. Plain numbers and flags come back as return values, while the mouse
 * position and touch records are written into a local that the method then returns. GetAllTouches
 * is built from the touch count and the single-touch read.
 */
#include "ScriptApi/InputLegacyModule/Input.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/InputLegacyModule/InputLegacyModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<float (*)(osk::String*)> s_GetAxis("TevraEngine.Input::GetAxis(System.String)");
InternalCall<bool (*)(int32_t)> s_GetMouseButton("TevraEngine.Input::GetMouseButton(System.Int32)");
InternalCall<bool (*)(int32_t)> s_GetMouseButtonDown("TevraEngine.Input::GetMouseButtonDown(System.Int32)");
InternalCall<bool (*)(int32_t)> s_GetMouseButtonUp("TevraEngine.Input::GetMouseButtonUp(System.Int32)");
InternalCall<void (*)(void*)> s_GetMousePosition("TevraEngine.Input::get_mousePosition_Injected(TevraEngine.Vector3&)");
InternalCall<int32_t (*)()> s_GetTouchCount("TevraEngine.Input::get_touchCount()");
InternalCall<void (*)(int32_t, void*)>
    s_GetTouch("TevraEngine.Input::GetTouch_Injected(System.Int32,TevraEngine.Touch&)");

// The Touch[] class for the registration below: GetAllTouches returns a bare osk::Array*, which
// does not tell the element type.
osk::Class* TouchArrayClass()
{
    return osk::GetArrayClass(Touch::GetClass(), 1);
}
} // namespace

float Input::GetAxis(osk::String* axisName)
{
    return s_GetAxis.Resolve()(axisName);
}

bool Input::GetMouseButton(int32_t button)
{
    return s_GetMouseButton.Resolve()(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return s_GetMouseButtonDown.Resolve()(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return s_GetMouseButtonUp.Resolve()(button);
}

Vector3 Input::get_mousePosition()
{
    // The engine writes through this address, so the local needs the full size of a Vector3.
    Vector3 result{0.0f, 0.0f, 0.0f};
    s_GetMousePosition.Resolve()(&result);
    return result;
}

int32_t Input::get_touchCount()
{
    return s_GetTouchCount.Resolve()();
}

Touch Input::GetTouch(int32_t index)
{
    Touch result{};
    s_GetTouch.Resolve()(index, &result);
    return result;
}

osk::Array* Input::GetAllTouches()
{
    // Read once, so the array's length and the loop's bound cannot differ.
    const int32_t count = get_touchCount();
    // A count of zero or less gives an empty array, and the loop below then makes no GetTouch
    // call.
    osk::Array* touches = osk::NewArray(Touch::GetClass(), count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i)
        osk::ArrayElements<Touch>(touches)[i] = GetTouch(i);
    return touches;
}

OSK_DEFINE_CLASS(Input, kInputLegacyModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(GetAxis, "axisName");
    OSK_METHOD(GetMouseButton, "button");
    OSK_METHOD(GetMouseButtonDown, "button");
    OSK_METHOD(GetMouseButtonUp, "button");
    OSK_METHOD(get_mousePosition);
    OSK_METHOD(get_touchCount);
    OSK_METHOD(GetTouch, "index");
    OSK_METHOD(GetAllTouches, osk::TypeIs(&TouchArrayClass));
}
} // namespace TevraEngine

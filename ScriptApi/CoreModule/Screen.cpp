/*
 * Reads the screen's size and safe area from the engine on each call; no value is cached here, so
 * a caller sees what the engine reports at that moment.
 */
#include "ScriptApi/CoreModule/Screen.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"

namespace TevraEngine
{
namespace
{
InternalCall<int32_t (*)()> s_ScreenGetWidth("TevraEngine.Screen::get_width()");
InternalCall<int32_t (*)()> s_ScreenGetHeight("TevraEngine.Screen::get_height()");
InternalCall<void (*)(void*)> s_GetSafeArea("TevraEngine.Screen::get_safeArea_Injected(TevraEngine.Rect&)");
} // namespace

int32_t Screen::get_width()
{
    return s_ScreenGetWidth.Resolve()();
}

int32_t Screen::get_height()
{
    return s_ScreenGetHeight.Resolve()();
}

// The rectangle comes back through the pointer argument, not as a return value. It starts as all
// zeros, so it is never read uninitialized.
Rect Screen::get_safeArea()
{
    Rect result{0.0f, 0.0f, 0.0f, 0.0f};
    s_GetSafeArea.Resolve()(&result);
    return result;
}

OSK_DEFINE_CLASS(Screen, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(get_width);
    OSK_METHOD(get_height);
    OSK_METHOD(get_safeArea);
}
} // namespace TevraEngine

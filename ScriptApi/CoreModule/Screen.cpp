#include "ScriptApi/CoreModule/Screen.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
InternalCall<int32_t (*)()> s_GetWidth("TevraEngine.Screen::get_width()");
InternalCall<int32_t (*)()> s_GetHeight("TevraEngine.Screen::get_height()");
InternalCall<void (*)(void*)> s_GetSafeArea("TevraEngine.Screen::get_safeArea_Injected(TevraEngine.Rect&)");
} // namespace

int32_t Screen::get_width()
{
    return s_GetWidth.Resolve()();
}

int32_t Screen::get_height()
{
    return s_GetHeight.Resolve()();
}

Rect Screen::get_safeArea()
{
    Rect result{0.0f, 0.0f, 0.0f, 0.0f};
    s_GetSafeArea.Resolve()(&result);
    return result;
}

void Screen::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* i = osk::ByVal(c.int32);
    StaticClassBuilder(image, "Screen")
        .Method("get_width", &osk::StaticInvoker<&get_width>::Invoke, i, {}, kPublicStatic)
        .Method("get_height", &osk::StaticInvoker<&get_height>::Invoke, i, {}, kPublicStatic)
        .Method("get_safeArea", &osk::StaticInvoker<&get_safeArea>::Invoke, osk::ByVal(Rect::s_Class), {},
                kPublicStatic)
        .Done();
}
} // namespace TevraEngine

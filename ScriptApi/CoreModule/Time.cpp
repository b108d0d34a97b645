#include "ScriptApi/CoreModule/Time.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
InternalCall<float (*)()> s_GetTime("TevraEngine.Time::get_time()");
InternalCall<float (*)()> s_GetDeltaTime("TevraEngine.Time::get_deltaTime()");
InternalCall<void (*)(float)> s_SetTimeScale("TevraEngine.Time::set_timeScale(System.Single)");
InternalCall<float (*)()> s_GetRealtime("TevraEngine.Time::get_realtimeSinceStartup()");
} // namespace

float Time::get_time()
{
    return s_GetTime.Resolve()();
}

float Time::get_deltaTime()
{
    return s_GetDeltaTime.Resolve()();
}

void Time::set_timeScale(float value)
{
    s_SetTimeScale.Resolve()(value);
}

float Time::get_realtimeSinceStartup()
{
    return s_GetRealtime.Resolve()();
}

void Time::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* f = osk::ByVal(c.single);
    StaticClassBuilder(image, "Time")
        .Method("get_time", &osk::StaticInvoker<&get_time>::Invoke, f, {}, kPublicStatic)
        .Method("get_deltaTime", &osk::StaticInvoker<&get_deltaTime>::Invoke, f, {}, kPublicStatic)
        .Method("set_timeScale", &osk::StaticInvoker<&set_timeScale>::Invoke, osk::ByVal(c.voidClass), {{"value", f}},
                kPublicStatic)
        .Method("get_realtimeSinceStartup", &osk::StaticInvoker<&get_realtimeSinceStartup>::Invoke, f, {},
                kPublicStatic)
        .Done();
}
} // namespace TevraEngine

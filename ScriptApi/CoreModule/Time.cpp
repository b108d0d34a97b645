#include "ScriptApi/CoreModule/Time.h"
#include <atomic>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
std::atomic<const void*> s_GetTime{nullptr};
std::atomic<const void*> s_GetDeltaTime{nullptr};
std::atomic<const void*> s_SetTimeScale{nullptr};
std::atomic<const void*> s_GetRealtime{nullptr};
} // namespace

float Time::get_time()
{
    return osk::ResolveInternalCallCached<float (*)()>(s_GetTime, "TevraEngine.Time::get_time()")();
}

float Time::get_deltaTime()
{
    return osk::ResolveInternalCallCached<float (*)()>(s_GetDeltaTime, "TevraEngine.Time::get_deltaTime()")();
}

void Time::set_timeScale(float value)
{
    osk::ResolveInternalCallCached<void (*)(float)>(s_SetTimeScale,
                                                    "TevraEngine.Time::set_timeScale(System.Single)")(value);
}

float Time::get_realtimeSinceStartup()
{
    return osk::ResolveInternalCallCached<float (*)()>(s_GetRealtime, "TevraEngine.Time::get_realtimeSinceStartup()")();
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

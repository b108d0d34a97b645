/*
 * Reads the engine's clocks and sets its time scale by forwarding to engine functions named by
 * signature text, then declares the methods to the script runtime. No value is kept here, so each
 * read asks the engine again.
 */
#include "ScriptApi/CoreModule/Time.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"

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

OSK_DEFINE_CLASS(Time, kCoreModuleImageName, "TevraEngine")
{
    // A static class has no instance, which is why the methods below are declared without a
    // receiver.
    d.StaticClass();
    OSK_METHOD(get_time);
    OSK_METHOD(get_deltaTime);
    OSK_METHOD(set_timeScale, "value");
    OSK_METHOD(get_realtimeSinceStartup);
}
} // namespace TevraEngine

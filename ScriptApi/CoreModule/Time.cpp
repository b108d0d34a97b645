#include "ScriptApi/CoreModule/Time.h"
#include <atomic>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/MathConstants.h"

namespace TevraEngine
{
namespace
{
// One slot per internal call, shared by every member that calls it.
template <class Function>
struct InternalCall
{
    std::atomic<const void*> slot{nullptr};
    const char* signature;

    explicit InternalCall(const char* text) : signature(text) {}
    Function Get() { return osk::ResolveInternalCallCached<Function>(slot, signature); }
};

InternalCall<float (*)()> s_GetTime("TevraEngine.Time::get_time()");
InternalCall<float (*)()> s_GetDeltaTime("TevraEngine.Time::get_deltaTime()");
InternalCall<void (*)(float)> s_SetTimeScale("TevraEngine.Time::set_timeScale(System.Single)");
InternalCall<float (*)()> s_GetRealtime("TevraEngine.Time::get_realtimeSinceStartup()");
InternalCall<int32_t (*)()> s_GetWidth("TevraEngine.Screen::get_width()");
InternalCall<int32_t (*)()> s_GetHeight("TevraEngine.Screen::get_height()");
InternalCall<void (*)(Rect*)> s_GetSafeArea("TevraEngine.Screen::get_safeArea_Injected(TevraEngine.Rect&)");
InternalCall<void (*)(int32_t, int32_t)>
    s_SetQualityLevel("TevraEngine.QualitySettings::SetQualityLevel(System.Int32,System.Boolean)");
InternalCall<int32_t (*)()> s_GetActiveColorSpace("TevraEngine.QualitySettings::get_activeColorSpace()");
InternalCall<float (*)(float, float)> s_Range("TevraEngine.Random::Range(System.Single,System.Single)");
InternalCall<int32_t (*)(int32_t, int32_t)> s_RangeInt("TevraEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
InternalCall<float (*)()> s_GetValue("TevraEngine.Random::get_value()");
InternalCall<void (*)(Vector3*)>
    s_InsideUnitSphere("TevraEngine.Random::get_insideUnitSphere_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(Vector2*)> s_UnitCircle("TevraEngine.Random::GetRandomUnitCircle(TevraEngine.Vector2&)");

// A static class: sealed and abstract, no instances.
osk::ClassBuilder StaticClass(osk::Image& image, const char* name)
{
    osk::ClassBuilder builder(image, "TevraEngine", name, sizeof(osk::Object));
    builder.Sealed().Abstract();
    return builder;
}
} // namespace

float Time::get_time()
{
    return s_GetTime.Get()();
}

float Time::get_deltaTime()
{
    return s_GetDeltaTime.Get()();
}

void Time::set_timeScale(float value)
{
    s_SetTimeScale.Get()(value);
}

float Time::get_realtimeSinceStartup()
{
    return s_GetRealtime.Get()();
}

void Time::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* f = osk::ByVal(c.single);
    StaticClass(image, "Time")
        .Method("get_time", &osk::StaticInvoker<&get_time>::Invoke, f, {}, kPublicStatic)
        .Method("get_deltaTime", &osk::StaticInvoker<&get_deltaTime>::Invoke, f, {}, kPublicStatic)
        .Method("set_timeScale", &osk::StaticInvoker<&set_timeScale>::Invoke, osk::ByVal(c.voidClass), {{"value", f}},
                kPublicStatic)
        .Method("get_realtimeSinceStartup", &osk::StaticInvoker<&get_realtimeSinceStartup>::Invoke, f, {},
                kPublicStatic)
        .Done();
}

int32_t Screen::get_width()
{
    return s_GetWidth.Get()();
}

int32_t Screen::get_height()
{
    return s_GetHeight.Get()();
}

Rect Screen::get_safeArea()
{
    Rect result{0.0f, 0.0f, 0.0f, 0.0f};
    s_GetSafeArea.Get()(&result);
    return result;
}

void Screen::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* i = osk::ByVal(c.int32);
    StaticClass(image, "Screen")
        .Method("get_width", &osk::StaticInvoker<&get_width>::Invoke, i, {}, kPublicStatic)
        .Method("get_height", &osk::StaticInvoker<&get_height>::Invoke, i, {}, kPublicStatic)
        .Method("get_safeArea", &osk::StaticInvoker<&get_safeArea>::Invoke, osk::ByVal(Rect::s_Class), {},
                kPublicStatic)
        .Done();
}

void QualitySettings::SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    s_SetQualityLevel.Get()(index, applyExpensiveChanges ? 1 : 0);
}

int32_t QualitySettings::get_activeColorSpace()
{
    return s_GetActiveColorSpace.Get()();
}

void QualitySettings::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* i = osk::ByVal(c.int32);
    StaticClass(image, "QualitySettings")
        .Method("SetQualityLevel", &osk::StaticInvoker<&SetQualityLevel>::Invoke, osk::ByVal(c.voidClass),
                {{"index", i}, {"applyExpensiveChanges", osk::ByVal(c.boolean)}}, kPublicStatic)
        .Method("get_activeColorSpace", &osk::StaticInvoker<&get_activeColorSpace>::Invoke, i, {}, kPublicStatic)
        .Done();
}

float Random::Range(float min, float max)
{
    return s_Range.Get()(min, max);
}

int32_t Random::RangeInt(int32_t min, int32_t max)
{
    return s_RangeInt.Get()(min, max);
}

float Random::get_value()
{
    return s_GetValue.Get()();
}

Vector3 Random::get_insideUnitSphere()
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    s_InsideUnitSphere.Get()(&result);
    return result;
}

Vector2 Random::GetRandomUnitCircle()
{
    Vector2 result{0.0f, 0.0f};
    s_UnitCircle.Get()(&result);
    return result;
}

void Random::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* i = osk::ByVal(c.int32);
    StaticClass(image, "Random")
        .Method("Range", &osk::StaticInvoker<&Range>::Invoke, f, {{"min", f}, {"max", f}}, kPublicStatic)
        .Method("Range", &osk::StaticInvoker<&RangeInt>::Invoke, i, {{"min", i}, {"max", i}}, kPublicStatic)
        .Method("get_value", &osk::StaticInvoker<&get_value>::Invoke, f, {}, kPublicStatic)
        .Method("get_insideUnitSphere", &osk::StaticInvoker<&get_insideUnitSphere>::Invoke,
                osk::ByVal(Vector3::s_Class), {}, kPublicStatic)
        .Method("GetRandomUnitCircle", &osk::StaticInvoker<&GetRandomUnitCircle>::Invoke, osk::ByVal(Vector2::s_Class),
                {}, kPublicStatic)
        .Done();
}
} // namespace TevraEngine

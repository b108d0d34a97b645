#include "ScriptApi/CoreModule/Random.h"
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
std::atomic<const void*> s_Range{nullptr};
std::atomic<const void*> s_RangeInt{nullptr};
std::atomic<const void*> s_GetValue{nullptr};
std::atomic<const void*> s_InsideUnitSphere{nullptr};
std::atomic<const void*> s_UnitCircle{nullptr};
} // namespace

float Random::Range(float min, float max)
{
    return osk::ResolveInternalCallCached<float (*)(float, float)>(
        s_Range, "TevraEngine.Random::Range(System.Single,System.Single)")(min, max);
}

int32_t Random::RangeInt(int32_t min, int32_t max)
{
    return osk::ResolveInternalCallCached<int32_t (*)(int32_t, int32_t)>(
        s_RangeInt, "TevraEngine.Random::RandomRangeInt(System.Int32,System.Int32)")(min, max);
}

float Random::get_value()
{
    return osk::ResolveInternalCallCached<float (*)()>(s_GetValue, "TevraEngine.Random::get_value()")();
}

Vector3 Random::get_insideUnitSphere()
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    osk::ResolveInternalCallCached<void (*)(Vector3*)>(
        s_InsideUnitSphere, "TevraEngine.Random::get_insideUnitSphere_Injected(TevraEngine.Vector3&)")(&result);
    return result;
}

Vector2 Random::GetRandomUnitCircle()
{
    Vector2 result{0.0f, 0.0f};
    osk::ResolveInternalCallCached<void (*)(Vector2*)>(
        s_UnitCircle, "TevraEngine.Random::GetRandomUnitCircle(TevraEngine.Vector2&)")(&result);
    return result;
}

void Random::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* i = osk::ByVal(c.int32);
    StaticClassBuilder(image, "Random")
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

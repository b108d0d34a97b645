#include "ScriptApi/CoreModule/Random.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
InternalCall<float (*)(float, float)> s_Range("TevraEngine.Random::Range(System.Single,System.Single)");
InternalCall<int32_t (*)(int32_t, int32_t)> s_RangeInt("TevraEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
InternalCall<float (*)()> s_GetValue("TevraEngine.Random::get_value()");
InternalCall<void (*)(void*)>
    s_InsideUnitSphere("TevraEngine.Random::get_insideUnitSphere_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(void*)> s_UnitCircle("TevraEngine.Random::GetRandomUnitCircle(TevraEngine.Vector2&)");
} // namespace

float Random::Range(float min, float max)
{
    return s_Range.Resolve()(min, max);
}

int32_t Random::RangeInt(int32_t min, int32_t max)
{
    return s_RangeInt.Resolve()(min, max);
}

float Random::get_value()
{
    return s_GetValue.Resolve()();
}

Vector3 Random::get_insideUnitSphere()
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    s_InsideUnitSphere.Resolve()(&result);
    return result;
}

Vector2 Random::GetRandomUnitCircle()
{
    Vector2 result{0.0f, 0.0f};
    s_UnitCircle.Resolve()(&result);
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

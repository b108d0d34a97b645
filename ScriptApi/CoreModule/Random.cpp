/*
 * Draws random numbers by forwarding to native functions, with no generator state held on this
 * side. Scalars come back as return values, while vectors are written by the native function
 * through a pointer to a local result. Since the draws share one generator, adding or reordering
 * calls changes what later draws return for the same seed.
 */
#include "ScriptApi/CoreModule/Random.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"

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
InternalCall<void (*)(int32_t)> s_InitState("TevraEngine.Random::InitState(System.Int32)");
} // namespace

float Random::Range(float min, float max)
{
    return s_Range.Resolve()(min, max);
}

// Has its own C++ name, so a C++ call such as Range(1, 3) converts its arguments and draws a
// float. Scripts choose between the two by argument type, as both are registered as Range.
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
    // The slot takes an untyped pointer, so the compiler would not notice a result of the wrong
    // type or size.
    s_InsideUnitSphere.Resolve()(&result);
    return result;
}

Vector2 Random::get_insideUnitCircle()
{
    Vector2 result{0.0f, 0.0f};
    s_UnitCircle.Resolve()(&result);
    return result;
}

void Random::InitState(int32_t seed)
{
    s_InitState.Resolve()(seed);
}

OSK_DEFINE_CLASS(Random, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(Range, "min", "max");
    OSK_METHOD_NAMED("Range", RangeInt, "min", "max");
    OSK_METHOD(get_value);
    OSK_METHOD(get_insideUnitSphere);
    OSK_METHOD(get_insideUnitCircle);
    OSK_METHOD(InitState, "seed");
}
} // namespace TevraEngine

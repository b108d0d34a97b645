#include "ScriptApi/CoreModule/Mathf.h"
#include <atomic>
#include <climits>
#include <cmath>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"

namespace TevraEngine
{
osk::Class* FloatLimits::s_Class = nullptr;
volatile float FloatLimits::s_MinNormal = 0.0f;
volatile float FloatLimits::s_MinDenormal = 0.0f;
bool FloatLimits::s_FlushToZero = false;

osk::Class* Mathf::s_Class = nullptr;
float Mathf::s_Epsilon = 0.0f;

namespace
{
InternalCall<float (*)(float)> s_GammaToLinear("TevraEngine.Mathf::GammaToLinearSpace(System.Single)");

// The single-precision value of 1e-6 (bit pattern 0x358637BD).
constexpr float kApproximatelyScale = 9.99999997e-07f;

// A float converted to a 32-bit integer as the compiled code converts it: out-of-range values
// and NaN give INT_MIN (the x86 conversion's answer) instead of undefined behaviour.
int32_t ToInt32(double value)
{
    if (!(value >= -2147483648.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<int32_t>(value);
}
} // namespace

void FloatLimits::StaticConstructor()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    s_MinNormal = 1.17549435e-38f;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    s_MinDenormal = 1.40129846e-45f;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    s_FlushToZero = true;
}

void FloatLimits::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "FloatLimits", sizeof(osk::Object));
    s_Class = builder.GetClass();
    const uint16_t kStatics = osk::kFieldAttributePublic | osk::kFieldAttributeStatic;
    s_Class = builder.Sealed()
                  .Abstract()
                  .StaticField("MinNormal", osk::ByVal(c.single), const_cast<float*>(&s_MinNormal), kStatics)
                  .StaticField("MinDenormal", osk::ByVal(c.single), const_cast<float*>(&s_MinDenormal), kStatics)
                  .StaticField("FlushToZero", osk::ByVal(c.boolean), &s_FlushToZero, kStatics)
                  .ClassConstructor(&StaticConstructor)
                  .Done();
}

float Mathf::Sin(float f)
{
    return static_cast<float>(std::sin(static_cast<double>(f)));
}

float Mathf::Cos(float f)
{
    return static_cast<float>(std::cos(static_cast<double>(f)));
}

float Mathf::Tan(float f)
{
    return static_cast<float>(std::tan(static_cast<double>(f)));
}

float Mathf::Acos(float f)
{
    return static_cast<float>(std::acos(static_cast<double>(f)));
}

float Mathf::Atan(float f)
{
    return static_cast<float>(std::atan(static_cast<double>(f)));
}

float Mathf::Abs(float f)
{
    return std::fabs(f);
}

float Mathf::MinFloat(float a, float b)
{
    return a < b ? a : b;
}

float Mathf::Max(float a, float b)
{
    return a > b ? a : b;
}

int32_t Mathf::MinInt(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

int32_t Mathf::MaxInt(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int32_t Mathf::MaxIntArray(osk::Array* values)
{
    if (values == nullptr)
        osk::RaiseNullReferenceException();
    const uintptr_t length = values->length;
    if (length == 0)
        return 0;
    const int32_t* elements = osk::ArrayElements<int32_t>(values);
    int32_t largest = elements[0];
    for (uintptr_t i = 1; i < length; ++i)
    {
        if (elements[i] > largest)
            largest = elements[i];
    }
    return largest;
}

float Mathf::Floor(float f)
{
    return std::floor(f);
}

int32_t Mathf::FloorToInt(float f)
{
    return ToInt32(static_cast<double>(std::floor(f)));
}

int32_t Mathf::RoundToInt(float f)
{
    // Half to even, in double precision.
    const double value = static_cast<double>(f);
    double whole = 0.0;
    const double fraction = std::modf(value, &whole);
    double rounded;
    if (value >= 0.0)
    {
        if (fraction != 0.5)
            rounded = std::floor(value + 0.5);
        else
            rounded = std::fmod(whole, 2.0) == 0.0 ? whole : whole + 1.0;
    }
    else
    {
        if (fraction != -0.5)
            rounded = std::ceil(value - 0.5);
        else
            rounded = std::fmod(whole, 2.0) == 0.0 ? whole : whole - 1.0;
    }
    return ToInt32(rounded);
}

float Mathf::Sign(float f)
{
    return f >= 0.0f ? 1.0f : -1.0f;
}

float Mathf::ClampFloat(float value, float min, float max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

int32_t Mathf::ClampInt(int32_t value, int32_t min, int32_t max)
{
    if (value < min)
        return min;
    if (max < value)
        return max;
    return value;
}

float Mathf::Clamp01(float value)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

float Mathf::Lerp(float a, float b, float t)
{
    RunClassConstructorCheck(s_Class);
    const float clamped = t < 0.0f ? 0.0f : MinFloat(t, 1.0f);
    return (b - a) * clamped + a;
}

bool Mathf::Approximately(float a, float b)
{
    RunClassConstructorCheck(s_Class);
    const float scale = kApproximatelyScale * Max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < Max(scale, s_Epsilon * 8.0f);
}

float Mathf::Repeat(float t, float length)
{
    RunClassConstructorCheck(s_Class);
    const float r = t - std::floor(t / length) * length;
    return r < 0.0f ? 0.0f : MinFloat(r, length);
}

float Mathf::PingPong(float t, float length)
{
    RunClassConstructorCheck(s_Class);
    return length - std::fabs(Repeat(t, length + length) - length);
}

float Mathf::GammaToLinearSpace(float value)
{
    return s_GammaToLinear.Resolve()(value);
}

void Mathf::StaticConstructor()
{
    RunClassConstructorCheck(FloatLimits::s_Class);
    s_Epsilon = FloatLimits::s_FlushToZero ? FloatLimits::s_MinNormal : FloatLimits::s_MinDenormal;
}

void Mathf::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* i = osk::ByVal(c.int32);
    osk::ClassBuilder builder(image, "TevraEngine", "Mathf", sizeof(osk::Object));
    s_Class = builder.GetClass();
    builder.Sealed()
        .StaticField("Epsilon", f, &s_Epsilon, kStaticField | osk::kFieldAttributeInitOnly)
        .ClassConstructor(&StaticConstructor)
        .Method("Sin", &osk::StaticInvoker<&Sin>::Invoke, f, {{"f", f}}, kPublicStatic)
        .Method("Cos", &osk::StaticInvoker<&Cos>::Invoke, f, {{"f", f}}, kPublicStatic)
        .Method("Tan", &osk::StaticInvoker<&Tan>::Invoke, f, {{"f", f}}, kPublicStatic)
        .Method("Acos", &osk::StaticInvoker<&Acos>::Invoke, f, {{"f", f}}, kPublicStatic)
        .Method("Atan", &osk::StaticInvoker<&Atan>::Invoke, f, {{"f", f}}, kPublicStatic)
        .Method("Abs", &osk::StaticInvoker<&Abs>::Invoke, f, {{"f", f}}, kPublicStatic)
        .Method("MinFloat", &osk::StaticInvoker<&MinFloat>::Invoke, f, {{"a", f}, {"b", f}}, kPublicStatic)
        .Method("Max", &osk::StaticInvoker<&Max>::Invoke, f, {{"a", f}, {"b", f}}, kPublicStatic)
        .Method("MinInt", &osk::StaticInvoker<&MinInt>::Invoke, i, {{"a", i}, {"b", i}}, kPublicStatic)
        .Method("MaxInt", &osk::StaticInvoker<&MaxInt>::Invoke, i, {{"a", i}, {"b", i}}, kPublicStatic)
        .Method("MaxIntArray", &osk::StaticInvoker<&MaxIntArray>::Invoke, i,
                {{"values", osk::ByVal(osk::GetArrayClass(c.int32, 1))}}, kPublicStatic)
        .Method("Floor", &osk::StaticInvoker<&Floor>::Invoke, f, {{"f", f}}, kPublicStatic)
        .Method("FloorToInt", &osk::StaticInvoker<&FloorToInt>::Invoke, i, {{"f", f}}, kPublicStatic)
        .Method("RoundToInt", &osk::StaticInvoker<&RoundToInt>::Invoke, i, {{"f", f}}, kPublicStatic)
        .Method("Sign", &osk::StaticInvoker<&Sign>::Invoke, f, {{"f", f}}, kPublicStatic)
        .Method("ClampFloat", &osk::StaticInvoker<&ClampFloat>::Invoke, f, {{"value", f}, {"min", f}, {"max", f}},
                kPublicStatic)
        .Method("ClampInt", &osk::StaticInvoker<&ClampInt>::Invoke, i, {{"value", i}, {"min", i}, {"max", i}},
                kPublicStatic)
        .Method("Clamp01", &osk::StaticInvoker<&Clamp01>::Invoke, f, {{"value", f}}, kPublicStatic)
        .Method("Lerp", &osk::StaticInvoker<&Lerp>::Invoke, f, {{"a", f}, {"b", f}, {"t", f}}, kPublicStatic)
        .Method("Approximately", &osk::StaticInvoker<&Approximately>::Invoke, osk::ByVal(c.boolean),
                {{"a", f}, {"b", f}}, kPublicStatic)
        .Method("Repeat", &osk::StaticInvoker<&Repeat>::Invoke, f, {{"t", f}, {"length", f}}, kPublicStatic)
        .Method("PingPong", &osk::StaticInvoker<&PingPong>::Invoke, f, {{"t", f}, {"length", f}}, kPublicStatic)
        .Method("GammaToLinearSpace", &osk::StaticInvoker<&GammaToLinearSpace>::Invoke, f, {{"value", f}},
                kPublicStatic)
        .Done();
}
} // namespace TevraEngine

/*
 * Implements the scalar math routines that scripts call, together with the float limits from which
 * the comparison epsilon is chosen. Most routines are pure functions of their arguments; the
 * shared state is the limits and the epsilon, which hold zero until the class constructors have
 * run. Mathf's class constructor first makes sure that of FloatLimits has run, and the routine
 * that reads the epsilon checks Mathf's own before using it. Conversions to integer go through one
 * helper, so floor and round treat NaN and out-of-range values alike.
 */
#include "ScriptApi/CoreModule/Mathf.h"
#include <climits>
#include <cmath>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/MathConstants.h"

namespace TevraEngine
{
volatile float FloatLimits::s_MinNormal = 0.0f;
volatile float FloatLimits::s_MinDenormal = 0.0f;
bool FloatLimits::s_FlushToZero = false;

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
    // Written as a negated range test because NaN fails both comparisons and so lands here too.
    // The upper bound is exclusive: 2147483648.0 is one more than an int32_t can hold.
    if (!(value >= -2147483648.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<int32_t>(value);
}
} // namespace

void FloatLimits::StaticConstructor()
{
    // The barriers keep the three stores in order, so the flag is set after both limits.
    osk::MemoryBarrier();
    s_MinNormal = 1.17549435e-38f;
    osk::MemoryBarrier();
    s_MinDenormal = 1.40129846e-45f;
    osk::MemoryBarrier();
    s_FlushToZero = true;
}

// The limits are written through volatile stores (so the compiler cannot fold them); the runtime
// reads them as the plain floats they are.
OSK_DEFINE_CLASS(FloatLimits, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    d.Field("MinNormal", const_cast<float*>(&FloatLimits::s_MinNormal));
    d.Field("MinDenormal", const_cast<float*>(&FloatLimits::s_MinDenormal));
    d.Field("FlushToZero", &FloatLimits::s_FlushToZero);
    d.ClassConstructor(&FloatLimits::StaticConstructor);
}

// Computed in double and rounded once to float, as are the four functions below.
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

// A comparison with NaN is false, so b is returned whenever either argument is NaN. Lerp and
// Repeat below inherit this.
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
    // An empty array gives 0 instead of raising, and the loop below can then rely on element 0 as
    // its starting value.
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
    // modf gives the fraction the sign of the value, which is why the negative branch tests for
    // -0.5.
    const double fraction = std::modf(value, &whole);
    double rounded;
    if (value >= 0.0)
    {
        // Not a tie, so adding a half and flooring is enough. Double matters here: 0.49999997 +
        // 0.5 stays below 1 and gives 0, while a float sum would round up to 1. For ties, 2.5 has
        // the even whole part 2 and stays 2, and 3.5 goes from 3 to 4.
        if (fraction != 0.5)
            rounded = std::floor(value + 0.5);
        else
            rounded = std::fmod(whole, 2.0) == 0.0 ? whole : whole + 1.0;
    }
    else
    {
        // The mirror image for negatives: -2.7 becomes ceil(-3.2) = -3, -2.5 gives -2 and -3.5
        // gives -4. NaN also comes this way and ends as INT_MIN.
        if (fraction != -0.5)
            rounded = std::ceil(value - 0.5);
        else
            rounded = std::fmod(whole, 2.0) == 0.0 ? whole : whole - 1.0;
    }
    return ToInt32(rounded);
}

float Mathf::Sign(float f)
{
    // Zero counts as positive and gives 1; NaN gives -1.
    return f >= 0.0f ? 1.0f : -1.0f;
}

float Mathf::ClampFloat(float value, float min, float max)
{
    // The lower bound is tested first, so with min 5 and max 1 a value of 3 gives 5. NaN fails
    // both tests and is returned unchanged.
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
    RunClassConstructorCheck(GetClass());
    // t is held to 0..1, so Lerp(10, 20, 1.5) gives 20. A NaN t becomes 1 through MinFloat.
    const float clamped = t < 0.0f ? 0.0f : MinFloat(t, 1.0f);
    return (b - a) * clamped + a;
}

bool Mathf::Approximately(float a, float b)
{
    RunClassConstructorCheck(GetClass());
    const float scale = kApproximatelyScale * Max(std::fabs(a), std::fabs(b));
    // The tolerance is relative, about 0.001 for values near 1000, with a floor of eight epsilons.
    // Without that floor two zeros would compare 0 < 0 and count as different.
    return std::fabs(b - a) < Max(scale, s_Epsilon * 8.0f);
}

float Mathf::Repeat(float t, float length)
{
    RunClassConstructorCheck(GetClass());
    // Flooring the quotient keeps negative input in range: t = -1, length = 3 gives -1 + 3 = 2.
    // Rounding can push r just outside the range, hence the clamp below, and the result can equal
    // length. A zero length makes r NaN, which MinFloat turns into 0.
    const float r = t - std::floor(t / length) * length;
    return r < 0.0f ? 0.0f : MinFloat(r, length);
}

float Mathf::PingPong(float t, float length)
{
    RunClassConstructorCheck(GetClass());
    // A triangle wave with period twice the length: for t = 4 and length = 3, Repeat(4, 6) is 4,
    // its distance from 3 is 1, and the result is 2.
    return length - std::fabs(Repeat(t, length + length) - length);
}

float Mathf::GammaToLinearSpace(float value)
{
    return s_GammaToLinear.Resolve()(value);
}

void Mathf::StaticConstructor()
{
    // Must come before the next line: until the limits are set, the flag reads false and both
    // floats are zero, so the epsilon would be stored as zero.
    RunClassConstructorCheck(FloatLimits::GetClass());
    s_Epsilon = FloatLimits::s_FlushToZero ? FloatLimits::s_MinNormal : FloatLimits::s_MinDenormal;
}

namespace
{
osk::Class* Int32ArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().int32, 1);
}
} // namespace

OSK_DEFINE_CLASS(Mathf, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    d.Field("Epsilon", &Mathf::s_Epsilon, osk::kInitOnly);
    d.ClassConstructor(&Mathf::StaticConstructor);
    OSK_METHOD(Sin, "f");
    OSK_METHOD(Cos, "f");
    OSK_METHOD(Tan, "f");
    OSK_METHOD(Acos, "f");
    OSK_METHOD(Atan, "f");
    OSK_METHOD(Abs, "f");
    OSK_METHOD(MinFloat, "a", "b");
    OSK_METHOD(Max, "a", "b");
    OSK_METHOD(MinInt, "a", "b");
    OSK_METHOD(MaxInt, "a", "b");
    OSK_METHOD(MaxIntArray, osk::Param("values", &Int32ArrayClass));
    OSK_METHOD(Floor, "f");
    OSK_METHOD(FloorToInt, "f");
    OSK_METHOD(RoundToInt, "f");
    OSK_METHOD(Sign, "f");
    OSK_METHOD(ClampFloat, "value", "min", "max");
    OSK_METHOD(ClampInt, "value", "min", "max");
    OSK_METHOD(Clamp01, "value");
    OSK_METHOD(Lerp, "a", "b", "t");
    OSK_METHOD(Approximately, "a", "b");
    OSK_METHOD(Repeat, "t", "length");
    OSK_METHOD(PingPong, "t", "length");
    OSK_METHOD(GammaToLinearSpace, "value");
}
} // namespace TevraEngine

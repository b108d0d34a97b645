#pragma once
// TevraEngine.Mathf: the static float routines of scripts, and the internal float limits
// (FloatLimits) its epsilon comes from. Single precision throughout, except where a routine says
// it goes through double.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct FloatLimits : osk::Object
{
    OSK_CLASS(osk::Object);
    static volatile float s_MinNormal;   // 1.17549435e-38, bit pattern 0x00800000
    static volatile float s_MinDenormal; // 1.40129846e-45, bit pattern 1
    static bool s_FlushToZero;

    static void StaticConstructor();
};

struct Mathf : osk::Object
{
    OSK_CLASS(osk::Object);
    static float s_Epsilon;

    static float Sin(float f);
    static float Cos(float f);
    static float Tan(float f);
    static float Acos(float f);
    static float Atan(float f);
    static float Abs(float f);
    static float MinFloat(float a, float b);
    static float Max(float a, float b);
    static int32_t MinInt(int32_t a, int32_t b);
    static int32_t MaxInt(int32_t a, int32_t b);
    static int32_t MaxIntArray(osk::Array* values);
    static float Floor(float f);
    static int32_t FloorToInt(float f);
    static int32_t RoundToInt(float f);
    static float Sign(float f);
    static float ClampFloat(float value, float min, float max);
    static int32_t ClampInt(int32_t value, int32_t min, int32_t max);
    static float Clamp01(float value);
    static float Lerp(float a, float b, float t);
    static bool Approximately(float a, float b);
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static float GammaToLinearSpace(float value);

    static void StaticConstructor();
};
} // namespace TevraEngine

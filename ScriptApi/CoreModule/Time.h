#pragma once
// TevraEngine.Time, TevraEngine.Screen, TevraEngine.QualitySettings and TevraEngine.Random: static
// script classes whose members each forward to one internal call.
#include <cstdint>
#include "ScriptApi/CoreModule/Rect.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Time
{
    static float get_time();
    static float get_deltaTime();
    static void set_timeScale(float value);
    static float get_realtimeSinceStartup();

    static void Define(osk::Image& image);
};

struct Screen
{
    static int32_t get_width();
    static int32_t get_height();
    static Rect get_safeArea();

    static void Define(osk::Image& image);
};

struct QualitySettings
{
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges);
    static int32_t get_activeColorSpace();

    static void Define(osk::Image& image);
};

struct Random
{
    static float Range(float min, float max);
    // From min up to but excluding max (see the native rule for min >= max).
    static int32_t RangeInt(int32_t min, int32_t max);
    static float get_value();
    static Vector3 get_insideUnitSphere();
    static Vector2 GetRandomUnitCircle();

    static void Define(osk::Image& image);
};
} // namespace TevraEngine

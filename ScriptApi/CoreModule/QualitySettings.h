#pragma once
// TevraEngine.QualitySettings: the quality level and the project's colour space.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct QualitySettings : osk::Object
{
    OSK_CLASS(osk::Object);
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges);
    // 0 gamma, 1 linear.
    static int32_t get_activeColorSpace();
};
} // namespace TevraEngine

#pragma once
// TevraEngine.QualitySettings: the quality level and the project's colour space.
#include <cstdint>

namespace osk
{
struct Image;
}

namespace TevraEngine
{
struct QualitySettings
{
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges);
    // 0 gamma, 1 linear.
    static int32_t get_activeColorSpace();

    static void Define(osk::Image& image);
};
} // namespace TevraEngine

#pragma once
// TevraEngine.Screen: the screen's size and safe area in pixels.
#include <cstdint>
#include "ScriptApi/CoreModule/Rect.h"

namespace TevraEngine
{
struct Screen
{
    static int32_t get_width();
    static int32_t get_height();
    static Rect get_safeArea();

    static void Define(osk::Image& image);
};
} // namespace TevraEngine

#pragma once
// TevraEngine.Screen: the screen's size and safe area in pixels.
#include <cstdint>
#include "ScriptApi/CoreModule/Rect.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Screen : osk::Object
{
    OSK_CLASS(osk::Object);
    static int32_t get_width();
    static int32_t get_height();
    static Rect get_safeArea();
};
} // namespace TevraEngine

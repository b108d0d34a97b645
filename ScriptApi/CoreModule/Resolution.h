#pragma once
// TevraEngine.Resolution: a screen mode, its width and height in pixels and its refresh rate.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Resolution
{
    OSK_STRUCT;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RefreshRate;

    // "<width> x <height> @ <refresh rate>Hz".
    osk::String* ToString() const;
};
static_assert(sizeof(Resolution) == 12, "three 32-bit integers");
} // namespace TevraEngine

#pragma once
// TevraEngine.Resolution: a screen mode, its width and height in pixels and its refresh rate.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
}

namespace TevraEngine
{
struct Resolution
{
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RefreshRate;

    static osk::Class* s_Class;

    // "<width> x <height> @ <refresh rate>Hz".
    static osk::String* ToString(const Resolution* self);
};
static_assert(sizeof(Resolution) == 12, "three 32-bit integers");
} // namespace TevraEngine

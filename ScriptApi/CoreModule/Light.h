#pragma once
// TevraEngine.Light, the script side of the light component: reads of its type, cone, colour,
// intensities, reach and shadow type. It adds no instance field.
#include <cstdint>
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"

namespace TevraEngine
{
struct Light : Behaviour
{
    OSK_CLASS(Behaviour);

    // 0 spot, 1 directional, 2 point, 3 rectangle area, 4 disc area.
    static int32_t get_type(Light* self);
    static Color get_color(Light* self);
    static float get_intensity(Light* self);
    static float get_bounceIntensity(Light* self);
    // The area range for area lights.
    static float get_range(Light* self);
    // The full cone in degrees.
    static float get_spotAngle(Light* self);
    // The shadow type; 0 means none.
    static int32_t get_shadows(Light* self);
};
} // namespace TevraEngine

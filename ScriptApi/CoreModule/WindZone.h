#pragma once
// TevraEngine.WindZone: the component that makes wind for particle systems and trees, its mode,
// radius, strength, turbulence and pulse. It adds no field.
#include <cstdint>
#include "ScriptApi/CoreModule/Component.h"

namespace TevraEngine
{
enum class WindZoneMode : int32_t
{
    Directional = 0,
    Spherical = 1,
};

struct WindZone : Component
{
    OSK_CLASS(Component);

    static WindZoneMode get_mode(WindZone* self);
    static void set_mode(WindZone* self, WindZoneMode value);
    static float get_radius(WindZone* self);
    static void set_radius(WindZone* self, float value);
    static float get_windMain(WindZone* self);
    static void set_windMain(WindZone* self, float value);
    static float get_windTurbulence(WindZone* self);
    static void set_windTurbulence(WindZone* self, float value);
    static float get_windPulseMagnitude(WindZone* self);
    static void set_windPulseMagnitude(WindZone* self, float value);
    static float get_windPulseFrequency(WindZone* self);
    static void set_windPulseFrequency(WindZone* self, float value);
};
} // namespace TevraEngine

/*
 * Backs the script properties of WindZone with one getter and one setter each, which
 * RegisterWindZoneBindings files under their script names. A call first turns the script object
 * into the native zone through Self, then reads or writes that zone directly. The float setters
 * pass the value through Usable before storing it, while the mode setter compares against the two
 * enum values itself. A refused value is logged against the zone and the stored one stays. The
 * zone's own setters store whatever they are given, so on this path these checks alone keep
 * unusable values out.
 */
#include "Modules/Wind/WindZoneBindings.h"
#include <cmath>
#include "Modules/Wind/WindZone.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Looks the zone up on every call and caches nothing; callers use the reference without a null
// test because the lookup is the throwing one.
WindZone& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<WindZone>(self).GetNativeObjectOrThrow();
}

// Script code cannot give a zone a value it could not use: NaN and infinities are refused.
bool Usable(WindZone& zone, float value, const char* property)
{
    // Finite values of either sign pass, so any range limit is left to the setter.
    if (std::isfinite(value))
        return true;
    TEVRA_LOG_ERROR_OBJECT(zone.GetInstanceID(), "WindZone.%s: the value is not a finite number; it is unchanged.",
                           property);
    return false;
}
} // namespace

int32_t WindZone_CUSTOM_get_mode(osk::Object* self)
{
    return Self(self).GetMode();
}

void WindZone_CUSTOM_set_mode(osk::Object* self, int32_t value)
{
    WindZone& zone = Self(self);
    // The parameter is a plain integer, so a number outside the enum can arrive: 2 is logged and
    // the old mode stays.
    if (value != WindZone::kDirectional && value != WindZone::kSpherical)
    {
        TEVRA_LOG_ERROR_OBJECT(zone.GetInstanceID(), "WindZone.mode: %d is not a WindZoneMode; it is unchanged.", value);
        return;
    }
    zone.SetMode(value);
}

float WindZone_CUSTOM_get_radius(osk::Object* self)
{
    return Self(self).GetRadius();
}

void WindZone_CUSTOM_set_radius(osk::Object* self, float value)
{
    WindZone& zone = Self(self);
    // Has to come before the clamp: NaN < 0 is false, so the clamp would let NaN through.
    if (!Usable(zone, value, "radius"))
        return;
    // Negative radii are clamped without a message: -3 is stored as 0, 15 as it is.
    zone.SetRadius(value < 0.0f ? 0.0f : value);
}

float WindZone_CUSTOM_get_windMain(osk::Object* self)
{
    return Self(self).GetWindMain();
}

void WindZone_CUSTOM_set_windMain(osk::Object* self, float value)
{
    // Resolved ahead of the check because Usable needs the zone's instance id for its message.
    WindZone& zone = Self(self);
    if (Usable(zone, value, "windMain"))
        zone.SetWindMain(value);
}

float WindZone_CUSTOM_get_windTurbulence(osk::Object* self)
{
    return Self(self).GetWindTurbulence();
}

void WindZone_CUSTOM_set_windTurbulence(osk::Object* self, float value)
{
    WindZone& zone = Self(self);
    if (Usable(zone, value, "windTurbulence"))
        zone.SetWindTurbulence(value);
}

float WindZone_CUSTOM_get_windPulseMagnitude(osk::Object* self)
{
    return Self(self).GetWindPulseMagnitude();
}

void WindZone_CUSTOM_set_windPulseMagnitude(osk::Object* self, float value)
{
    WindZone& zone = Self(self);
    if (Usable(zone, value, "windPulseMagnitude"))
        zone.SetWindPulseMagnitude(value);
}

float WindZone_CUSTOM_get_windPulseFrequency(osk::Object* self)
{
    return Self(self).GetWindPulseFrequency();
}

void WindZone_CUSTOM_set_windPulseFrequency(osk::Object* self, float value)
{
    WindZone& zone = Self(self);
    // Zero and negative frequencies are finite and stored as given, unlike a negative radius.
    if (Usable(zone, value, "windPulseFrequency"))
        zone.SetWindPulseFrequency(value);
}

void RegisterWindZoneBindings()
{
    // Keep each name paired with its own accessor: getters and setters have different signatures.
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.WindZone::get_mode", &WindZone_CUSTOM_get_mode),
        MakeInternalCallEntry("TevraEngine.WindZone::set_mode", &WindZone_CUSTOM_set_mode),
        MakeInternalCallEntry("TevraEngine.WindZone::get_radius", &WindZone_CUSTOM_get_radius),
        MakeInternalCallEntry("TevraEngine.WindZone::set_radius", &WindZone_CUSTOM_set_radius),
        MakeInternalCallEntry("TevraEngine.WindZone::get_windMain", &WindZone_CUSTOM_get_windMain),
        MakeInternalCallEntry("TevraEngine.WindZone::set_windMain", &WindZone_CUSTOM_set_windMain),
        MakeInternalCallEntry("TevraEngine.WindZone::get_windTurbulence", &WindZone_CUSTOM_get_windTurbulence),
        MakeInternalCallEntry("TevraEngine.WindZone::set_windTurbulence", &WindZone_CUSTOM_set_windTurbulence),
        MakeInternalCallEntry("TevraEngine.WindZone::get_windPulseMagnitude", &WindZone_CUSTOM_get_windPulseMagnitude),
        MakeInternalCallEntry("TevraEngine.WindZone::set_windPulseMagnitude", &WindZone_CUSTOM_set_windPulseMagnitude),
        MakeInternalCallEntry("TevraEngine.WindZone::get_windPulseFrequency", &WindZone_CUSTOM_get_windPulseFrequency),
        MakeInternalCallEntry("TevraEngine.WindZone::set_windPulseFrequency", &WindZone_CUSTOM_set_windPulseFrequency),
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}

/*
 * Exposes the wind zone component to scripts by forwarding each property to the engine. Every
 * accessor resolves its internal call and passes the object along with the value, if there is one.
 * Nothing is stored or checked on this side, so a getter asks the engine again on each call. The
 * registration at the end makes the accessors and the mode enum visible to the script runtime.
 */
#include "ScriptApi/CoreModule/WindZone.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The calls come in pairs, a getter and a setter for each property. The pointer type has to agree
// with the signature text, with two additions the text does not show: the receiver is an explicit
// first argument, and the mode enum travels as int32_t.
InternalCall<int32_t (*)(osk::Object*)> s_GetMode("TevraEngine.WindZone::get_mode()");
InternalCall<void (*)(osk::Object*, int32_t)> s_SetMode("TevraEngine.WindZone::set_mode(TevraEngine.WindZoneMode)");
InternalCall<float (*)(osk::Object*)> s_GetRadius("TevraEngine.WindZone::get_radius()");
InternalCall<void (*)(osk::Object*, float)> s_SetRadius("TevraEngine.WindZone::set_radius(System.Single)");
InternalCall<float (*)(osk::Object*)> s_GetWindMain("TevraEngine.WindZone::get_windMain()");
InternalCall<void (*)(osk::Object*, float)> s_SetWindMain("TevraEngine.WindZone::set_windMain(System.Single)");
InternalCall<float (*)(osk::Object*)> s_GetWindTurbulence("TevraEngine.WindZone::get_windTurbulence()");
InternalCall<void (*)(osk::Object*, float)> s_SetWindTurbulence("TevraEngine.WindZone::set_windTurbulence(System.Single)");
InternalCall<float (*)(osk::Object*)> s_GetWindPulseMagnitude("TevraEngine.WindZone::get_windPulseMagnitude()");
InternalCall<void (*)(osk::Object*, float)> s_SetWindPulseMagnitude("TevraEngine.WindZone::set_windPulseMagnitude(System.Single)");
InternalCall<float (*)(osk::Object*)> s_GetWindPulseFrequency("TevraEngine.WindZone::get_windPulseFrequency()");
InternalCall<void (*)(osk::Object*, float)> s_SetWindPulseFrequency("TevraEngine.WindZone::set_windPulseFrequency(System.Single)");
} // namespace

WindZoneMode WindZone::get_mode(WindZone* self)
{
    // The cast does not check the range; a number without an enumerator would pass through
    // unchanged.
    return static_cast<WindZoneMode>(s_GetMode.Resolve()(self));
}

void WindZone::set_mode(WindZone* self, WindZoneMode value)
{
    // Converts back to the integer that the function pointer takes, the reverse of get_mode.
    s_SetMode.Resolve()(self, static_cast<int32_t>(value));
}

float WindZone::get_radius(WindZone* self)
{
    return s_GetRadius.Resolve()(self);
}

void WindZone::set_radius(WindZone* self, float value)
{
    // The value goes on as given, without clamping, as in the other float setters.
    s_SetRadius.Resolve()(self, value);
}

float WindZone::get_windMain(WindZone* self)
{
    return s_GetWindMain.Resolve()(self);
}

void WindZone::set_windMain(WindZone* self, float value)
{
    s_SetWindMain.Resolve()(self, value);
}

float WindZone::get_windTurbulence(WindZone* self)
{
    return s_GetWindTurbulence.Resolve()(self);
}

void WindZone::set_windTurbulence(WindZone* self, float value)
{
    s_SetWindTurbulence.Resolve()(self, value);
}

float WindZone::get_windPulseMagnitude(WindZone* self)
{
    return s_GetWindPulseMagnitude.Resolve()(self);
}

void WindZone::set_windPulseMagnitude(WindZone* self, float value)
{
    s_SetWindPulseMagnitude.Resolve()(self, value);
}

float WindZone::get_windPulseFrequency(WindZone* self)
{
    return s_GetWindPulseFrequency.Resolve()(self);
}

void WindZone::set_windPulseFrequency(WindZone* self, float value)
{
    s_SetWindPulseFrequency.Resolve()(self, value);
}

// Registers the names of the values, so that the mode has a proper enum type on the script side
// although it crosses the internal call as an integer.
OSK_DEFINE_ENUM(WindZoneMode, kCoreModuleImageName, "TevraEngine")
{
    OSK_ENUM_VALUE(Directional);
    OSK_ENUM_VALUE(Spherical);
}

// The accessors are static functions with self in front, so each one is marked kReceiverFirst to
// be callable as an instance method. Setters also name their one script parameter; self is not
// named.
OSK_DEFINE_CLASS(WindZone, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    OSK_METHOD(get_mode, kReceiverFirst);
    OSK_METHOD(set_mode, "value", kReceiverFirst);
    OSK_METHOD(get_radius, kReceiverFirst);
    OSK_METHOD(set_radius, "value", kReceiverFirst);
    OSK_METHOD(get_windMain, kReceiverFirst);
    OSK_METHOD(set_windMain, "value", kReceiverFirst);
    OSK_METHOD(get_windTurbulence, kReceiverFirst);
    OSK_METHOD(set_windTurbulence, "value", kReceiverFirst);
    OSK_METHOD(get_windPulseMagnitude, kReceiverFirst);
    OSK_METHOD(set_windPulseMagnitude, "value", kReceiverFirst);
    OSK_METHOD(get_windPulseFrequency, kReceiverFirst);
    OSK_METHOD(set_windPulseFrequency, "value", kReceiverFirst);
}
} // namespace TevraEngine

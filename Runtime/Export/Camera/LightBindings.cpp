/*
 * Reads a light's settings for scripts: each getter resolves the script light through one shared
 * helper, which raises before any setting is read, and then takes a single value from the light's
 * shared data.
 */
#include "Runtime/Export/Camera/LightBindings.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingValueArgument.h"

namespace
{
// Callers take one value from the returned reference within the same expression and keep no hold
// on it.
const SharedLightData& Data(osk::Object* self)
{
    return ScriptingObjectArgument<Light>(self).GetNativeObjectOrThrow()->GetLightData();
}
} // namespace

int32_t Light_get_shadows(osk::Object* self)
{
    return Data(self).m_Shadows.m_Type;
}

int32_t Light_get_type(osk::Object* self)
{
    return Data(self).m_Type;
}

float Light_get_spotAngle(osk::Object* self)
{
    return Data(self).m_SpotAngle;
}

void Light_get_color_Injected(osk::Object* self, void* color)
{
    WriteScriptValue(color, Data(self).m_Color);
}

float Light_get_intensity(osk::Object* self)
{
    return Data(self).m_Intensity;
}

float Light_get_bounceIntensity(osk::Object* self)
{
    return Data(self).m_BounceIntensity;
}

float Light_get_range(osk::Object* self)
{
    // Asked of a method instead of a field, because which range applies depends on the type of the
    // light.
    return Data(self).GetReach();
}

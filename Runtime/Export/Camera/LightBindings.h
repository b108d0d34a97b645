#pragma once
// Internal-call bodies of TevraEngine.Light: reads of the light's settings. A null or destroyed
// light raises System.NullReferenceException.
#include <cstdint>

namespace osk
{
struct Object;
} // namespace osk

int32_t Light_get_shadows(osk::Object* self);
int32_t Light_get_type(osk::Object* self);
float Light_get_spotAngle(osk::Object* self);
void Light_get_color_Injected(osk::Object* self, void* color);
float Light_get_intensity(osk::Object* self);
float Light_get_bounceIntensity(osk::Object* self);
// The area range for rectangle and disc lights, the range otherwise.
float Light_get_range(osk::Object* self);

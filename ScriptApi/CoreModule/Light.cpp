/*
 * Reads a light component's properties straight from the engine. Each getter resolves its internal
 * call and passes the script object itself, from which the engine finds the native light; nothing
 * is cached on the C++ side. LightDataGI.cpp builds its baking records from these values.
 */
#include "ScriptApi/CoreModule/Light.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<int32_t (*)(osk::Object*)> s_GetType("TevraEngine.Light::get_type()");
// The colour comes back through an address rather than as a return value, hence the void result
// and the second parameter.
InternalCall<void (*)(osk::Object*, void*)> s_GetColor("TevraEngine.Light::get_color_Injected(TevraEngine.Color&)");
InternalCall<float (*)(osk::Object*)> s_GetIntensity("TevraEngine.Light::get_intensity()");
InternalCall<float (*)(osk::Object*)> s_GetBounceIntensity("TevraEngine.Light::get_bounceIntensity()");
InternalCall<float (*)(osk::Object*)> s_GetRange("TevraEngine.Light::get_range()");
InternalCall<float (*)(osk::Object*)> s_GetSpotAngle("TevraEngine.Light::get_spotAngle()");
InternalCall<int32_t (*)(osk::Object*)> s_GetShadows("TevraEngine.Light::get_shadows()");
} // namespace

int32_t Light::get_type(Light* self)
{
    return s_GetType.Resolve()(self);
}

Color Light::get_color(Light* self)
{
    Color color;
    // Cleared first, so the result is defined even if the call returns without writing the colour.
    std::memset(&color, 0, sizeof(color));
    s_GetColor.Resolve()(self, &color);
    return color;
}

float Light::get_intensity(Light* self)
{
    return s_GetIntensity.Resolve()(self);
}

float Light::get_bounceIntensity(Light* self)
{
    return s_GetBounceIntensity.Resolve()(self);
}

float Light::get_range(Light* self)
{
    return s_GetRange.Resolve()(self);
}

float Light::get_spotAngle(Light* self)
{
    return s_GetSpotAngle.Resolve()(self);
}

int32_t Light::get_shadows(Light* self)
{
    return s_GetShadows.Resolve()(self);
}

// The getters are static functions that take the light as their first argument; kReceiverFirst
// tells the runtime to treat that argument as the script method's receiver.
OSK_DEFINE_CLASS(Light, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    OSK_METHOD(get_type, kReceiverFirst);
    OSK_METHOD(get_color, kReceiverFirst);
    OSK_METHOD(get_intensity, kReceiverFirst);
    OSK_METHOD(get_bounceIntensity, kReceiverFirst);
    OSK_METHOD(get_range, kReceiverFirst);
    OSK_METHOD(get_spotAngle, kReceiverFirst);
    OSK_METHOD(get_shadows, kReceiverFirst);
}
} // namespace TevraEngine

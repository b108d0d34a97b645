/*
 * Makes a light's settings animatable by filling a property table with one getter and one setter
 * per property name. An accessor receives a plain Object, treats it as a Light and exchanges a
 * single float with it, reading from the light and writing through its setters. One table instance
 * is shared through a file-level pointer: registration creates it and passes it to the animation
 * interface, and unregistration deletes it, so those two calls bound the time in which the pointer
 * can be used.
 */
#include "Runtime/Camera/Lights/LightAnimationBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/Animation/PropertyTableBinding.h"
#include "Runtime/Camera/Lights/Light.h"

namespace
{
// The cast is unchecked, so the target must really be a Light; the binding is registered for that
// type.
Light& AsLight(Object& target)
{
    return static_cast<Light&>(target);
}

// kChannel indexes the floats of the colour, 0 to 3 for r, g, b and a as registered below.
template <int kChannel>
float GetColorChannel(Object& target)
{
    return AsLight(target).GetColor().GetPtr()[kChannel];
}

// Reads the whole colour, replaces one float and sets it all back, so the other three channels
// keep the values they had at the read.
template <int kChannel>
void SetColorChannel(Object& target, float value)
{
    ColorRGBAf color = AsLight(target).GetColor();
    color.GetPtr()[kChannel] = value;
    AsLight(target).SetColor(color);
}

float GetCookieSize(Object& target) { return AsLight(target).GetLightData().m_CookieSize; }
void SetCookieSize(Object& target, float value) { AsLight(target).SetCookieSize(value); }
float GetDrawHalo(Object& target) { return AsLight(target).GetLightData().m_DrawHalo ? 1.0f : 0.0f; }
// The switch arrives as a float: values more than 0.001 away from zero on either side turn the
// halo on, so 0.5 and -1 are on while 0.0005 is off.
void SetDrawHalo(Object& target, float value) { AsLight(target).SetDrawHalo(value < -0.001f || value > 0.001f); }
float GetIntensity(Object& target) { return AsLight(target).GetIntensity(); }
void SetIntensity(Object& target, float value) { AsLight(target).SetIntensity(value); }
float GetRange(Object& target) { return AsLight(target).GetLightData().GetReach(); }
void SetRange(Object& target, float value) { AsLight(target).SetRange(value); }
float GetShadowStrength(Object& target) { return AsLight(target).GetLightData().m_Shadows.m_Strength; }
void SetShadowStrength(Object& target, float value) { AsLight(target).SetShadowStrength(value); }
float GetShadowBias(Object& target) { return AsLight(target).GetLightData().m_Shadows.m_Bias; }
void SetShadowBias(Object& target, float value) { AsLight(target).SetShadowBias(value); }
float GetShadowNormalBias(Object& target) { return AsLight(target).GetLightData().m_Shadows.m_NormalBias; }
void SetShadowNormalBias(Object& target, float value) { AsLight(target).SetShadowNormalBias(value); }
float GetShadowNearPlane(Object& target) { return AsLight(target).GetLightData().m_Shadows.m_NearPlane; }
void SetShadowNearPlane(Object& target, float value) { AsLight(target).SetShadowNearPlane(value); }
float GetSpotAngle(Object& target) { return AsLight(target).GetSpotAngle(); }
void SetSpotAngle(Object& target, float value) { AsLight(target).SetSpotAngle(value); }
float GetColorTemperature(Object& target) { return AsLight(target).GetLightData().m_ColorTemperature; }
void SetColorTemperature(Object& target, float value) { AsLight(target).SetColorTemperature(value); }

class LightPropertyBinding : public PropertyTableBinding<Light>
{
public:
    LightPropertyBinding()
    {
        // An accessor carries one float, so a colour needs four entries. The template index and
        // the name's suffix must stay in step.
        m_Table.Register("m_Color.r", kGenericPropertyFloat, &GetColorChannel<0>, &SetColorChannel<0>);
        m_Table.Register("m_Color.g", kGenericPropertyFloat, &GetColorChannel<1>, &SetColorChannel<1>);
        m_Table.Register("m_Color.b", kGenericPropertyFloat, &GetColorChannel<2>, &SetColorChannel<2>);
        m_Table.Register("m_Color.a", kGenericPropertyFloat, &GetColorChannel<3>, &SetColorChannel<3>);
        m_Table.Register("m_CookieSize", kGenericPropertyFloat, &GetCookieSize, &SetCookieSize);
        // Registered as a bool, though its accessors still exchange floats; the getter returns
        // exactly 0 or 1.
        m_Table.Register("m_DrawHalo", kGenericPropertyBool, &GetDrawHalo, &SetDrawHalo);
        m_Table.Register("m_Intensity", kGenericPropertyFloat, &GetIntensity, &SetIntensity);
        m_Table.Register("m_Range", kGenericPropertyFloat, &GetRange, &SetRange);
        m_Table.Register("m_Shadows.m_Strength", kGenericPropertyFloat, &GetShadowStrength, &SetShadowStrength);
        m_Table.Register("m_Shadows.m_Bias", kGenericPropertyFloat, &GetShadowBias, &SetShadowBias);
        m_Table.Register("m_Shadows.m_NormalBias", kGenericPropertyFloat, &GetShadowNormalBias, &SetShadowNormalBias);
        m_Table.Register("m_Shadows.m_NearPlane", kGenericPropertyFloat, &GetShadowNearPlane, &SetShadowNearPlane);
        m_Table.Register("m_SpotAngle", kGenericPropertyFloat, &GetSpotAngle, &SetSpotAngle);
        m_Table.Register("m_ColorTemperature", kGenericPropertyFloat, &GetColorTemperature, &SetColorTemperature);
    }
};

// Owned here, and non-null from a successful registration until the next unregistration.
LightPropertyBinding* s_LightBinding = nullptr;
} // namespace

void RegisterLightAnimationBindings()
{
    IAnimation* animation = GetAnimationInterface();
    // Testing the pointer too keeps a repeated call from leaking the first table. Without an
    // interface nothing is allocated, so a later call can still succeed.
    if (animation == nullptr || s_LightBinding != nullptr)
        return;
    s_LightBinding = TEVRA_NEW(LightPropertyBinding, kMemAnimation)();
    animation->RegisterBinding(TypeOf<Light>(), kLightPropertyBinding, s_LightBinding);
}

void UnregisterLightAnimationBindings()
{
    if (s_LightBinding == nullptr)
        return;
    TEVRA_DELETE(s_LightBinding, kMemAnimation);
    // Cleared so that GetLightAnimationBinding returns null and a later registration can build a
    // new table.
    s_LightBinding = nullptr;
}

IAnimationBinding* GetLightAnimationBinding()
{
    return s_LightBinding;
}

/*
 * Turns a camera's shadow culling data into a fade centre for the device and a scale and bias to
 * apply to distance. SetupCameraShadowFade runs the whole chain (sphere, parameters, device slot,
 * vector) at full strength; the steps can also be called one by one, with a light's own strength.
 */
#include "Runtime/Camera/Shadows/ShadowFade.h"
#include <limits>
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

namespace
{
BuiltinVectorSlot s_ShadowFadeCenterAndType("tevra_ShadowFadeCenterAndType");
}

void GetShadowFadeSphere(const ShadowCullData& data, Vector4f& sphere, float& shadowDistance, float& fadeDistance)
{
    if (data.useStableFitSphere)
        sphere = Vector4f(data.stableFitCenter.x, data.stableFitCenter.y, data.stableFitCenter.z, 1.0f);
    else
        sphere = Vector4f(0, 0, 0, 0);
    shadowDistance = data.shadowDistance;
    fadeDistance = data.useStableFitSphere ? data.stableFitRadius : data.shadowDistance;
}

ShadowFadeParameters GetCameraShadowFade(const ShadowCullData& data)
{
    ShadowFadeParameters fade;
    GetShadowFadeSphere(data, fade.centerAndType, fade.shadowDistance, fade.fadeDistance);
    fade.cameraFar = data.farClip;
    return fade;
}

Vector4f CalculateShadowFade(float cameraFar, float strength, float shadowDistance, float fadeDistance)
{
    // These starting values mean no shadows: scale 0 and bias 1 give a fade of 1 at every
    // distance.
    Vector4f value(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    if (fadeDistance > 0.0f)
    {
        value.y = shadowDistance > 0.0f ? cameraFar / shadowDistance : std::numeric_limits<float>::infinity();
        // Stable fit with shadow distance 100 and radius 80: start 60, length 20, scale 0.05, bias
        // -3, so the fade is 0 at 60 and 1 at 80.
        const float start = fadeDistance - 0.2f * shadowDistance;
        const float length = fadeDistance - start;
        value.z = length > 0.0f ? 1.0f / length : 0.0f;
        value.w = length > 0.0f ? -start * value.z : 1.0f;
    }
    return value;
}

Vector4f CalculateShadowFade(const ShadowFadeParameters& fade, float strength)
{
    return CalculateShadowFade(fade.cameraFar, strength, fade.shadowDistance, fade.fadeDistance);
}

void SetShadowFadeCenter(GfxDevice& device, const ShadowFadeParameters& fade)
{
    s_ShadowFadeCenterAndType.Set(device, fade.centerAndType);
}

Vector4f SetupCameraShadowFade(const CullResults& results)
{
    // The device keeps whatever centre it had on this path; with scale 0 the distance measured
    // from it has no effect.
    if (results.shadowCullData == nullptr)
        return CalculateShadowFade(0.0f, 1.0f, 0.0f, 0.0f);
    const ShadowFadeParameters fade = GetCameraShadowFade(*results.shadowCullData);
    if (IsGfxDevice())
        SetShadowFadeCenter(GetGfxDevice(), fade);
    return CalculateShadowFade(fade, 1.0f);
}

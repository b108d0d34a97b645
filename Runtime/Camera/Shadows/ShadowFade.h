#pragma once
// Shadows fade out before the shadow distance rather than stop at it. The lit passes read, per
// camera, the point the fade is measured from with its kind ("tevra_ShadowFadeCenterAndType":
// the stable fit's sphere centre with w = 1, or w = 0 for the view depth) and, per light, the
// fade's scale and bias in z and w of "_LightShadowData":
//
//   const ShadowFadeParameters fade = GetCameraShadowFade(*results.shadowCullData);
//   SetShadowFadeCenter(device, fade);
//   Vector4f shadowData = CalculateShadowFade(fade, light strength);
//   // in the shader: shadow = mix(shadow, 1, clamp(distance * data.z + data.w, 0, 1))
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class CullResults;
struct ShadowCullData;

struct ShadowFadeParameters
{
    // The stable fit's sphere centre with w = 1, or (0, 0, 0, 0): fade by the view depth.
    Vector4f centerAndType{0, 0, 0, 0};
    float cameraFar = 1000.0f;
    float shadowDistance = 0.0f;
    // Where shadows are gone: the sphere's radius (stable fit) or the shadow distance.
    float fadeDistance = 0.0f;
};

// The fade sphere of a camera's shadow culling: its centre and kind, the shadow distance and the
// distance the fade ends at.
void GetShadowFadeSphere(const ShadowCullData& data, Vector4f& sphere, float& shadowDistance, float& fadeDistance);

ShadowFadeParameters GetCameraShadowFade(const ShadowCullData& data);

// (1 - strength, far / shadow distance, scale, bias): shadows fade out linearly over the last
// fifth of the shadow distance before the fade distance; with no fade distance they are gone.
Vector4f CalculateShadowFade(float cameraFar, float strength, float shadowDistance, float fadeDistance);
Vector4f CalculateShadowFade(const ShadowFadeParameters& fade, float strength);

// Puts the fade centre and kind into the device's built-in "tevra_ShadowFadeCenterAndType".
void SetShadowFadeCenter(GfxDevice& device, const ShadowFadeParameters& fade);

// A render loop's start of its shadowed lights: the camera's fade centre onto the device and the
// fade vector for shadows of full strength ((0, +inf, 0, 1), no shadows, when the cull made no
// shadow culling data).
Vector4f SetupCameraShadowFade(const CullResults& results);

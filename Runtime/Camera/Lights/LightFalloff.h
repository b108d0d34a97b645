#pragma once
// The engine's light falloff curve and the small light tests culling shares: the falloff the
// attenuation texture and the GI kit's table are sampled from, the attenuation estimate and
// render-mode bias that rank an object's lights, and the range test lights must pass to be culled.
//
//   float f = LightFalloff(distanceSquared / (range * range));
//   float score = importance * estimate[lane] + LightRenderModeBias(renderMode);
//
// Pure functions, safe on any thread.
#include <cstdint>

class SharedLightData;

// x is the squared distance over the squared range: 1 / (25 x + 1), fading linearly to 0 between
// x = 0.64 and x = 1, and 0 beyond.
float LightFalloff(float x);

// 1 / (1 + 25 d² / r²) in each of four lanes.
void LightAttenuationEstimate(const float distanceSquared[4], const float rangeSquared[4], float out[4]);
inline float LightAttenuationEstimate1(float distanceSquared, float rangeSquared)
{
    return 1.0f / (1.0f + 25.0f * distanceSquared / rangeSquared);
}

// 0 for auto, +1000 for important, -1000 for not important; any other render mode counts as auto.
float LightRenderModeBias(int32_t renderMode);

// False for a spot light whose range or spot angle is below 0.001 and for a point light whose
// range is below 1e-8; true otherwise (also for a NaN range).
bool IsLightRangeValid(const SharedLightData& light);

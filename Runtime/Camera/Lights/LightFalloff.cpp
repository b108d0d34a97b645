#include "Runtime/Camera/Lights/LightFalloff.h"
#include <bit>
#include "Runtime/Camera/Lights/SharedLightData.h"

namespace
{
// The fade starts just above 0.64 and spans the rest of the way to 1; the two constants are the
// exact floats the attenuation texture was always sampled with.
const float kFadeStart = std::bit_cast<float>(0x3F23D70Bu);
const float kFadeSpan = std::bit_cast<float>(0xBEB851EAu);
const float kRenderModeBias[3] = {0.0f, 1000.0f, -1000.0f};
} // namespace

float LightFalloff(float x)
{
    const float a = 1.0f / (x * 25.0f + 1.0f);
    if (x < kFadeStart)
        return a;
    if (x > 1.0f)
        return 0.0f;
    return a * ((x - kFadeStart) / kFadeSpan + 1.0f);
}

void LightAttenuationEstimate(const float distanceSquared[4], const float rangeSquared[4], float out[4])
{
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = 1.0f / (1.0f + 25.0f * distanceSquared[lane] / rangeSquared[lane]);
}

float LightRenderModeBias(int32_t renderMode)
{
    // Render modes come from stored data: an unknown one must not index past the table.
    if (renderMode < 0 || renderMode > 2)
        return kRenderModeBias[0];
    return kRenderModeBias[renderMode];
}

bool IsLightRangeValid(const SharedLightData& light)
{
    if (light.m_Type == kLightSpot)
        return !(light.m_Range < 0.001f) && !(light.m_SpotAngle < 0.001f);
    if (light.m_Type == kLightPoint)
        return !(light.m_Range < 1e-8f);
    return true;
}

#include "Platform/GIKit/DirectLight.h"
#include <algorithm>
#include <cmath>

namespace Enlighten
{
namespace
{
float DirectLightDot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The unit direction from the point towards the light and the share of the light's colour that
// arrives there (falloff and cone); false when nothing arrives.
bool DirectLightArrival(const InputLightState& light, const float* position, float toLight[3], float& share)
{
    share = 1.0f;
    if (light.m_Kind == kInputLightDirectional)
    {
        const float length = std::sqrt(DirectLightDot(light.m_Direction, light.m_Direction));
        if (!(length > 0.0f))
            return false;
        for (int i = 0; i < 3; ++i)
            toLight[i] = -light.m_Direction[i] / length;
        return true;
    }
    if (position == nullptr || (light.m_Kind != kInputLightPoint && light.m_Kind != kInputLightSpot))
        return false;
    float offset[3];
    for (int i = 0; i < 3; ++i)
        offset[i] = light.m_Position[i] - position[i];
    const float distance = std::sqrt(DirectLightDot(offset, offset));
    if (!(light.m_Range > 0.0f) || !(distance > 0.0f))
        return false;
    for (int i = 0; i < 3; ++i)
        toLight[i] = offset[i] / distance;
    share = EvaluateInputLightFalloff(light.m_Falloff, distance / light.m_Range);
    if (light.m_Kind == kInputLightSpot)
    {
        const float length = std::sqrt(DirectLightDot(light.m_Direction, light.m_Direction));
        if (!(length > 0.0f))
            return false;
        // The angle between the spot's axis and the way from the light to the point, against the
        // half-angles of the cones: full light inside the inner one, none outside the outer one.
        const float cosine = -DirectLightDot(toLight, light.m_Direction) / length;
        const float cosOuter = std::cos(light.m_OuterAngle * 0.5f);
        const float cosInner = std::max(std::cos(light.m_InnerAngle * 0.5f), cosOuter);
        const float cone = cosInner - cosOuter > 1e-6f ? (cosine - cosOuter) / (cosInner - cosOuter)
                                                       : (cosine >= cosOuter ? 1.0f : 0.0f);
        share *= std::clamp(cone, 0.0f, 1.0f);
    }
    return std::isfinite(share) && share > 0.0f;
}
} // namespace

void AddDirectLightAtSurface(const InputLightState& light, const float position[3], const float normal[3], float rgb[3])
{
    float toLight[3];
    float share = 0.0f;
    if (!DirectLightArrival(light, position, toLight, share))
        return;
    const float cosine = DirectLightDot(normal, toLight);
    if (!(cosine > 0.0f))
        return;
    for (int c = 0; c < 3; ++c)
        rgb[c] += light.m_Colour[c] * share * cosine;
}

void AddDirectLightToProbe(const InputLightState& light, const float* position, float coefficients[27])
{
    float d[3];
    float share = 0.0f;
    if (!DirectLightArrival(light, position, d, share))
        return;
    // The basis at the light's direction (each term times its normalisation), scaled so that a
    // probe converted like the kit's constant environment term (each coefficient times its
    // band's convolution weight) lights a surface facing the light with the light's colour.
    const float x = d[0], y = d[1], z = d[2];
    const float basis[9] = {
        0.2820948f,
        -y * 0.48860252f,
        z * 0.48860252f,
        -x * 0.48860252f,
        x * y * 1.0925485f,
        -y * z * 1.0925485f,
        (z * z - 0.33333334f) * 0.9461747f,
        -x * z * 1.0925485f,
        (x * x - y * y) * 0.54627424f,
    };
    constexpr float kDirectionalScale = 2.956793f;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            coefficients[c * 9 + k] += basis[k] * light.m_Colour[c] * share * kDirectionalScale;
}
} // namespace Enlighten

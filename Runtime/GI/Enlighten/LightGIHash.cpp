/*
 * Reduces what a light contributes to GI to one 128-bit hash, so that two states can be compared
 * by value. The fields are chained in a fixed order, each step seeded by the one before. Placement
 * is rounded first, while the other fields enter with their exact bytes.
 */
#include "Runtime/GI/Enlighten/LightGIHash.h"
#include <cmath>
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
void LightGIHashInto(Hash128& hash, const void* bytes, size_t size)
{
    SpookyHash::Hash128(bytes, size, &hash.hashData.u64[0], &hash.hashData.u64[1]);
}

// Rounds to thousandths: 1.2344 becomes 1234 and 1.2346 becomes 1235. NaN fails the first
// comparison, which is negated for that reason, and yields 0.
int32_t LightGIHashQuantise(float value)
{
    const double scaled = double(value) * 1000.0 + 0.5;
    // Out-of-range and non-finite values saturate instead of overflowing the conversion.
    if (!(scaled > -2147483648.0))
        return std::isnan(scaled) ? 0 : INT32_MIN;
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    return int32_t(scaled);
}
} // namespace

Hash128 GetQuantisedGIHash(const float* values, int count)
{
    Hash128 hash;
    for (int i = 0; i < count; ++i)
    {
        // Each value is chained onto the last, so the order counts; a count of 0 gives the default
        // hash.
        const int32_t quantised = LightGIHashQuantise(values[i]);
        LightGIHashInto(hash, &quantised, sizeof(quantised));
    }
    return hash;
}

Hash128 GetLightGIHash(const SharedLightData& light)
{
    Hash128 hash;
    LightGIHashInto(hash, &light.m_Type, sizeof(light.m_Type));
    Matrix4x4f placement = light.GetInverseWorldMatrix();
    // A directional light has no position that matters, so the translation column is reset and
    // moving the light leaves the hash alone, while turning it still changes it.
    if (light.m_Type == kLightDirectional)
    {
        placement.Get(0, 3) = 0.0f;
        placement.Get(1, 3) = 0.0f;
        placement.Get(2, 3) = 0.0f;
        placement.Get(3, 3) = 1.0f;
    }
    const Hash128 placementHash = GetQuantisedGIHash(placement.GetPtr(), 16);
    LightGIHashInto(hash, placementHash.hashData.bytes, sizeof(placementHash.hashData.bytes));
    // Not rounded, so even the smallest change of range gives another hash.
    const float range = light.GetReach();
    LightGIHashInto(hash, &range, sizeof(range));
    LightGIHashInto(hash, &light.m_SpotAngle, sizeof(light.m_SpotAngle));
    const ColorRGBAf& colour = light.GetFinalColor();
    LightGIHashInto(hash, &colour, sizeof(colour));
    LightGIHashInto(hash, &light.m_BounceIntensity, sizeof(light.m_BounceIntensity));
    LightGIHashInto(hash, &light.m_Shadows.m_Type, sizeof(light.m_Shadows.m_Type));
    LightGIHashInto(hash, &light.m_ColorTemperature, sizeof(light.m_ColorTemperature));
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Missing settings hash the same as both options switched off.
    const uint8_t flags[2] = {uint8_t(settings != nullptr && settings->GetLightsUseLinearIntensity()),
                              uint8_t(settings != nullptr && settings->GetLightsUseColorTemperature())};
    LightGIHashInto(hash, &flags[0], 1);
    LightGIHashInto(hash, &flags[1], 1);
    // Zero bytes still alter the running hash, so removing or merging these steps would change the
    // results.
    const uint8_t zeros[8] = {};
    LightGIHashInto(hash, zeros, 4);
    LightGIHashInto(hash, zeros, 4);
    LightGIHashInto(hash, zeros, 8);
    return hash;
}

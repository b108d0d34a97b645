/*
 * Turns camera pixels, light settings and device limits into the layout of one shadow map. The
 * calls build on each other: the resolution shift and the device limits go into the size
 * calculation, and that size together with the cascade count gives the map's dimensions and tiles.
 * Cascade splits are worked out separately from the same cascade count. Nothing is kept between
 * calls except what the caller holds, and counts or shifts out of range are brought back into
 * range rather than rejected.
 */
#include "Runtime/Camera/Shadows/ShadowMapLayout.h"
#include <algorithm>
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Shaders/GraphicsCaps.h"

ShadowMapLimits GetShadowMapLimits()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    ShadowMapLimits limits;
    limits.videoMemoryMB = caps.videoMemoryMB;
    limits.maxRenderTextureSize = caps.maxRenderTextureSize;
    limits.maxCubemapSize = caps.maxCubemapSize;
    return limits;
}

int32_t ShadowMapNextPowerOfTwo(int32_t value)
{
    if (value <= 1)
        return 1;
    // The next power of two above 2^30 does not fit a signed 32-bit integer, so larger values stop
    // here.
    if (value > (1 << 30))
        return 1 << 30;
    // Subtracting one first keeps exact powers unchanged. The shifts then copy the top bit into
    // all lower ones: 1025 becomes 1024, fills up to 2047 and returns 2048, while 1024 becomes
    // 1023 and returns 1024.
    uint32_t v = uint32_t(value - 1);
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int32_t(v + 1);
}

int32_t GetMaxShadowMapSize(int32_t lightType, int32_t customResolution, int32_t shift, const ShadowMapLimits& limits)
{
    const bool bigMemory = limits.videoMemoryMB >= 480.0f;
    const int32_t textureLimit = std::min(limits.maxRenderTextureSize, 16384);
    const int32_t cubeLimit = std::min(limits.maxCubemapSize, 16384);
    const bool custom = customResolution > 0;
    switch (lightType)
    {
    case kLightDirectional:
        if (custom)
            return textureLimit;
        return std::min(textureLimit, bigMemory ? (shift == 0 ? 4096 : 2048) : (shift == 0 ? 2048 : 1024));
    case kLightSpot:
        return custom ? textureLimit : std::min(textureLimit, bigMemory ? 2048 : 1024);
    case kLightPoint:
        return custom ? cubeLimit : std::min(cubeLimit, bigMemory ? 1024 : 512);
    default:
        return 16384;
    }
}

int32_t GetShadowResolutionShift(int32_t lightResolution, int32_t qualityResolution)
{
    const int32_t resolution = lightResolution == -1 ? qualityResolution : lightResolution;
    // The highest resolution, 3, gives shift 0 and the full size; 0 gives shift 3, an eighth of
    // it.
    return 3 - std::clamp(resolution, 0, 3);
}

int32_t CalculateShadowMapSize(int32_t lightType, int32_t pixelWidth, int32_t pixelHeight, float screenExtentX,
                               float screenExtentY, int32_t shift, int32_t customResolution,
                               const ShadowMapLimits& limits)
{
    shift = std::clamp(shift, 0, 30);
    const int32_t maximum = GetMaxShadowMapSize(lightType, customResolution, shift, limits);
    const int32_t minimum = lightType == kLightDirectional ? 32 : 16;
    if (lightType != kLightDirectional && lightType != kLightSpot && lightType != kLightPoint)
        return 128;
    int32_t size;
    if (customResolution > 0)
    {
        size = ShadowMapNextPowerOfTwo(customResolution);
    }
    else if (lightType == kLightDirectional)
    {
        const float pixels = float(std::max(pixelWidth, pixelHeight));
        // The product is capped before the cast because a float beyond the integer range has no
        // defined conversion. With 1280 by 720 pixels, 4864 rounds up to 8192, and shift 1 halves
        // that to 4096 before the maximum applies.
        size = ShadowMapNextPowerOfTwo(int32_t(std::min(pixels * 3.8f, 1073741824.0f))) >> shift;
    }
    else
    {
        const float factor = lightType == kLightSpot ? 2.0f : 1.0f;
        const float extent = std::max(float(pixelWidth) * screenExtentX, float(pixelHeight) * screenExtentY);
        size = ShadowMapNextPowerOfTwo(int32_t(std::clamp(factor * extent, 0.0f, 1073741824.0f))) >> shift;
    }
    // The minimum is applied last, so it wins over the maximum: a custom resolution of 8 on a spot
    // light still gives 16.
    return std::max(minimum, std::min(size, maximum));
}

int32_t GetShadowCascadeCount(int32_t lightType, bool orthographicCamera, bool tierCascades, int32_t qualityCascades)
{
    if (lightType != kLightDirectional || orthographicCamera || !tierCascades)
        return 1;
    return qualityCascades == 2 || qualityCascades == 4 ? qualityCascades : 1;
}

ShadowMapDimensions GetShadowMapDimensions(int32_t lightType, int32_t size, int32_t cascadeCount)
{
    ShadowMapDimensions d;
    d.width = size;
    d.height = lightType != kLightPoint && cascadeCount == 2 ? size / 2 : size;
    d.columns = cascadeCount == 2 || cascadeCount == 4 ? 2 : 1;
    d.rows = cascadeCount == 4 ? 2 : 1;
    d.tileWidth = d.width / d.columns;
    d.tileHeight = d.height / d.rows;
    return d;
}

void CalculateShadowCascadeSplits(int32_t cascadeCount, float nearPlane, float shadowDistance, float cascade2Split,
                                  const float cascade4Split[3], float outDistances[5], float outFractions[5])
{
    // Counts other than 2 and 4 become 1, which keeps the index of the closing fraction inside the
    // five entries.
    cascadeCount = cascadeCount == 2 || cascadeCount == 4 ? cascadeCount : 1;
    outFractions[0] = 0.0f;
    if (cascadeCount == 2)
        outFractions[1] = cascade2Split;
    if (cascadeCount == 4)
        for (int i = 0; i < 3; ++i)
            outFractions[1 + i] = cascade4Split[i];
    outFractions[cascadeCount] = 1.0f;
    // With a near plane of 1, a distance of 101 and a two-cascade split of 0.25, the distances are
    // 1, 26 and 101.
    for (int i = 0; i <= cascadeCount; ++i)
        outDistances[i] = nearPlane + (shadowDistance - nearPlane) * outFractions[i];
    for (int i = cascadeCount + 1; i < 5; ++i)
    {
        outDistances[i] = outDistances[i - 1] * 1.01f;
        outFractions[i] = outFractions[i - 1] * 1.01f;
    }
}

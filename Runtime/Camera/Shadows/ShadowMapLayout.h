#pragma once
// How big a light's shadow map is and how it is cut: the texel size from the camera's pixels (or
// the light's screen extent), the device limits, the number of directional cascades, their split
// distances and their tiles in the map.
//
//   ShadowMapLimits limits = GetShadowMapLimits();
//   int size = CalculateShadowMapSize(kLightDirectional, 1280, 720, 0, 0, shift, -1, limits);
//   ShadowMapDimensions d = GetShadowMapDimensions(kLightDirectional, size, cascades);
//
// Pure functions; any thread.
#include <cstdint>

struct ShadowMapLimits
{
    float videoMemoryMB = 512.0f;
    int32_t maxRenderTextureSize = 4096;
    int32_t maxCubemapSize = 4096;
};

// The limits of the current device's capabilities.
ShadowMapLimits GetShadowMapLimits();

// The smallest power of two at or above the value (1 for values below 1).
int32_t ShadowMapNextPowerOfTwo(int32_t value);

// The largest map for the light type: with a custom resolution the device's render-texture
// (cube map for point lights) size, otherwise a size by graphics memory and resolution shift.
int32_t GetMaxShadowMapSize(int32_t lightType, int32_t customResolution, int32_t shift, const ShadowMapLimits& limits);

// The light's resolution shift: 3 − the light's resolution, or the quality level's when the
// light's is −1; resolutions outside 0 to 3 are clamped.
int32_t GetShadowResolutionShift(int32_t lightResolution, int32_t qualityResolution);

// The map's side in texels. Directional lights scale with the camera's larger pixel size, spot
// and point lights with their screen extent (fractions of the screen, the larger of both eyes).
// A custom resolution above 0 replaces the computed size (rounded up to a power of two).
int32_t CalculateShadowMapSize(int32_t lightType, int32_t pixelWidth, int32_t pixelHeight, float screenExtentX,
                               float screenExtentY, int32_t shift, int32_t customResolution,
                               const ShadowMapLimits& limits);

// Cascades a light gets: the quality level's count (1, 2 or 4) for a directional light seen by
// a perspective camera whose tier uses cascaded shadow maps; 1 otherwise.
int32_t GetShadowCascadeCount(int32_t lightType, bool orthographicCamera, bool tierCascades, int32_t qualityCascades);

struct ShadowMapDimensions
{
    int32_t width;
    int32_t height;
    int32_t columns;
    int32_t rows;
    int32_t tileWidth;
    int32_t tileHeight;
};

// Two cascades sit side by side in a map half as high as wide; four in two rows of two.
ShadowMapDimensions GetShadowMapDimensions(int32_t lightType, int32_t size, int32_t cascadeCount);

// The five split distances and fractions of the cascades between the camera's near plane and the
// shadow distance; entries after the last cascade keep growing by 1 %.
void CalculateShadowCascadeSplits(int32_t cascadeCount, float nearPlane, float shadowDistance, float cascade2Split,
                                  const float cascade4Split[3], float outDistances[5], float outFractions[5]);

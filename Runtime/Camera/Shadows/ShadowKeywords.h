#pragma once
// Which shadow keywords a lit pass gets, whether shadows and soft shadows may be drawn at all,
// and which pass of the screen-space shadow collector resolves a light's cascades.
//
//   ShadowSupport support = GetShadowSupport();          // build settings, caps, quality level
//   SetLightShadowKeywords(keywords, type, shadowType, projection, screenSpace,
//                          AreSoftShadowsAllowed(support));
//
// Main thread.
#include <cstdint>

struct ShaderKeywordSet;
class SubShader;

// Keyword bits of the global keyword set.
enum ShadowKeywordBit : int
{
    kShadowKeywordDepth = 5,
    kShadowKeywordScreen = 6,
    kShadowKeywordCube = 7,
    kShadowKeywordSoft = 8,
    kShadowKeywordSplitSpheres = 9,
    kShadowKeywordSingleCascade = 10,
};

struct ShadowSupport
{
    bool hasShadows = true;      // build settings
    bool hasSoftShadows = true;  // build settings
    bool capsShadows = true;     // the device can sample shadow maps
    bool capsSoftShadows = true; // the device may filter them softly
    int32_t qualityShadows = 2;  // 0 off, 1 hard only, 2 hard and soft
    float shadowDistance = 50.0f;
};

// The current project's and device's values.
ShadowSupport GetShadowSupport();

bool AreSoftShadowsAllowed(const ShadowSupport& support);
bool AreShadowsEnabled(const ShadowSupport& support, bool requireDistance);

// Bits 5 to 10 cleared.
void ClearShadowKeywords(ShaderKeywordSet& keywords);
// The soft keyword for soft shadows when allowed, split spheres for stable-fit directional
// lights, then exactly one of screen (a collected mask), cube (point lights) or depth.
void SetLightShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType,
                            int32_t projectionMode, bool screenSpace, bool softAllowed);

// The index of the first pass whose "ShadowmapFilter" tag has that value, or -1.
int FindShadowmapFilterPass(const SubShader& subShader, const char* value);
// The collector pass for a light: soft ones take "PCF_SOFT" (its inverse-projection variant
// first when the camera's explicit perspective projection needs it), hard ones pass 0 or the
// hard inverse-projection variant; a missing tagged pass falls back to pass 0.
int SelectScreenSpaceShadowPass(const SubShader& subShader, bool soft, bool forceInverseProjection);
// Whether the collector uses its soft pass: soft light shadows, soft shadows in the build and on
// the device, quality level 2 and a shadow distance.
bool UsesSoftScreenSpaceShadows(const ShadowSupport& support, int32_t shadowType);

// Logged once while no collector shader is set up; the light then samples its map directly.
void ReportScreenSpaceShadowsDisabled();

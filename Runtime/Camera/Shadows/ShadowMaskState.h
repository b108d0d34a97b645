#pragma once
// The per-light shadow-mask state a lit object is drawn with: which channel of the baked shadow
// mask the light reads ("tevra_OcclusionMaskSelector"), the "SHADOWS_SHADOWMASK" and
// "LIGHTMAP_SHADOW_MIXING" keywords, and the object's shadow-mask texture ("tevra_ShadowMask",
// white when it has none). Also the matrix copy with a mirrored depth axis that shadow rendering
// uses.
//
//   SetupShadowMaskForLight(mixing, *light.data, lightmaps, lightmapCount, node.lightmapIndex,
//                           context, device.GetBuiltinParamValues());
//
// Main thread (the render loops' per-object set-up).
#include <cstddef>
#include <cstdint>
#include "Runtime/Graphics/LightmapSettings/LightmapTextureEntry.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"

class Matrix4x4f;
class SharedLightData;
struct BuiltinShaderValues;
struct ShaderKeywordSet;

// (bake type, mixed lighting mode); (1, 2) is the shadow-mask case.
struct LightBakeMode
{
    int32_t bakeType;
    int32_t mixedLightingMode;
};


LightBakeMode GetLightBakeMode(const SharedLightData& light);
// The occlusion selector and the two keywords for one light.
void SetupLightShadowMaskKeywords(bool mixing, const SharedLightData& light, ShaderKeywordSet& keywords,
                                  BuiltinShaderValues& builtins);
// Binds the lightmap's shadow mask, or white when `use` is clear or it has none; with
// setKeyword, "SHADOWS_SHADOWMASK" follows `use`.
void SetShadowMaskTexture(bool use, const LightmapTextureEntry* lightmaps, size_t lightmapCount,
                          uint32_t lightmapIndex, ShaderKeywordSet& keywords, BuiltinShaderValues& builtins,
                          bool setKeyword);
// Both of the above for a lit object.
void SetupShadowMaskForLight(bool mixing, const SharedLightData& light, const LightmapTextureEntry* lightmaps,
                             size_t lightmapCount, uint32_t lightmapIndex, ShaderKeywordSet& keywords,
                             BuiltinShaderValues& builtins);

// Copies a matrix; with `mirror`, the third element of every column is negated.
void CopyMatrixMirroredZ(bool mirror, const Matrix4x4f& source, Matrix4x4f& destination);

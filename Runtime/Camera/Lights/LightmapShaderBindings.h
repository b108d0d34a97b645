#pragma once
// Binding one renderer's lightmaps for a draw: the baked and real-time lightmap textures as
// built-in textures and the lightmap keywords of the pass, from the frame's lightmap snapshot.
//
//   SetRendererLightmaps(*lightmaps, node.lightmapIndex, node.lightmapIndexDynamic,
//                        pass.keywords, &device.GetBuiltinParamValues());
//
// Main thread (the render loops' per-object set-up).
#include <cstdint>

class SharedLightmapSettingsData;
struct BuiltinShaderValues;
struct ShaderKeywordSet;
struct ShaderPassContext;
struct Vector4f;

// Built-in keyword bits of the lightmap keywords.
enum LightmapKeywordBit : int
{
    kLightmapKeywordOn = 11,
    kLightmapKeywordDirCombined = 12,
    kLightmapKeywordDynamicOn = 13,
};

// Indices 0xFFFE and 0xFFFF mean "no such lightmap". Textures are bound only when `builtins` is
// given (null: keywords only); indices past the snapshot's tables bind no texture.
void SetRendererLightmaps(const SharedLightmapSettingsData& lightmaps, uint16_t bakedIndex, uint16_t realtimeIndex,
                          ShaderKeywordSet& keywords, BuiltinShaderValues* builtins);

// "tevra_Lightmap_HDR" and "tevra_DynamicLightmap_HDR" of the pass context.
void SetLightmapDecodeValues(const Vector4f& baked, const Vector4f& realtime, ShaderPassContext& context);

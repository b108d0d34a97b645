#pragma once
// The one maker of the textures the GI runtime creates for a system: its real-time irradiance and
// directionality outputs and the debug views of its charting, albedo, emission, input lighting
// and baked data. The kind fixes the name suffix, format, lightmap usage mode, colour space,
// wrap (clamp) and filter (point for the texel views).
//
//   Texture2D* irradiance = BuildSystemTexture(64, 64, kGISystemTextureIrradiance);
#include <cstdint>

class Texture2D;
struct MemLabelId;

enum GISystemTextureKind : int32_t
{
    kGISystemTextureCharting = 0,
    kGISystemTextureAlbedo = 1,
    kGISystemTextureEmissive = 2,
    kGISystemTextureIrradiance = 3,
    kGISystemTextureDirectionality = 4,
    kGISystemTextureBaked = 5,
    kGISystemTextureBakedDirectionality = 6,
    kGISystemTextureInputWorkspace = 7,
    kGISystemTextureBakedAlbedo = 9,
    kGISystemTextureBakedEmissive = 10,
    kGISystemTextureBakedCharting = 11,
    kGISystemTextureBakedTexelValidity = 12,
    kGISystemTextureBakedUVOverlap = 13,
    kGISystemTextureBakedLightmapCulling = 14,
};

// A W x H texture of the kind with zeroed texels, uploaded, hidden (flags 61); null when it cannot
// be made. With a label its pixels live under that label. An unknown kind is reported and made as
// an unnamed charting texture.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t kind, const MemLabelId* label = nullptr);

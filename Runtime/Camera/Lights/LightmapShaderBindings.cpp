/*
 * Sets the three lightmap keywords of a draw and, when a table of built-in values is passed,
 * points its texture slots at the baked and real-time entries of the lightmap snapshot. The two
 * indices are judged separately, so a renderer may have either, both or neither. The decode
 * vectors go into the pass context through a separate function that does not depend on the
 * keywords.
 */
#include "Runtime/Camera/Lights/LightmapShaderBindings.h"
#include "Runtime/Graphics/LightmapSettings/SharedLightmapSettingsData.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Indices of the built-in texture table.
constexpr int kLightmapBuiltinLightmap = 12;
constexpr int kLightmapBuiltinLightmapInd = 13;
constexpr int kLightmapBuiltinDynamicLightmap = 15;
constexpr int kLightmapBuiltinDynamicDirectionality = 16;

bool LightmapIndexIsValid(uint16_t index)
{
    // Only the two reserved values count as none; the length of the snapshot's tables is not
    // checked here.
    return index != 0xFFFE && index != 0xFFFF;
}
} // namespace

// Each keyword is either enabled or disabled on every call, so no bit left in the set by an
// earlier renderer survives.
void SetRendererLightmaps(const SharedLightmapSettingsData& lightmaps, uint16_t bakedIndex, uint16_t realtimeIndex,
                          ShaderKeywordSet& keywords, BuiltinShaderValues* builtins)
{
    const bool bakedValid = LightmapIndexIsValid(bakedIndex);
    const bool realtimeValid = LightmapIndexIsValid(realtimeIndex);
    // One valid index of either kind is enough, because baked and real-time lightmaps share this
    // keyword.
    if ((bakedValid || realtimeValid) && lightmaps.m_ModeWord != 2 && lightmaps.m_LightmapsMode == 1)
        keywords.Enable(kLightmapKeywordDirCombined);
    else
        keywords.Disable(kLightmapKeywordDirCombined);

    if (!bakedValid)
    {
        keywords.Disable(kLightmapKeywordOn);
    }
    else
    {
        keywords.Enable(kLightmapKeywordOn);
        // The keyword is already on at this point, so a null table skips just the texture work.
        if (builtins != nullptr)
        {
            const LightmapTextureEntry& entry = lightmaps.GetBakedEntry(bakedIndex);
            SetBuiltinTextureRecord(*builtins, kLightmapBuiltinLightmap, entry.color, kTexDim2D);
            SetBuiltinTextureRecord(*builtins, kLightmapBuiltinLightmapInd, entry.direction, kTexDim2D);
        }
    }

    if (!realtimeValid)
    {
        keywords.Disable(kLightmapKeywordDynamicOn);
    }
    else
    {
        keywords.Enable(kLightmapKeywordDynamicOn);
        if (builtins != nullptr)
        {
            const LightmapTextureEntry& entry = lightmaps.GetRealtimeEntry(realtimeIndex);
            SetBuiltinTextureRecord(*builtins, kLightmapBuiltinDynamicLightmap, entry.color, kTexDim2D);
            // In mode 0 the directionality slot keeps whatever it held before.
            if (lightmaps.m_LightmapsMode != 0)
                SetBuiltinTextureRecord(*builtins, kLightmapBuiltinDynamicDirectionality, entry.direction, kTexDim2D);
        }
    }
}

void SetLightmapDecodeValues(const Vector4f& baked, const Vector4f& realtime, ShaderPassContext& context)
{
    const float bakedValue[4] = {baked.x, baked.y, baked.z, baked.w};
    const float realtimeValue[4] = {realtime.x, realtime.y, realtime.z, realtime.w};
    context.properties.SetVector(FastPropertyName::FromName("tevra_Lightmap_HDR").index, bakedValue, 0);
    context.properties.SetVector(FastPropertyName::FromName("tevra_DynamicLightmap_HDR").index, realtimeValue, 0);
}

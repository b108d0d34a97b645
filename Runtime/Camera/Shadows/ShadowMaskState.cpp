/*
 * Turns one light's baked output and one object's lightmap index into shader state: a one-hot
 * channel selector, two keywords and a mask texture. SetupShadowMaskForLight runs the light half
 * first and the texture half second, so the texture half has the last word on the shadow-mask
 * keyword. Both halves write the built-in values through the caller's reference and raise the
 * dirty flag. Between calls only two looked-up parameter indices are kept.
 */
#include "Runtime/Camera/Shadows/ShadowMaskState.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

namespace
{
// Built-in keyword indices are fixed by their table.
constexpr int kKeywordShadowMixing = 14;
constexpr int kKeywordShadowMask = 15;

// Both parts must match: mode 2 on a light that is not mixed does not count as shadow-mask mode.
bool IsShadowMaskMode(const LightBakeMode& mode)
{
    return mode.bakeType == kLightBakeMixed && mode.mixedLightingMode == 2;
}
} // namespace

LightBakeMode GetLightBakeMode(const SharedLightData& light)
{
    const LightBakingOutput& baking = light.m_BakingOutput;
    // Without baked output the stored lightmapBakeType is ignored and the light counts as
    // real-time; the area-light rule below still overrides that.
    int32_t bakeType = baking.isBaked ? baking.lightmapBakeType : kLightBakeRealtime;
    // Nothing in this system allows real-time area lights: both kinds count as baked.
    if (light.m_Type == kLightRectangle || light.m_Type == kLightDisc)
        bakeType = kLightBakeBaked;
    return LightBakeMode{bakeType, baking.mixedLightingMode};
}

void SetupLightShadowMaskKeywords(bool mixing, const SharedLightData& light, ShaderKeywordSet& keywords,
                                  BuiltinShaderValues& builtins)
{
    static const int32_t s_Selector = [] {
        int32_t index = -1;
        FindBuiltinVectorParam("tevra_OcclusionMaskSelector", &index);
        return index;
    }();
    // The channel comes from baked data: one outside the mask's four channels selects none, so the
    // selector is never written past its own components.
    int32_t channel = light.m_BakingOutput.occlusionMaskChannel;
    if (channel < 0 || channel > 3)
        channel = -1;
    if (s_Selector >= 0 && s_Selector < BuiltinShaderValues::kVectorCount)
    {
        float* selector = builtins.vectors[s_Selector];
        for (int i = 0; i < 4; ++i)
            selector[i] = 0.0f;
        // Channel 2 gives (0, 0, 1, 0); a channel of 7 has become -1 and gives (1, 0, 0, 0), the
        // same as channel 0.
        selector[channel >= 0 ? channel : 0] = 1.0f;
        builtins.dirty = true;
    }
    const LightBakeMode mode = GetLightBakeMode(light);
    if (IsShadowMaskMode(mode))
    {
        keywords.Enable(kKeywordShadowMask);
        if (mixing)
            keywords.Enable(kKeywordShadowMixing);
        else
            keywords.Disable(kKeywordShadowMixing);
        return;
    }
    keywords.Disable(kKeywordShadowMask);
    // Outside shadow-mask mode the `mixing` argument has no say; the keyword follows the light's
    // bake state alone.
    if (LightUtil::GetLightBakeState(light, false) != 0)
        keywords.Enable(kKeywordShadowMixing);
    else
        keywords.Disable(kKeywordShadowMixing);
}

void SetShadowMaskTexture(bool use, const LightmapTextureEntry* lightmaps, size_t lightmapCount,
                          uint32_t lightmapIndex, ShaderKeywordSet& keywords, BuiltinShaderValues& builtins,
                          bool setKeyword)
{
    static const int32_t s_ShadowMask = [] {
        int32_t index = -1;
        FindBuiltinTexture("tevra_ShadowMask", &index);
        return index;
    }();
    // A null table or an index past its end yields a default entry instead of an out-of-range
    // read.
    const LightmapTextureEntry entry =
        lightmaps != nullptr && lightmapIndex < lightmapCount ? lightmaps[lightmapIndex] : LightmapTextureEntry();
    TextureID texture = use ? entry.shadowMask : 0;
    if (texture == 0)
    {
        const Texture2D* white = GetWhiteTexture();
        texture = white != nullptr ? white->GetTextureID() : 0;
    }
    if (s_ShadowMask >= 0)
        SetBuiltinTextureRecord(builtins, s_ShadowMask, texture, kTexDim2D);
    builtins.dirty = true;
    if (setKeyword)
    {
        // The keyword follows `use`, not the texture found, so it stays on when white stands in
        // for a lightmap without a mask.
        if (use)
            keywords.Enable(kKeywordShadowMask);
        else
            keywords.Disable(kKeywordShadowMask);
    }
}

void SetupShadowMaskForLight(bool mixing, const SharedLightData& light, const LightmapTextureEntry* lightmaps,
                             size_t lightmapCount, uint32_t lightmapIndex, ShaderKeywordSet& keywords,
                             BuiltinShaderValues& builtins)
{
    SetupLightShadowMaskKeywords(mixing, light, keywords, builtins);
    // For index 0xFFFF the mask is off even with a shadow-mask light: the second call then
    // disables the keyword the first has just enabled, so the two calls cannot be swapped.
    const bool use = lightmapIndex != 0xFFFF && IsShadowMaskMode(GetLightBakeMode(light));
    SetShadowMaskTexture(use, lightmaps, lightmapCount, lightmapIndex, keywords, builtins, true);
}

void CopyMatrixMirroredZ(bool mirror, const Matrix4x4f& source, Matrix4x4f& destination)
{
    destination = source;
    if (!mirror)
        return;
    // Storage is column after column, so column * 4 + 2 walks the third row (elements 2, 6, 10 and
    // 14), and a transformed point (x, y, z) comes out as (x, y, -z).
    for (int column = 0; column < 4; ++column)
        destination.m_Data[column * 4 + 2] = -destination.m_Data[column * 4 + 2];
}

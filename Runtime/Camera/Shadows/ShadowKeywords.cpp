/*
 * Gathers build, device and quality settings into one ShadowSupport, answers from it whether
 * shadows and soft shadows may be used, and turns a light's settings into keyword bits and a
 * collector pass index. The global settings are read in GetShadowSupport; the checks work on the
 * record they are given, so one record can serve several lights. The keyword set is changed in
 * place, so bits set for one light remain until something turns them off.
 */
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include <cstring>
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderTags.h"

ShadowSupport GetShadowSupport()
{
    ShadowSupport support;
    // Before the build settings load (tools, tests) the defaults allow shadows.
    if (const BuildSettings* build = GetBuildSettingsPtr())
    {
        support.hasShadows = build->hasShadows;
        support.hasSoftShadows = build->hasSoftShadows;
    }
    support.capsShadows = GetGraphicsCaps().hasShadowSamplers;
    // Soft filtering follows the shadow sampler flag, which is why AreSoftShadowsAllowed can test
    // capsSoftShadows without capsShadows for records made here.
    support.capsSoftShadows = support.capsShadows;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
    {
        support.qualityShadows = quality->GetCurrent().shadows;
        support.shadowDistance = quality->GetCurrent().shadowDistance;
    }
    return support;
}

bool AreSoftShadowsAllowed(const ShadowSupport& support)
{
    return support.hasShadows && support.hasSoftShadows && support.capsSoftShadows && support.qualityShadows > 1 &&
           support.shadowDistance > 0.0f;
}

bool AreShadowsEnabled(const ShadowSupport& support, bool requireDistance)
{
    if (!support.hasShadows || !support.capsShadows || support.qualityShadows == 0)
        return false;
    // With requireDistance false the settings alone decide, so a shadow distance of 0 still counts
    // as enabled.
    return !requireDistance || support.shadowDistance > 0.0f;
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    // Relies on the enum's bits being contiguous. The single-cascade bit goes too, which
    // SetLightShadowKeywords leaves as it was.
    for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
        keywords.Disable(bit);
}

void SetLightShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType,
                            int32_t projectionMode, bool screenSpace, bool softAllowed)
{
    const bool hasShadows = shadowType != 0;
    if (shadowType == 2 && softAllowed)
        keywords.Enable(kShadowKeywordSoft);
    else
        keywords.Disable(kShadowKeywordSoft);
    if (projectionMode == 1 && hasShadows && lightType == kLightDirectional)
        keywords.Enable(kShadowKeywordSplitSpheres);
    else
        keywords.Disable(kShadowKeywordSplitSpheres);
    // All three go off first so that a bit left by the previous light can't stay on beside the new
    // one. The choice ignores shadowType, so a light without shadows gets one as well, and screen
    // space wins over the light type.
    keywords.Disable(kShadowKeywordScreen);
    keywords.Disable(kShadowKeywordCube);
    keywords.Disable(kShadowKeywordDepth);
    if (screenSpace)
        keywords.Enable(kShadowKeywordScreen);
    else if (lightType == kLightPoint)
        keywords.Enable(kShadowKeywordCube);
    else
        keywords.Enable(kShadowKeywordDepth);
}

int FindShadowmapFilterPass(const SubShader& subShader, const char* value)
{
    const int32_t tag = ShaderTags::GetTagID("ShadowmapFilter");
    const int32_t wanted = ShaderTags::GetTagID(value);
    for (int i = 0; i < subShader.GetPassCount(); ++i)
    {
        const ShaderPass* pass = subShader.GetPass(i);
        // An identifier of 0 is never accepted as a match, even if a pass's tag lookup also yields
        // 0.
        if (pass != nullptr && FindShaderTag(pass->m_Tags, tag) == wanted && wanted != 0)
            return i;
    }
    return -1;
}

int SelectScreenSpaceShadowPass(const SubShader& subShader, bool soft, bool forceInverseProjection)
{
    int pass = -1;
    if (soft)
    {
        if (forceInverseProjection)
            pass = FindShadowmapFilterPass(subShader, "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS");
        // Reached when no inverse-projection variant was asked for and also when the shader has
        // none, so a soft light tries the plain soft filter before falling back to pass 0.
        if (pass < 0)
            pass = FindShadowmapFilterPass(subShader, "PCF_SOFT");
    }
    else if (forceInverseProjection)
    {
        pass = FindShadowmapFilterPass(subShader, "HardShadow_FORCE_INV_PROJECTION_IN_PS");
    }
    return pass < 0 ? 0 : pass;
}

bool UsesSoftScreenSpaceShadows(const ShadowSupport& support, int32_t shadowType)
{
    return shadowType == 2 && support.hasShadows && support.hasSoftShadows && support.qualityShadows == 2 &&
           support.shadowDistance > 0.0f && support.capsSoftShadows;
}

void ReportScreenSpaceShadowsDisabled()
{
    LogMessageOnce("Screenspace cascaded shadow map support is disabled in graphics settings", kLogModeError);
}

/*
 * Stores, validates and applies a texture's sampler state. Transfer moves the fields through
 * serialization, CheckConsistency repairs stored values in place, and Apply adjusts a copy to the
 * device caps and the global anisotropy limits and sends it, leaving the stored fields as they
 * were. The limits are read at Apply time, so a change reaches a texture only when it is applied
 * again. The two format clamps rewrite the stored filter, so they must run before Apply to have an
 * effect.
 */
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include <type_traits>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr int16_t kTextureSettingsVersion = 2;
constexpr int kMaxAnisoLevel = 16;

AnisoLimits g_AnisoLimits = {1, kMaxAnisoLevel};

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

AnisoLimits GetAnisoLimits()
{
    return g_AnisoLimits;
}

void SetAnisoLimits(int minimum, int maximum)
{
    g_AnisoLimits.minimum = minimum;
    g_AnisoLimits.maximum = maximum;
    // Reported, not refused: the textures applied next use what was asked for.
    if (minimum < 1)
        TEVRA_LOG_ERROR("gUserMinAniso < 1");
    if (maximum > kMaxAnisoLevel)
        TEVRA_LOG_ERROR("gUserMaxAniso > 16");
}

template <class TransferFunction>
void TextureSettings::Transfer(TransferFunction& transfer)
{
    // Compiled in only for transfer types that have SetVersion; the others build without the call.
    if constexpr (requires { transfer.SetVersion(kTextureSettingsVersion); })
        transfer.SetVersion(kTextureSettingsVersion);
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // A version 1 record has no per-axis names, so its one value is copied to all three axes
        // and the function returns before asking for them. A stored 1 gives Clamp on U, V and W.
        if (transfer.IsOldVersion(1))
        {
            int32_t wrapMode = m_WrapU;
            transfer.Transfer(wrapMode, "m_WrapMode");
            m_WrapU = m_WrapV = m_WrapW = wrapMode;
            return;
        }
    }
    transfer.Transfer(m_WrapU, "m_WrapU");
    transfer.Transfer(m_WrapV, "m_WrapV");
    transfer.Transfer(m_WrapW, "m_WrapW");
}

// The template body is visible only here, so a transfer type used elsewhere without a line in this
// list fails to link.
template void TextureSettings::Transfer<BinaryWrite>(BinaryWrite&);
template void TextureSettings::Transfer<BinaryRead>(BinaryRead&);
template void TextureSettings::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void TextureSettings::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void TextureSettings::Transfer<SafeBinaryRead>(SafeBinaryRead&);

// Anisotropy and mip bias are left as stored; Apply bounds the anisotropy itself.
void TextureSettings::CheckConsistency()
{
    m_FilterMode = ClampInt(m_FilterMode, kTexFilterPoint, kTexFilterTrilinear);
    m_WrapU = ClampInt(m_WrapU, kTexWrapRepeat, kTexWrapMirrorOnce);
    m_WrapV = ClampInt(m_WrapV, kTexWrapRepeat, kTexWrapMirrorOnce);
    m_WrapW = ClampInt(m_WrapW, kTexWrapRepeat, kTexWrapMirrorOnce);
}

void TextureSettings::Apply(GfxDevice& device, TextureID id, int dimension, bool hasMips, int colorSpace,
                            int samplingMode, bool nonPowerOfTwo) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Clamped again into locals, because Apply is const and does not require CheckConsistency to
    // have run.
    int32_t wraps[3] = {ClampInt(m_WrapU, kTexWrapRepeat, kTexWrapMirrorOnce),
                        ClampInt(m_WrapV, kTexWrapRepeat, kTexWrapMirrorOnce),
                        ClampInt(m_WrapW, kTexWrapRepeat, kTexWrapMirrorOnce)};
    // Restricted non-power-of-two support samples such 2D textures only clamped.
    if (nonPowerOfTwo && caps.npotSupport == 1 && dimension == kTexDim2D)
        wraps[0] = wraps[1] = wraps[2] = kTexWrapClamp;
    // Runs after the clamp override above, so a texture already forced to Clamp does not trigger
    // the warning.
    if (!caps.hasMirrorOnceWrap &&
        (wraps[0] == kTexWrapMirrorOnce || wraps[1] == kTexWrapMirrorOnce || wraps[2] == kTexWrapMirrorOnce))
    {
        TEVRA_LOG_WARNING("Using mirror once texture wrap mode which is not supported by the platform. Using mirror "
                          "wrap mode instead, check SystemInfo.supportsTextureWrapMirrorOnce before using.\n");
        for (int32_t& wrap : wraps)
            if (wrap == kTexWrapMirrorOnce)
                wrap = kTexWrapMirror;
    }

    int32_t filter = ClampInt(m_FilterMode, kTexFilterPoint, kTexFilterTrilinear);
    if (filter == kTexFilterTrilinear && !hasMips)
        filter = kTexFilterBilinear;

    int32_t aniso = m_Aniso;
    // Point filtering and a request of 0 bypass the limits, so a raised minimum does not turn
    // anisotropy on for them. With limits 4 to 8, a request of 2 becomes 4, 16 becomes 8 and 0
    // becomes 1.
    if (filter == kTexFilterPoint || m_Aniso == 0)
        aniso = 1;
    else if (m_Aniso < g_AnisoLimits.minimum)
        aniso = g_AnisoLimits.minimum;
    else
        aniso = m_Aniso < g_AnisoLimits.maximum ? m_Aniso : g_AnisoLimits.maximum;

    GfxTextureSamplerSettings sampler;
    sampler.dimension = dimension;
    sampler.filterMode = filter;
    sampler.wrapU = wraps[0];
    sampler.wrapV = wraps[1];
    sampler.wrapW = wraps[2];
    sampler.anisoLevel = aniso;
    sampler.mipBias = m_MipBias;
    sampler.hasMips = hasMips ? 1 : 0;
    sampler.colorSpace = colorSpace;
    sampler.shadowSamplingMode = samplingMode;
    device.SetTextureParams(id, sampler);
}

namespace
{
// Tests the format that remains after the device's fallback, with no further fallback allowed. The
// filter is only ever lowered to Point; a filterable format leaves the setting untouched.
void ClampFilterModeToUsage(TextureSettings& settings, GraphicsFormat format, FormatUsage usage)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsFormat used = caps.FindSupportedFallbackFormat(format, usage);
    if (!caps.IsFormatSupported(used, kUsageLinear, GraphicsCaps::kFallbackNotAllowed))
        settings.m_FilterMode = kTexFilterPoint;
}
} // namespace

void ClampFilterModeToFormat(TextureSettings& settings, TextureFormat format)
{
    ClampFilterModeToUsage(settings, GetLinearGraphicsFormatOfTextureFormat(format), kUsageSample);
}

void ClampFilterModeToRenderFormat(TextureSettings& settings, GraphicsFormat format)
{
    ClampFilterModeToUsage(settings, format, kUsageRender);
}

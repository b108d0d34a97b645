#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Math/ColorUtility.h"

GraphicsCaps::GraphicsCaps()
{
    // Until a device says otherwise every format claims linear filtering, blending and random
    // write, and nothing that needs a device (sampling, rendering).
    for (uint32_t& usage : formatUsage)
        usage = 0x422;
}

bool GraphicsCaps::IsFormatSupported(GraphicsFormat format, FormatUsage usage, int mode) const
{
    if (format == kFormatNone || !IsValidFormat(format) || static_cast<uint32_t>(usage) >= 32)
        return false;
    if ((formatUsage[format] & (1u << usage)) != 0)
        return true;
    return mode == kFallbackAllowed && FindSupportedFallbackFormat(format, usage) != kFormatNone;
}

GraphicsFormat GraphicsCaps::FindSupportedFallbackFormat(GraphicsFormat format, FormatUsage usage) const
{
    if (format == kFormatNone || !IsValidFormat(format) || static_cast<uint32_t>(usage) >= 32)
        return kFormatNone;
    if ((formatUsage[format] & (1u << usage)) != 0)
        return format;
    // A chain visits each format at most once unless it loops; the step bound ends a loop that
    // does not come back to the start or to its own link.
    GraphicsFormat current = format;
    for (uint32_t step = 0; step < kGraphicsFormatCount; ++step)
    {
        const GraphicsFormat next = GetGraphicsFormatDesc(current).fallbackFormat;
        if (next == kFormatNone || next == format || next == current)
            return kFormatNone;
        if ((formatUsage[next] & (1u << usage)) != 0)
            return next;
        current = next;
    }
    return kFormatNone;
}

bool GraphicsCaps::IsFormatSupportedForScript(GraphicsFormat format, uint32_t usage) const
{
    if (format == kFormatNone || !IsValidFormat(format) || usage >= 32)
        return false;
    const bool supported = IsFormatSupported(format, static_cast<FormatUsage>(usage), kFallbackNotAllowed);
    if (usage > 14)
        return supported;
    if ((0x7E30u & (1u << usage)) != 0)
    {
        const bool renderable = IsFormatSupported(format, kUsageRender, kFallbackNotAllowed) &&
                                (GetRenderTextureFormat(format) != kRTFormatNone || allowsRenderFormatClass29);
        return supported && renderable;
    }
    if (usage <= 2)
    {
        const bool sampleable =
            IsFormatSupported(format, kUsageSample, kFallbackNotAllowed) && GetTextureFormat(format) != kTexFormatNone;
        return supported && sampleable;
    }
    return supported;
}

namespace
{
// Two formats have the same layout when a texture of one can stand in for the other: the same
// components, classes, block bytes and narrow alpha, and sRGB only where the original is.
bool HasSameLayout(GraphicsFormat format, GraphicsFormat candidate)
{
    const GraphicsFormatDesc& a = GetGraphicsFormatDesc(format);
    const GraphicsFormatDesc& b = GetGraphicsFormatDesc(candidate);
    return a.colorComponents == b.colorComponents && a.alphaComponents == b.alphaComponents &&
           IsDepthFormat(format) == IsDepthFormat(candidate) && IsStencilFormat(format) == IsStencilFormat(candidate) &&
           IsUNormFormat(format) == IsUNormFormat(candidate) && IsSNormFormat(format) == IsSNormFormat(candidate) &&
           IsUIntFormat(format) == IsUIntFormat(candidate) && IsSIntFormat(format) == IsSIntFormat(candidate) &&
           IsIEEE754Format(format) == IsIEEE754Format(candidate) && a.blockSize == b.blockSize &&
           IsNarrowAlphaFormat(format) == IsNarrowAlphaFormat(candidate) &&
           (!IsSRGBFormat(candidate) || IsSRGBFormat(format));
}
} // namespace

GraphicsFormat GraphicsCaps::GetCompatibleFormat(GraphicsFormat format, FormatUsage usage) const
{
    if (IsFormatSupportedForScript(format, usage))
        return format;
    if (!IsCompressedFormat(format))
    {
        for (uint32_t candidate = 0; candidate < kGraphicsFormatCount; ++candidate)
        {
            const GraphicsFormat c = static_cast<GraphicsFormat>(candidate);
            if (IsFormatSupportedForScript(c, usage) && HasSameLayout(format, c))
                return c;
        }
    }
    const GraphicsFormat fallback = FindSupportedFallbackFormat(format, usage);
    return IsFormatSupportedForScript(fallback, usage) ? fallback : kFormatNone;
}

GraphicsFormat GraphicsCaps::GetDefaultGraphicsFormat(int kind) const
{
    if (kind < 0 || kind >= kDefaultFormatCount)
        return kFormatNone;
    return static_cast<GraphicsFormat>(defaultFormats[kind]);
}

void GraphicsCaps::InitializeDefaultFormats()
{
    defaultLdrFormatByColorSpace[0] = kFormatRGBA8_UNorm;
    defaultLdrFormatByColorSpace[1] = kFormatRGBA8_SRGB;
    GraphicsFormat hdr = kFormatRGBA8_UNorm;
    if (IsFormatSupported(kFormatRGBA16_SFloat, kUsageRender, kFallbackNotAllowed))
        hdr = kFormatRGBA16_SFloat;
    else if (IsFormatSupported(kFormatRGBA32_SFloat, kUsageRender, kFallbackNotAllowed))
        hdr = kFormatRGBA32_SFloat;
    defaultFormats[kDefaultFormatLDR] = defaultLdrFormatByColorSpace[GetActiveColorSpace() == 1 ? 1 : 0];
    defaultFormats[kDefaultFormatHDR] = hdr;
    defaultFormats[kDefaultFormatDepth] = kFormatD24_UNorm_S8_UInt;
    defaultFormats[kDefaultFormatShadow] = kFormatD16_UNorm;
    defaultFormats[kDefaultFormatVideo] = kFormatYUV;
}

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps s_Caps;
    return s_Caps;
}

namespace
{
template <size_t N>
bool IsInList(GraphicsFormat format, const GraphicsFormat (&list)[N])
{
    for (GraphicsFormat entry : list)
        if (entry == format)
            return true;
    return false;
}
} // namespace

bool IsSetPixelsFormat(GraphicsFormat format)
{
    static const GraphicsFormat kList[] = {
        kFormatR8_SRGB,     kFormatRGB8_SRGB,    kFormatRGBA8_SRGB, kFormatR8_UNorm,   kFormatRGB8_UNorm,
        kFormatRGBA8_UNorm, kFormatAlpha8_UNorm, kFormatBGR8_SRGB,  kFormatBGRA8_SRGB, kFormatBGR8_UNorm,
        kFormatBGRA8_UNorm, kFormatARGB8_SRGB,   kFormatARGB8_UNorm};
    return IsInList(format, kList);
}

bool IsUsageBit7Format(GraphicsFormat format)
{
    static const GraphicsFormat kList[] = {
        kFormatR8_SRGB,       kFormatRG8_SRGB,      kFormatRGB8_SRGB,   kFormatRGBA8_SRGB,   kFormatR8_UNorm,
        kFormatRG8_UNorm,     kFormatRGB8_UNorm,    kFormatRGBA8_UNorm, kFormatR16_UNorm,    kFormatAlpha8_UNorm,
        kFormatARGB8_SRGB,    kFormatARGB8_UNorm,   kFormatRGBA4_UNorm, kFormatB5G6R5_UNorm, kFormatR16_SFloat,
        kFormatRG16_SFloat,   kFormatRGBA16_SFloat, kFormatR32_SFloat,  kFormatRG32_SFloat,  kFormatRGBA32_SFloat,
        kFormatARGB32_SFloat, kFormatRGB9E5_UFloat};
    return IsInList(format, kList);
}

bool IsUsageBit6Format(GraphicsFormat format)
{
    return IsUsageBit7Format(format) || IsCompressedFormat(format);
}

bool IsReadPixelsFormat(GraphicsFormat format, bool isMobileClassApi)
{
    static const GraphicsFormat kList[] = {
        kFormatRG8_SRGB,      kFormatRGB8_SRGB,     kFormatRGBA8_SRGB,   kFormatRG8_UNorm,  kFormatRGB8_UNorm,
        kFormatRGBA8_UNorm,   kFormatARGB8_SRGB,    kFormatARGB8_UNorm,  kFormatR16_SFloat, kFormatR16_UNorm,
        kFormatRGBA16_SFloat, kFormatRGBA32_SFloat, kFormatARGB32_SFloat};
    return IsInList(format, kList) || (isMobileClassApi && format == kFormatB5G6R5_UNorm);
}

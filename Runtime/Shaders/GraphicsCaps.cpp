/*
 * Answers questions about the graphics device from one shared record, most of them by testing a
 * bit in a per-format usage mask. The plain support test can widen to a walk along fallback
 * formats; the stricter script test builds on the plain one, and the search for a substitute
 * format combines both. The default formats, the minimum-requirement check and the deferred flags
 * are derived from fields the back end must have filled beforehand, so they belong after device
 * setup. Announcing the finished record to listeners is the last step of the deferred decision.
 */
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Utilities/Word.h"

// formatUsage has no initializer in the class, so this loop is what gives its entries a defined
// value. 0x422 sets bits 1, 5 and 10.
GraphicsCaps::GraphicsCaps()
{
    // Until a device says otherwise every format claims linear filtering, blending and random
    // write, and nothing that needs a device (sampling, rendering).
    for (uint32_t& usage : formatUsage)
        usage = 0x422;
}

void GraphicsCaps::ClearDeviceStrings()
{
    // Fresh strings rather than cleared ones: their memory goes back now, not at process exit.
    rendererName = core::string();
    vendorName = core::string();
    driverVersionText = core::string();
    apiVersionText = core::string();
    driverLibraryText = core::string();
}

bool GraphicsCaps::IsFormatSupported(GraphicsFormat format, FormatUsage usage, int mode) const
{
    // These guards come before the array index and the shift: an invalid format would read outside
    // formatUsage, and shifting a 32-bit value by 32 or more is undefined. The unsigned cast also
    // turns a negative usage into a large number, which is rejected here.
    if (format == kFormatNone || !IsValidFormat(format) || static_cast<uint32_t>(usage) >= 32)
        return false;
    if ((formatUsage[format] & (1u << usage)) != 0)
        return true;
    return mode == kFallbackAllowed && FindSupportedFallbackFormat(format, usage) != kFormatNone;
}

namespace
{
// Gives the descriptor's field the function-pointer shape the general search takes, so both
// searches share one loop.
GraphicsFormat DescriptorFallbackOf(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).fallbackFormat;
}
} // namespace

GraphicsFormat GraphicsCaps::FindSupportedFallbackFormat(GraphicsFormat format, FormatUsage usage) const
{
    return FindSupportedFallbackFormat(format, usage, &DescriptorFallbackOf);
}

GraphicsFormat GraphicsCaps::FindSupportedFallbackFormat(GraphicsFormat format, FormatUsage usage,
                                                         FallbackOfFunction fallbackOf) const
{
    if (format == kFormatNone || !IsValidFormat(format) || static_cast<uint32_t>(usage) >= 32)
        return kFormatNone;
    // A format that has the usage is its own answer. Past this point the starting format is known
    // to lack it, which is why coming back to it below can end the search at once.
    if ((formatUsage[format] & (1u << usage)) != 0)
        return format;
    // A chain without a loop visits each format at most once, so it ends within as many steps as
    // there are formats; the bound ends a loop that comes back neither to the start nor to the
    // format it just left.
    GraphicsFormat current = format;
    // With links A to B to C to B, neither test for a return to the start or to the format just
    // left ever matches, so only this bound stops the walk.
    for (uint32_t step = 0; step < kGraphicsFormatCount; ++step)
    {
        const GraphicsFormat next = fallbackOf(current);
        if (next == format || next == current)
            return kFormatNone;
        if (next != kFormatNone && IsValidFormat(next) && (formatUsage[next] & (1u << usage)) != 0)
            return next;
        // Leaving here keeps None and invalid values out of current, so fallbackOf is asked only
        // about valid formats.
        if (next == kFormatNone || !IsValidFormat(next))
            return kFormatNone;
        current = next;
    }
    return kFormatNone;
}

bool GraphicsCaps::IsFormatSupportedForScript(GraphicsFormat format, uint32_t usage) const
{
    if (format == kFormatNone || !IsValidFormat(format) || usage >= 32)
        return false;
    // Fallbacks are refused throughout this function: the answer is about this very format, not
    // about one that could replace it.
    const bool supported = IsFormatSupported(format, static_cast<FormatUsage>(usage), kFallbackNotAllowed);
    // Usages 15 to 31 have no extra script rule, so the bare bit decides.
    if (usage > 14)
        return supported;
    // 0x7E30 has bits 4, 5 and 9 to 14 set. For these usages the format's own bit is not enough:
    // usage 9, for example, also needs the render bit and a legacy render texture format or the
    // flag that waives it.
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
    // Usages 3, 6, 7 and 8 are left, and they too are decided by their bit alone.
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
    // Only the number of components is compared, not their order. The sRGB test works one way: a
    // linear candidate may replace an sRGB format, but an sRGB candidate never replaces a linear
    // one.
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
        // Candidates are tried in enum order, so the lowest-numbered match wins. The support test
        // runs first and rejects None and invalid values before their descriptors are looked up.
        for (uint32_t candidate = 0; candidate < kGraphicsFormatCount; ++candidate)
        {
            const GraphicsFormat c = static_cast<GraphicsFormat>(candidate);
            if (IsFormatSupportedForScript(c, usage) && HasSameLayout(format, c))
                return c;
        }
    }
    // The chain search looks only at the usage bit and stops at the first format that has it. That
    // format must still pass the stricter script test; when it fails, the search is not resumed
    // further down the chain.
    const GraphicsFormat fallback = FindSupportedFallbackFormat(format, usage);
    return IsFormatSupportedForScript(fallback, usage) ? fallback : kFormatNone;
}

GraphicsFormat GraphicsCaps::GetDefaultGraphicsFormat(int kind) const
{
    if (kind < 0 || kind >= kDefaultFormatCount)
        return kFormatNone;
    return static_cast<GraphicsFormat>(defaultFormats[kind]);
}

// Reads formatUsage and activeTier, so both must be set first. The colour space is sampled once
// here, and the LDR default keeps that choice until the next call.
void GraphicsCaps::InitializeDefaultFormats()
{
    defaultLdrFormatByColorSpace[0] = kFormatRGBA8_UNorm;
    defaultLdrFormatByColorSpace[1] = kFormatRGBA8_SRGB;
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // A tier outside the settings' range is read as tier 0, which keeps the lookup below within
    // bounds.
    const int tier = activeTier >= 0 && activeTier < GraphicsSettings::kTierCount ? activeTier : 0;
    const bool wantsPackedHdr = settings != nullptr && settings->GetTierSettings(tier).hdrMode == 2;
    GraphicsFormat hdr = kFormatRGBA8_UNorm;
    // The packed format is tried only when the tier asks for it. If the device can't render it,
    // the choice goes on to 16-bit and then 32-bit float, and RGBA8_UNorm remains when none can be
    // rendered.
    if (wantsPackedHdr && IsFormatSupported(kFormatRG11B10_UFloat, kUsageRender, kFallbackNotAllowed))
        hdr = kFormatRG11B10_UFloat;
    else if (IsFormatSupported(kFormatRGBA16_SFloat, kUsageRender, kFallbackNotAllowed))
        hdr = kFormatRGBA16_SFloat;
    else if (IsFormatSupported(kFormatRGBA32_SFloat, kUsageRender, kFallbackNotAllowed))
        hdr = kFormatRGBA32_SFloat;
    // Without player settings the colour space is -1: gamma, as a player without settings runs.
    const int colorSpace = GetActiveColorSpace() == 1 ? 1 : 0;
    defaultFormats[kDefaultFormatLDR] = defaultLdrFormatByColorSpace[colorSpace];
    defaultFormats[kDefaultFormatHDR] = hdr;
    // Depth, shadow and video defaults are fixed and not tested against the device, so a caller
    // that needs certainty must check support itself.
    defaultFormats[kDefaultFormatDepth] = kFormatD24_UNorm_S8_UInt;
    defaultFormats[kDefaultFormatShadow] = kFormatD16_UNorm;
    defaultFormats[kDefaultFormatVideo] = kFormatYUV;
}

namespace
{
// Without a device the null renderer is reported, which also exempts the requirement check from
// its linear colour test.
int InstalledRenderer()
{
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
}
} // namespace

core::string GraphicsCaps::CheckMinimumRequirements() const
{
    return CheckMinimumRequirements(InstalledRenderer());
}

core::string GraphicsCaps::CheckMinimumRequirements(int renderer) const
{
    // Comes before the OpenGL ES filter because linear rendering is required of every renderer
    // except the null one.
    if (!hasSRGBReadWrite && renderer != kGfxRendererNull && GetActiveColorSpace() == 1)
        return FormatString("Your GPU (%s) or driver doesn't support linear rendering", rendererName.c_str());
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x)
        return core::string();
    const int major = glesCaps.majorVersion;
    const int minor = glesCaps.minorVersion;
    // Packs the version into one number for the comparisons below: 3.1 becomes 31. This orders
    // versions correctly only while the minor number is a single digit.
    const int version = 10 * major + minor;
    const char* required = nullptr;
    switch (glesCaps.contextLevel)
    {
        case 1:
            if (version <= 19)
                required = "2.0";
            break;
        case 2:
            // Version 0 means no version is known, so this message leaves it out instead of
            // reporting 0.0.
            if (version == 0)
                return FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", rendererName.c_str());
            if (version <= 29)
                required = "3.0";
            break;
        // Levels 3 and 4 share a minimum: version 3.0 gives 30 and fails, 3.1 gives 31 and passes.
        case 3:
        case 4:
            if (version <= 30)
                required = "3.1";
            break;
        case 5:
            if (version <= 31)
                required = "3.2";
            break;
        default: break;
    }
    if (required == nullptr)
        return core::string();
    return FormatString("OpenGL ES %s is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                        required, rendererName.c_str(), major, minor);
}

void GraphicsCaps::UpdateDeferredSupport()
{
    UpdateDeferredSupport(InstalledRenderer(), GetPhysicalMemoryMB());
}

void GraphicsCaps::UpdateDeferredSupport(int renderer, int physicalMemoryMB)
{
    // Both flags are cleared first, so a repeated call doesn't keep a path that no longer
    // qualifies.
    hasDeferredLightingPath = false;
    hasDeferredShadingPath = false;
    if ((shaderCapsFlags & kShaderCapsDeferred) != 0 && hasNativeDepthTexture)
    {
        // An unknown memory size (0) is taken as enough.
        hasDeferredLightingPath = physicalMemoryMB == 0 || physicalMemoryMB > 449;
        // The shading path is never on without the lighting path, and it needs at least four
        // render targets. A device with 450 MB and three targets gets lighting only.
        hasDeferredShadingPath = hasDeferredLightingPath && maxRenderTargets > 3;
    }
    if (renderer == kGfxRendererMetal)
        hasDeferredShadingPath = hasDeferredShadingPath && metalCaps.isGpuFamily2;
    // Must stay last so that listeners see the settled flags. It fires on every call, even when
    // neither flag changed.
    GlobalCallbacks::Get().graphicsCapsFinal.Invoke();
}

GraphicsCaps& GetGraphicsCaps()
{
    // Built on the first call, and the language makes that construction thread-safe. Later writes
    // to the fields get no such protection.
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

// Neither this list nor the bit 7 list contains the other: the BGR and BGRA formats appear only
// here, the RG8 ones only there.
bool GraphicsCaps::IsSetPixelsFormat(GraphicsFormat format)
{
    static const GraphicsFormat kList[] = {
        kFormatR8_SRGB,     kFormatRGB8_SRGB,    kFormatRGBA8_SRGB, kFormatR8_UNorm,   kFormatRGB8_UNorm,
        kFormatRGBA8_UNorm, kFormatAlpha8_UNorm, kFormatBGR8_SRGB,  kFormatBGRA8_SRGB, kFormatBGR8_UNorm,
        kFormatBGRA8_UNorm, kFormatARGB8_SRGB,   kFormatARGB8_UNorm};
    return IsInList(format, kList);
}

bool GraphicsCaps::IsUsageBit7Format(GraphicsFormat format)
{
    static const GraphicsFormat kList[] = {
        kFormatR8_SRGB,       kFormatRG8_SRGB,      kFormatRGB8_SRGB,   kFormatRGBA8_SRGB,   kFormatR8_UNorm,
        kFormatRG8_UNorm,     kFormatRGB8_UNorm,    kFormatRGBA8_UNorm, kFormatR16_UNorm,    kFormatAlpha8_UNorm,
        kFormatARGB8_SRGB,    kFormatARGB8_UNorm,   kFormatRGBA4_UNorm, kFormatB5G6R5_UNorm, kFormatR16_SFloat,
        kFormatRG16_SFloat,   kFormatRGBA16_SFloat, kFormatR32_SFloat,  kFormatRG32_SFloat,  kFormatRGBA32_SFloat,
        kFormatARGB32_SFloat, kFormatRGB9E5_UFloat};
    return IsInList(format, kList);
}

// Built on the bit 7 list, so a format added there counts here as well.
bool GraphicsCaps::IsUsageBit6Format(GraphicsFormat format)
{
    return IsUsageBit7Format(format) || IsCompressedFormat(format);
}

// Not static like its neighbours because the B5G6R5 answer depends on the device. Every format
// accepted here is also in the bit 7 list, while the single-channel 8-bit formats are left out.
bool GraphicsCaps::IsReadPixelsFormat(GraphicsFormat format) const
{
    static const GraphicsFormat kList[] = {
        kFormatRG8_SRGB,      kFormatRGB8_SRGB,     kFormatRGBA8_SRGB,   kFormatRG8_UNorm,  kFormatRGB8_UNorm,
        kFormatRGBA8_UNorm,   kFormatARGB8_SRGB,    kFormatARGB8_UNorm,  kFormatR16_SFloat, kFormatR16_UNorm,
        kFormatRGBA16_SFloat, kFormatRGBA32_SFloat, kFormatARGB32_SFloat};
    return IsInList(format, kList) || (isMobileClassApi && format == kFormatB5G6R5_UNorm);
}

/*
 * Fills the usage word of each graphics format for a Metal device and picks the Metal format for
 * depth buffers. The words are cleared, written group by group, then completed by a last pass that
 * derives further bits from the sample and render bits already set. Depth selection reads those
 * finished words, so InitMetalFormatCaps has to run on the same caps before GetMetalDepthFormat is
 * asked.
 */
#include "Runtime/GfxDevice/metal/MetalFormatCaps.h"
#include <initializer_list>
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr uint32_t kSample = 1u << kUsageSample;
constexpr uint32_t kLinear = 1u << kUsageLinear;
constexpr uint32_t kRender = 1u << kUsageRender;
constexpr uint32_t kBlend = 1u << kUsageBlend;
constexpr uint32_t kLoadStore = 1u << kUsageLoadStore;
constexpr uint32_t kSampleAndFilter = kSample | kLinear;
// Everything but multisampling: 0x433.
constexpr uint32_t kFullUsage = kSampleAndFilter | kRender | kBlend | kLoadStore;
// Integer formats cannot blend: 0x413.
constexpr uint32_t kNoBlendUsage = kSampleAndFilter | kRender | kLoadStore;

void SetUsage(uint32_t* usage, std::initializer_list<int> formats, uint32_t word)
{
    for (int format : formats)
        usage[format] = word;
}

void SetUsageRange(uint32_t* usage, int first, int last, uint32_t word)
{
    for (int format = first; format <= last; ++format)
        usage[format] = word;
}
} // namespace

void InitMetalFormatCaps(GraphicsCaps& caps, const MetalFormatCapsQueries& queries)
{
    uint32_t* usage = caps.formatUsage;
    for (int f = 0; f < static_cast<int>(kGraphicsFormatCount); ++f)
        usage[f] = 0;

    uint32_t msaa = 0;
    if (queries.sampleCount2)
        msaa |= 1u << kUsageMSAA2x;
    if (queries.sampleCount4)
        msaa |= 1u << kUsageMSAA4x;
    if (queries.sampleCount8)
        msaa |= 1u << kUsageMSAA8x;
    const uint32_t all = msaa | kFullUsage;

    // The numbers are GraphicsFormat values, so renumbering that enum would silently give this
    // usage to other formats.
    SetUsage(usage, {1, 2, 4, 5, 6, 8, 9, 10, 12, 21, 22, 24, 25, 26, 28, 45, 46, 48, 49, 53, 55, 57, 59, 87, 88, 89},
             all);
    SetUsageRange(usage, 66, 75, all);
    SetUsage(usage, {13, 14, 16, 17, 18, 20, 29, 30, 32, 33, 34, 36, 76}, msaa | kNoBlendUsage);
    // These keep rendering and load/store but get no multisample bits, whatever sample counts the
    // device reports.
    SetUsage(usage, {37, 38, 40, 41, 42, 44, 52}, kNoBlendUsage);
    usage[kFormatRG32_SFloat] = kFullUsage;
    SetUsage(usage, {kFormatAlpha8_UNorm, kFormatYUV}, kSampleAndFilter);
    SetUsage(usage, {kFormatDepthAuto, kFormatShadowAuto, kFormatVideo}, all);

    // Compressed formats can be sampled and filtered but not rendered into, so the last pass
    // leaves their read-back bit off too.
    SetUsageRange(usage, kFormatRGB_PVRTC_2BPP_SRGB, kFormatRG_EAC_SNorm, kSampleAndFilter);
    if (queries.gpuFamily2v1)
        SetUsageRange(usage, kFormatRGBA_ASTC4X4_SRGB, kFormatRGBA_ASTC12X12_UNorm, kSampleAndFilter);

    // hasWideColorFormats has to be decided before this call, as it is read here and not derived
    // from the queries.
    if (caps.hasWideColorFormats)
        SetUsageRange(usage, kFormatBGR10XR_SRGB, kFormatBGRA10XR_UNorm, all);
    if (queries.osVersion >= kMetalOSVersionBGR10A2)
        usage[kFormatBGR10A2_UNorm] = all;
    SetUsage(usage, {kFormatD32_SFloat, kFormatD32_SFloat_S8_UInt, kFormatS8_UInt}, all);

    // Runs after the group writes because those assign whole words: a bit added earlier would be
    // lost. A format whose word is still 0 gains nothing here, since each derived bit needs
    // kSample or kRender.
    for (int f = 0; f < static_cast<int>(kGraphicsFormatCount); ++f)
    {
        const GraphicsFormat format = static_cast<GraphicsFormat>(f);
        uint32_t& word = usage[f];
        if (word & kSample)
        {
            if (GraphicsCaps::IsUsageBit6Format(format))
                word |= 1u << kUsageBit6;
            if (GraphicsCaps::IsUsageBit7Format(format))
                word |= 1u << kUsageBit7;
            if (GraphicsCaps::IsSetPixelsFormat(format))
                word |= 1u << kUsageSetPixels32;
        }
        if ((word & kRender) && caps.IsReadPixelsFormat(format))
            word |= 1u << kUsageReadPixels;
    }
}

MTLPixelFormat GetMetalDepthFormat(int depthMode, const GraphicsCaps& caps)
{
    GraphicsFormat format;
    // Support is asked without fallback, so that a substitute format cannot pass for the 24-bit
    // one.
    if (depthMode == 2)
        format = caps.IsFormatSupported(kFormatD24_UNorm_S8_UInt, kUsageRender, GraphicsCaps::kFallbackNotAllowed)
                     ? kFormatD24_UNorm_S8_UInt
                     : kFormatD32_SFloat_S8_UInt;
    else if (depthMode == 1)
        format = caps.IsFormatSupported(kFormatD16_UNorm, kUsageRender, GraphicsCaps::kFallbackNotAllowed)
                     ? kFormatD16_UNorm
                     : kFormatD32_SFloat;
    else
        return MTLPixelFormatInvalid;
    // Depth formats do not depend on the system version.
    return GetMetalPixelFormat(format, 0);
}

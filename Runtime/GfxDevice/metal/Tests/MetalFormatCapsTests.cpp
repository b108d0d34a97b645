// The usage words the Metal device writes for every engine format, and its depth formats.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/metal/MetalFormatCaps.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The bits the table sets itself; the list and read-back bits are derived from them.
constexpr uint32_t kMetalCapsBaseBits = 0x3C33;
// The sample-count bits together: 2 and 4 samples account for 0x1800, as the rows with and without
// them show (0x1C33 against 0x433), and 8 samples for 0x2000.
constexpr uint32_t kMetalCapsMsaaAll = 0x3800;

// Builds the device's answers for one case. The 8-sample answer is off here, so a test that wants
// it sets it afterwards.
MetalFormatCapsQueries MetalCapsQueries(bool msaa, bool astc, int os)
{
    MetalFormatCapsQueries queries;
    queries.sampleCount2 = msaa;
    queries.sampleCount4 = msaa;
    queries.sampleCount8 = false;
    queries.gpuFamily2v1 = astc;
    queries.osVersion = os;
    return queries;
}
} // namespace

// Runs the table once for each row with fresh caps. Several formats appear twice with one input
// changed, so that the input's effect shows: BGR10A2 needs the newer system version, ASTC the GPU
// family, and BGR10XR the wide colour flag.
TEST(MetalFormatCaps, UsageWordsFollowTheDevicesAnswers)
{
    const struct
    {
        uint32_t format;
        bool msaa; // 2 and 4 samples
        bool astc;
        int os;
        bool wideColor;
        uint32_t expected; // base bits only
    } cases[] = {
        {kFormatRGBA8_SRGB, true, true, 110000, false, 0x1C33},
        {kFormatRGBA8_UNorm, false, true, 110000, false, 0x433},
        {kFormatRGB8_UNorm, true, true, 110000, false, 0},
        {kFormatRGBA8_UInt, true, true, 110000, false, 0x1C13},
        {kFormatRGBA32_UInt, true, true, 110000, false, 0x413},
        {kFormatRGBA32_SFloat, true, true, 110000, false, 0x413},
        {kFormatRG32_SFloat, true, true, 110000, false, 0x433},
        {kFormatR32_SFloat, true, true, 110000, false, 0x1C33},
        {kFormatAlpha8_UNorm, true, true, 110000, false, 0x3},
        {kFormatYUV, true, true, 110000, false, 0x3},
        {kFormatRGB10A2_UInt, true, true, 110000, false, 0x1C13},
        {kFormatBGR10A2_UNorm, true, true, 110000, false, 0x1C33},
        {kFormatBGR10A2_UNorm, true, true, 100300, false, 0},
        {kFormatBGR10XR_SRGB, true, true, 110000, true, 0x1C33},
        {kFormatBGR10XR_SRGB, true, true, 110000, false, 0},
        {kFormatBGR10A2XR_SRGB, true, true, 110000, true, 0},
        {kFormatRGB_PVRTC_2BPP_UNorm, true, false, 110000, false, 0x3},
        {kFormatRG_EAC_SNorm, true, false, 110000, false, 0x3},
        {kFormatRGBA_ASTC6X6_SRGB, true, true, 110000, false, 0x3},
        {kFormatRGBA_ASTC6X6_SRGB, true, false, 110000, false, 0},
        {kFormatD32_SFloat_S8_UInt, true, true, 110000, false, 0x1C33},
        {kFormatD24_UNorm_S8_UInt, true, true, 110000, false, 0},
        {kFormatDepthAuto, true, true, 110000, false, 0x1C33},
        {kFormatRGBA_DXT5_UNorm, true, true, 110000, false, 0},
    };
    for (const auto& c : cases)
    {
        GraphicsCaps caps;
        // Wide colour support is read from the caps and not from the queries, so it has to be set
        // before InitMetalFormatCaps.
        caps.hasWideColorFormats = c.wideColor;
        // Starting from all ones exposes a word that the function fails to write: stale bits would
        // survive and break the comparison.
        for (uint32_t& word : caps.formatUsage)
            word = 0xFFFFFFFFu;
        InitMetalFormatCaps(caps, MetalCapsQueries(c.msaa, c.astc, c.os));
        // Masked to the base bits, because the derived ones would otherwise have to be spelled out
        // in each row; the next test covers those.
        EXPECT_EQ(c.expected, caps.formatUsage[c.format] & kMetalCapsBaseBits) << "format " << c.format;
        EXPECT_EQ(0u, caps.formatUsage[kFormatNone]) << "every word is cleared first";
    }
}

// Checks rules over the whole table instead of single values: without sampling none of the 0x1C0
// bits may be set, without rendering there is no read-back, and for sampled formats the
// SetPixels32 bit must agree with IsSetPixelsFormat.
TEST(MetalFormatCaps, DerivedBitsComeOnlyWithSamplingAndRendering)
{
    GraphicsCaps caps;
    MetalFormatCapsQueries queries = MetalCapsQueries(true, true, 120000);
    queries.sampleCount8 = true;
    InitMetalFormatCaps(caps, queries);
    EXPECT_EQ(kMetalCapsMsaaAll, caps.formatUsage[kFormatRGBA8_SRGB] & kMetalCapsMsaaAll);
    for (uint32_t f = 0; f < kGraphicsFormatCount; ++f)
    {
        const uint32_t word = caps.formatUsage[f];
        if ((word & (1u << kUsageSample)) == 0)
        {
            EXPECT_EQ(0u, word & 0x1C0u) << "format " << f;
        }
        if ((word & (1u << kUsageRender)) == 0)
        {
            EXPECT_EQ(0u, word & (1u << kUsageReadPixels)) << "format " << f;
        }
        if (word & (1u << kUsageSample))
        {
            EXPECT_EQ(GraphicsCaps::IsSetPixelsFormat(static_cast<GraphicsFormat>(f)),
                      (word & (1u << kUsageSetPixels32)) != 0)
                << "format " << f;
        }
    }
    // The loop only forbids read-back where it does not belong, and would pass if the bit were
    // never set; this shows that it is set for a common format.
    EXPECT_NE(0u, caps.formatUsage[kFormatRGBA8_UNorm] & (1u << kUsageReadPixels));
}

// Depth code 1 is depth alone and 2 adds stencil. Codes 0 and 3, just outside that range, must
// give the invalid format and not a fallback.
TEST(MetalFormatCaps, DepthFormatsAreThe32BitFloatOnes)
{
    GraphicsCaps caps;
    InitMetalFormatCaps(caps, MetalCapsQueries(true, true, 110000));
    EXPECT_EQ(MTLPixelFormatDepth32Float, GetMetalDepthFormat(1, caps));
    EXPECT_EQ(MTLPixelFormatDepth32Float_Stencil8, GetMetalDepthFormat(2, caps));
    EXPECT_EQ(MTLPixelFormatInvalid, GetMetalDepthFormat(0, caps));
    EXPECT_EQ(MTLPixelFormatInvalid, GetMetalDepthFormat(3, caps));
}

// The capability record's format queries over a usage table set by the test: the support test
// with and without fallback, the fallback search, the test scripts see, compatible formats and
// the default formats.
#include <gtest/gtest.h>
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// A device that has nothing but the given usages on the given formats.
GraphicsCaps CapsWith(std::initializer_list<std::pair<GraphicsFormat, uint32_t>> usages)
{
    GraphicsCaps caps;
    for (uint32_t& usage : caps.formatUsage)
        usage = 0;
    for (const auto& entry : usages)
        caps.formatUsage[entry.first] = entry.second;
    return caps;
}

constexpr uint32_t kSampleBit = 1u << kUsageSample;
constexpr uint32_t kRenderBit = 1u << kUsageRender;

int s_ColorSpace = 0;
} // namespace

TEST(GraphicsCaps, BeforeADeviceEveryFormatClaimsFilteringBlendingAndRandomWriteOnly)
{
    const GraphicsCaps caps;
    for (uint32_t value = 1; value < kGraphicsFormatCount; ++value)
    {
        const GraphicsFormat format = static_cast<GraphicsFormat>(value);
        EXPECT_TRUE(caps.IsFormatSupported(format, kUsageLinear, GraphicsCaps::kFallbackNotAllowed));
        EXPECT_TRUE(caps.IsFormatSupported(format, kUsageBlend, GraphicsCaps::kFallbackNotAllowed));
        EXPECT_TRUE(caps.IsFormatSupported(format, kUsageLoadStore, GraphicsCaps::kFallbackNotAllowed));
        EXPECT_FALSE(caps.IsFormatSupported(format, kUsageSample, GraphicsCaps::kFallbackAllowed));
    }
    EXPECT_FALSE(caps.IsFormatSupported(kFormatNone, kUsageLinear, GraphicsCaps::kFallbackAllowed));
    EXPECT_EQ(caps.npotSupport, 1);
}

TEST(GraphicsCaps, FallbackSearchFollowsTheChainToTheFirstFormatWithTheUsage)
{
    // R8_SRGB falls back to RGBA8_SRGB, which falls back to RGBA8_UNorm.
    const GraphicsCaps caps = CapsWith({{kFormatRGBA8_UNorm, kSampleBit}});
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatR8_SRGB, kUsageSample), kFormatRGBA8_UNorm);
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatRGBA8_UNorm, kUsageSample), kFormatRGBA8_UNorm);
    EXPECT_FALSE(caps.IsFormatSupported(kFormatR8_SRGB, kUsageSample, GraphicsCaps::kFallbackNotAllowed));
    EXPECT_TRUE(caps.IsFormatSupported(kFormatR8_SRGB, kUsageSample, GraphicsCaps::kFallbackAllowed));
    // Nothing down the chain renders; a chain that ends (RGBA8_UNorm has no fallback) gives None.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatR8_SRGB, kUsageRender), kFormatNone);
    EXPECT_FALSE(caps.IsFormatSupported(kFormatR8_SRGB, kUsageRender, GraphicsCaps::kFallbackAllowed));
    // Depth formats have no fallback at all.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatD16_UNorm, kUsageSample), kFormatNone);
    EXPECT_EQ(caps.FindSupportedFallbackFormat(kFormatNone, kUsageSample), kFormatNone);
    EXPECT_EQ(caps.FindSupportedFallbackFormat(static_cast<GraphicsFormat>(500), kUsageSample), kFormatNone);
}

TEST(GraphicsCaps, ScriptTestNeedsRenderableOrSampleableFormatsWithALegacyFormat)
{
    // RG16_UNorm renders and has a legacy render texture format but no legacy texture format;
    // RGB8_UNorm the other way round.
    GraphicsCaps caps = CapsWith({{kFormatRG16_UNorm, kSampleBit | kRenderBit | (1u << kUsageReadPixels)},
                                  {kFormatRGB8_UNorm, kSampleBit | kRenderBit | (1u << kUsageBit6)}});
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRG16_UNorm, kUsageRender));
    EXPECT_FALSE(caps.IsFormatSupportedForScript(kFormatRG16_UNorm, kUsageSample));
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRG16_UNorm, kUsageReadPixels));
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRGB8_UNorm, kUsageSample));
    EXPECT_FALSE(caps.IsFormatSupportedForScript(kFormatRGB8_UNorm, kUsageRender));
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRGB8_UNorm, kUsageBit6));
    caps.allowsRenderFormatClass29 = true;
    EXPECT_TRUE(caps.IsFormatSupportedForScript(kFormatRGB8_UNorm, kUsageRender));
    for (uint32_t usage = 0; usage < 16; ++usage)
        EXPECT_FALSE(caps.IsFormatSupportedForScript(kFormatNone, usage)) << usage;
    EXPECT_FALSE(caps.IsFormatSupportedForScript(kFormatRG16_UNorm, 40));
}

TEST(GraphicsCaps, CompatibleFormatIsTheFormatOrOneOfTheSameLayoutOrTheFallback)
{
    const GraphicsCaps caps =
        CapsWith({{kFormatRGBA8_UNorm, kSampleBit}, {kFormatR16_SFloat, kSampleBit}, {kFormatR8_UNorm, kSampleBit}});
    const struct
    {
        GraphicsFormat asked;
        GraphicsFormat answer;
    } cases[] = {
        {kFormatRGBA8_UNorm, kFormatRGBA8_UNorm},
        {kFormatBGRA8_UNorm, kFormatRGBA8_UNorm},     // same layout
        {kFormatRGBA8_SRGB, kFormatRGBA8_UNorm},      // a linear stand-in for sRGB is allowed
        {kFormatRGBA_DXT5_UNorm, kFormatRGBA8_UNorm}, // compressed: its fallback
        {kFormatRG8_UNorm, kFormatRGBA8_UNorm},       // no RG8 layout supported: its fallback
        {kFormatR16_UNorm, kFormatNone},              // R16 -> RGBA16 -> end of the chain
        {kFormatRG16_SFloat, kFormatNone},            // RG16F -> RGBA16F -> RGBA32F -> none
        {kFormatR8_SInt, kFormatNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(caps.GetCompatibleFormat(c.asked, kUsageSample), c.answer) << c.asked;
}

TEST(GraphicsCaps, DefaultFormatsFollowTheColourSpaceAndWhatRenders)
{
    const ActiveColorSpaceQuery previous = GetActiveColorSpaceQuery();
    SetActiveColorSpaceQuery([] { return s_ColorSpace; });
    const struct
    {
        int colorSpace;
        uint32_t halfUsage, floatUsage;
        GraphicsFormat ldr, hdr;
    } cases[] = {
        {0, kRenderBit, kRenderBit, kFormatRGBA8_UNorm, kFormatRGBA16_SFloat},
        {1, 0, kRenderBit, kFormatRGBA8_SRGB, kFormatRGBA32_SFloat},
        {-1, 0, 0, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm},
    };
    for (const auto& c : cases)
    {
        s_ColorSpace = c.colorSpace;
        GraphicsCaps caps = CapsWith({{kFormatRGBA16_SFloat, c.halfUsage}, {kFormatRGBA32_SFloat, c.floatUsage}});
        caps.InitializeDefaultFormats();
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatLDR), c.ldr) << c.colorSpace;
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatHDR), c.hdr) << c.colorSpace;
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatDepth), kFormatD24_UNorm_S8_UInt);
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatShadow), kFormatD16_UNorm);
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatVideo), kFormatYUV);
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(5), kFormatNone);
        EXPECT_EQ(caps.GetDefaultGraphicsFormat(-1), kFormatNone);
    }
    SetActiveColorSpaceQuery(previous);
}

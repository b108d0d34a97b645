// The null device's format capabilities: an OpenGL ES 3.2 class device without extended-range
// colour, filled into the global record when the device is created.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The capabilities live in one global record that device creation fills, so each test saves the
// whole record and puts it back for the tests that follow.
class NullGfxDeviceCaps : public testing::Test
{
protected:
    void SetUp() override
    {
        // The copy has to be taken before the device is created, or it would hold the null
        // device's answers.
        m_Saved = GetGraphicsCaps();
        // A fatal failure in SetUp skips the test body, while TearDown still runs and restores the
        // record.
        ASSERT_TRUE(CreateNullGfxDevice());
    }
    void TearDown() override
    {
        // The device goes first, so anything its destruction does to the record is overwritten by
        // the saved copy.
        DestroyGfxDevice();
        GetGraphicsCaps() = m_Saved;
    }

    GraphicsCaps m_Saved;
};

TEST_F(NullGfxDeviceCaps, AnswersAsAHeadlessOpenGLES3ClassDevice)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Many formats appear with both a supported and an unsupported usage, so an answer that is
    // simply yes or no for a whole format fails. The RGBA8 integer format, for example, can be
    // rendered but not blended, multisampled or sampled linearly.
    const struct
    {
        GraphicsFormat format;
        FormatUsage usage;
        bool supported;
    } cases[] = {
        {kFormatRGBA8_UNorm, kUsageSample, true},
        {kFormatRGBA8_SRGB, kUsageRender, true},
        {kFormatRGBA8_UNorm, kUsageMSAA4x, true},
        {kFormatRGBA8_UNorm, kUsageReadPixels, true},
        {kFormatRGB8_UNorm, kUsageSample, true},
        {kFormatRGB8_UNorm, kUsageRender, false}, // three-byte pixels are not rendered
        {kFormatRGBA16_SFloat, kUsageRender, true},
        {kFormatRGBA16_SFloat, kUsageLinear, true},
        {kFormatRGBA32_SFloat, kUsageLinear, false},
        {kFormatRGBA32_SFloat, kUsageLoadStore, true},
        {kFormatRGBA8_SRGB, kUsageLoadStore, false},
        {kFormatRGBA8_UInt, kUsageRender, true},
        {kFormatRGBA8_UInt, kUsageBlend, false},
        {kFormatRGBA8_UInt, kUsageMSAA2x, false},
        {kFormatRGBA8_UInt, kUsageLinear, false},
        {kFormatRGB9E5_UFloat, kUsageSample, true},
        {kFormatRGB9E5_UFloat, kUsageRender, false},
        {kFormatAlpha8_UNorm, kUsageSetPixels32, true},
        {kFormatD24_UNorm_S8_UInt, kUsageRender, true},
        {kFormatD32_SFloat, kUsageSample, true},
        {kFormatShadowAuto, kUsageRender, true},
        {kFormatRGB_ETC2_UNorm, kUsageSample, true},
        {kFormatRGB_ETC2_UNorm, kUsageRender, false},
        {kFormatRG_EAC_SNorm, kUsageLinear, true},
        {kFormatRGBA_ASTC8X8_SRGB, kUsageSample, true},
        {kFormatRGBA_ASTC8X8_UFloat, kUsageSample, false},
        {kFormatRGBA_DXT5_UNorm, kUsageSample, false},
        {kFormatRGB_BC6H_UFloat, kUsageSample, false},
        {kFormatRGBA_PVRTC_4BPP_UNorm, kUsageSample, false},
        {kFormatBGR10A2XR_UNorm, kUsageSample, false},
        {kFormatYUV, kUsageSample, false},
        {kFormatNone, kUsageSample, false},
    };
    // With fallback not allowed, a row is answered for the format itself and not for a substitute.
    // A failed row does not stop the loop, so one run lists every mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(caps.IsFormatSupported(c.format, c.usage, GraphicsCaps::kFallbackNotAllowed), c.supported)
            << c.format << " usage " << c.usage;

    // Every usage the device claims obeys the rules the back ends keep: the format lists only on
    // sampled formats, read-back only on rendered ones.
    for (uint32_t value = 0; value < kGraphicsFormatCount; ++value)
    {
        // The record holds one mask for each format value, in which bit n stands for usage n. The
        // loop starts at 0 and covers every value below the count, including formats that the
        // table leaves out.
        const uint32_t usage = caps.formatUsage[value];
        const bool listed = (usage & ((1u << kUsageBit6) | (1u << kUsageBit7) | (1u << kUsageSetPixels32))) != 0;
        // This is an implication written as "not listed, or sampled". A format with none of the
        // three bits passes whatever else it claims.
        EXPECT_TRUE(!listed || (usage & (1u << kUsageSample)) != 0) << value;
        const bool readBack = (usage & (1u << kUsageReadPixels)) != 0;
        // A mask with the read-back bit but no render bit gives false || false and fails; a mask
        // without the read-back bit passes.
        EXPECT_TRUE(!readBack || (usage & (1u << kUsageRender)) != 0) << value;
    }
    EXPECT_EQ(caps.npotSupport, 2);
    // This default and the depth one below are also in the table as renderable, so a change to
    // either format's usages has to keep both places in agreement.
    EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatHDR), kFormatRGBA16_SFloat);
    EXPECT_EQ(caps.GetDefaultGraphicsFormat(kDefaultFormatDepth), kFormatD24_UNorm_S8_UInt);
}

TEST_F(NullGfxDeviceCaps, DefaultRenderTextureFormatsAreTheDevicesDefaults)
{
    EXPECT_EQ(GetGraphicsFormat(kRTFormatDefaultHDR, false), kFormatRGBA16_SFloat);
    // The second argument makes no difference for the floating-point format: both values give the
    // same result.
    EXPECT_EQ(GetGraphicsFormat(kRTFormatDefaultHDR, true), kFormatRGBA16_SFloat);
    const GraphicsFormat ldr = GetGraphicsCaps().GetDefaultGraphicsFormat(kDefaultFormatLDR);
    // Either variant is accepted as the default, and the next check then holds the render texture
    // default to the one that was found.
    EXPECT_TRUE(ldr == kFormatRGBA8_UNorm || ldr == kFormatRGBA8_SRGB);
    EXPECT_EQ(GetGraphicsFormat(kRTFormatDefault, false), ldr);
}
} // namespace

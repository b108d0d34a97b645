// The format questions scripts ask, through the internal calls they resolve by full signature:
// which formats the null device supports for a use, its compatible and default formats, and the
// legacy-format conversions in both colour spaces.
#include <gtest/gtest.h>
#include <cstdint>
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
int s_ColorSpace = 0;

template <class F>
F Resolve(const char* signature)
{
    return reinterpret_cast<F>(const_cast<void*>(osk::FindInternalCall(signature)));
}

using FormatQuery = int32_t (*)(int32_t);
using FormatUsageQuery = int32_t (*)(int32_t, int32_t);

class ScriptFormatQueries : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        m_SavedQuery = GetActiveColorSpaceQuery();
        s_ColorSpace = 0;
        SetActiveColorSpaceQuery([] { return s_ColorSpace; });
        m_HadDevice = IsGfxDevice();
        if (!m_HadDevice)
            ASSERT_TRUE(CreateNullGfxDevice());
        else
            FillNullGfxDeviceCaps(GetGraphicsCaps());

        m_SupportsTextureFormat =
            Resolve<FormatQuery>("TevraEngine.SystemInfo::SupportsTextureFormatNative(TevraEngine.TextureFormat)");
        m_IsFormatSupported = Resolve<FormatUsageQuery>(
            "TevraEngine.SystemInfo::IsFormatSupported(TevraEngine.Experimental.Rendering.GraphicsFormat,"
            "TevraEngine.Experimental.Rendering.FormatUsage)");
        m_GetCompatibleFormat = Resolve<FormatUsageQuery>(
            "TevraEngine.SystemInfo::GetCompatibleFormat(TevraEngine.Experimental.Rendering.GraphicsFormat,"
            "TevraEngine.Experimental.Rendering.FormatUsage)");
        m_GetGraphicsFormat = Resolve<FormatQuery>(
            "TevraEngine.SystemInfo::GetGraphicsFormat(TevraEngine.Experimental.Rendering.DefaultFormat)");
        m_FromTextureFormat = Resolve<FormatUsageQuery>(
            "TevraEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat("
            "TevraEngine.TextureFormat,System.Boolean)");
        m_FromRenderTextureFormat = Resolve<FormatUsageQuery>(
            "TevraEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_RenderTextureFormat("
            "TevraEngine.RenderTextureFormat,System.Boolean)");
        m_IsSRGBFormat = Resolve<FormatQuery>(
            "TevraEngine.Experimental.Rendering.GraphicsFormatUtility::IsSRGBFormat(TevraEngine.Experimental."
            "Rendering.GraphicsFormat)");
        ASSERT_NE(m_SupportsTextureFormat, nullptr);
        ASSERT_NE(m_IsFormatSupported, nullptr);
        ASSERT_NE(m_GetCompatibleFormat, nullptr);
        ASSERT_NE(m_GetGraphicsFormat, nullptr);
        ASSERT_NE(m_FromTextureFormat, nullptr);
        ASSERT_NE(m_FromRenderTextureFormat, nullptr);
        ASSERT_NE(m_IsSRGBFormat, nullptr);
    }
    void TearDown() override
    {
        if (!m_HadDevice)
            DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
        SetActiveColorSpaceQuery(m_SavedQuery);
    }

    GraphicsCaps m_SavedCaps;
    ActiveColorSpaceQuery m_SavedQuery = nullptr;
    bool m_HadDevice = false;
    FormatQuery m_SupportsTextureFormat = nullptr;
    FormatUsageQuery m_IsFormatSupported = nullptr;
    FormatUsageQuery m_GetCompatibleFormat = nullptr;
    FormatQuery m_GetGraphicsFormat = nullptr;
    FormatUsageQuery m_FromTextureFormat = nullptr;
    FormatUsageQuery m_FromRenderTextureFormat = nullptr;
    FormatQuery m_IsSRGBFormat = nullptr;
};

TEST_F(ScriptFormatQueries, LegacyTextureFormatsTheDeviceSamples)
{
    const struct
    {
        int32_t textureFormat;
        int32_t supported;
    } cases[] = {
        {4, 1},  // RGBA32
        {3, 1},  // RGB24
        {1, 1},  // Alpha8
        {20, 1}, // RGBAFloat
        {22, 1}, // RGB9e5Float
        {47, 1}, // ETC2_RGBA8
        {48, 1}, // ASTC_4x4
        {12, 0}, // DXT5: no fallback for compressed formats
        {24, 0}, // BC6H
        {33, 0}, // PVRTC_RGBA4
        {66, 0}, // ASTC_HDR_4x4
        {0, 0},  // none
        {37, 0}, // unused value
        {-5, 0}, {9999, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_SupportsTextureFormat(c.textureFormat), c.supported) << c.textureFormat;
}

TEST_F(ScriptFormatQueries, UncompressedLegacyFormatsCountWhenTheirFallbackIsSampled)
{
    // A device that samples only RGBA8: RGB24 (RGB8 -> RGBA8) still counts, RGBAHalf (floating
    // point) and DXT5 (compressed, RGBA8 down its chain) do not.
    GraphicsCaps& caps = GetGraphicsCaps();
    for (uint32_t& usage : caps.formatUsage)
        usage = 0;
    caps.formatUsage[kFormatRGBA8_UNorm] = 1u << kUsageSample;
    EXPECT_EQ(m_SupportsTextureFormat(3), 1);
    EXPECT_EQ(m_SupportsTextureFormat(4), 1);
    EXPECT_EQ(m_SupportsTextureFormat(17), 0);
    EXPECT_EQ(m_SupportsTextureFormat(12), 0);
}

TEST_F(ScriptFormatQueries, FormatsForAUseAsScriptsSeeThem)
{
    const struct
    {
        int32_t format;
        int32_t usage;
        int32_t supported;
    } cases[] = {
        {8, 0, 1},  {8, 4, 1},   {8, 9, 1},   {8, 12, 1},
        {22, 4, 1},            // RG16_UNorm renders and has a render texture format...
        {22, 0, 0},            // ...but no legacy texture format, so scripts cannot sample it
        {7, 0, 1},  {7, 4, 0}, // RGB8 is sampled, not rendered
        {97, 0, 0}, {124, 0, 1}, {124, 4, 0}, {92, 4, 0}, // depth has no render texture format for scripts
        {16, 4, 0},                                       // RGBA8_UInt renders, but has no render texture format either
        {0, 0, 0},  {0, 4, 0},   {151, 0, 0}, {8, -1, 0},
        {8, 40, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_IsFormatSupported(c.format, c.usage), c.supported) << c.format << " usage " << c.usage;
}

TEST_F(ScriptFormatQueries, CompatibleAndDefaultFormats)
{
    const struct
    {
        int32_t format;
        int32_t usage;
        int32_t compatible;
    } cases[] = {
        {8, 0, 8},   // supported: itself
        {101, 0, 8}, // DXT5 down its chain to RGBA8
        {96, 0, 4},  // DXT1 sRGB to RGBA8 sRGB
        {7, 4, 8},   // RGB8 is not rendered: down its chain to RGBA8
        {144, 0, 0}, // video has nothing
        {0, 0, 0},   {8, -3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_GetCompatibleFormat(c.format, c.usage), c.compatible) << c.format << " usage " << c.usage;

    EXPECT_EQ(m_GetGraphicsFormat(1), 48);  // HDR: RGBA16_SFloat
    EXPECT_EQ(m_GetGraphicsFormat(2), 92);  // depth
    EXPECT_EQ(m_GetGraphicsFormat(3), 90);  // shadow
    EXPECT_EQ(m_GetGraphicsFormat(4), 141); // video
    EXPECT_EQ(m_GetGraphicsFormat(5), 0);
    EXPECT_EQ(m_GetGraphicsFormat(-1), 0);
}

TEST_F(ScriptFormatQueries, LegacyConversionsHonourSRGBOnlyInLinearSpace)
{
    const struct
    {
        int colorSpace;
        int32_t rgba32WithSRGB, rgbaHalfWithSRGB, argb32RenderWithSRGB, argb32RenderLinear;
    } cases[] = {
        {0, 8, 48, 8, 8},
        {1, 4, 48, 4, 8},
    };
    for (const auto& c : cases)
    {
        s_ColorSpace = c.colorSpace;
        EXPECT_EQ(m_FromTextureFormat(4, 1), c.rgba32WithSRGB) << c.colorSpace;
        EXPECT_EQ(m_FromTextureFormat(4, 0), 8) << c.colorSpace;
        EXPECT_EQ(m_FromTextureFormat(17, 1), c.rgbaHalfWithSRGB) << c.colorSpace;
        EXPECT_EQ(m_FromRenderTextureFormat(0, 1), c.argb32RenderWithSRGB) << c.colorSpace;
        EXPECT_EQ(m_FromRenderTextureFormat(0, 0), c.argb32RenderLinear) << c.colorSpace;
        EXPECT_EQ(m_FromRenderTextureFormat(9, 1), 48) << c.colorSpace; // DefaultHDR: the device's
        EXPECT_EQ(m_FromTextureFormat(9999, 1), 0);
        EXPECT_EQ(m_FromRenderTextureFormat(29, 1), 0);
    }
    EXPECT_EQ(m_IsSRGBFormat(4), 1);
    EXPECT_EQ(m_IsSRGBFormat(8), 0);
    EXPECT_EQ(m_IsSRGBFormat(96), 1);
    EXPECT_EQ(m_IsSRGBFormat(151), 0);
    EXPECT_EQ(m_IsSRGBFormat(-1), 0);
}
} // namespace

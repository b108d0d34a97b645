/*
 * Checks how the graphics part of the device record is filled from a GraphicsCaps and a
 * DeviceGraphicsContext, both built by hand so that no real device is needed. The first test
 * covers the trimming of the version text on its own. The second runs the collector over default
 * capabilities and again over filled ones, then renders the second record as JSON and compares its
 * end. The last test calls the general collector with no device set up and expects the graphics
 * and screen fields to stay empty.
 */
#include <gtest/gtest.h>
#include <string>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TevraAnalytics/AnalyticsDeviceGraphics.h"
#include "Modules/TevraAnalytics/AnalyticsDeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/SystemLanguage.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

using namespace TevraEngine::Analytics;

namespace
{
std::string DeviceGraphicsTestJson(DeviceInfoEvent& event)
{
    JSONWrite writer;
    event.WriteParams(writer);
    core::string text;
    writer.OutputToString(text);
    return std::string(text.c_str());
}
} // namespace

TEST(AnalyticsDeviceGraphics, TheVersionTextLosesTheDriverTextAndTheCharacterBeforeIt)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* expected;
    };
    // In the first row the driver text starts at index 14, so the space at index 13 goes with it
    // and the 13 characters of "OpenGL ES 3.2" remain. In the second row only the space before the
    // match is dropped; the one after it stays and separates "(Core)" from "and".
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"4.5 (Core) 22.3 and 22.3", "22.3", "4.5 (Core) and 22.3"}, // the first occurrence only
        {"Mesa 22.3.6", "Mesa 22.3.6", "Mesa 22.3.6"},               // at position 0: kept
        {" Mesa", "Mesa", " Mesa"},                                  // at position 1: kept
        {"Metal", "", "Metal"},
        {"Metal", "A15", "Metal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RemoveDriverFromGraphicsVersion(c.version, c.driver)) << c.version << " / " << c.driver;
}

TEST(AnalyticsDeviceGraphics, CapabilityBitsFollowTheRecord)
{
    GraphicsCaps caps;
    DeviceGraphicsContext context;
    DeviceInfoEvent bare("os", "1", "e", false);
    CollectDeviceGraphicsInfo(bare, caps, context);
    // Pairs read 1 when their condition fails; nothing samples or renders yet.
    EXPECT_EQ(0x11u, bare.m_GfxTex);
    EXPECT_EQ(0x1u, bare.m_GfxRt);
    EXPECT_EQ(1u | (1u << 4) | (1u << 11) | (1u << 14) | (1u << 18) | (1u << 21), bare.m_GfxFlags);
    EXPECT_EQ(30u, bare.m_GfxShader);
    EXPECT_EQ(0u, bare.m_GfxApi);

    caps.rendererName = "llvmpipe (LLVM 15.0.6, 256 bits)";
    caps.vendorName = "Mesa";
    caps.apiVersionText = "OpenGL ES 3.2 Mesa 22.3.6";
    caps.driverVersionText = "Mesa 22.3.6";
    caps.deviceId = 7;
    caps.vendorId = 0x10de;
    caps.videoMemoryMB = 512.0f;
    caps.maxTextureSize = 16384;
    caps.maxCubemapSize = 8192;
    caps.maxRenderTargets = 8;
    caps.copyTextureSupport = 31;
    caps.shaderCapsFlags = kShaderCapsCompute | kShaderCaps2DArrays | kShaderCapsCubeArrays;
    caps.npotSupport = 2;
    caps.hasSparseTextures = true;
    caps.hasRenderToDepthTexture = true;
    // Sampling and rendering are given to different formats, so a collector that mixed up the two
    // usage bits would produce other masks.
    for (uint32_t format : {101u, 124u, 48u})
        caps.formatUsage[format] |= 1u << kUsageSample;
    for (uint32_t format : {142u, 52u, 46u})
        caps.formatUsage[format] |= 1u << kUsageRender;
    context.renderer = 11;
    context.threadingMode = 2;
    context.instancing = true;
    context.shadowsEnabled = true;
    DeviceInfoEvent event("os", "1", "e", false);
    CollectDeviceGraphicsInfo(event, caps, context);
    // Against the bare record, the pairs at bits 0 and 4 now read 3 instead of 1 and bit 8 is
    // added: 3 + 48 + 256 = 307, the gfx_tex number in the JSON below.
    EXPECT_EQ(0x3u | 0x30u | (1u << 8), event.m_GfxTex);
    // 3 + 16 + 128 + 256 = 403, the gfx_rt number in the JSON below.
    EXPECT_EQ(0x3u | (1u << 4) | (1u << 7) | (1u << 8), event.m_GfxRt);
    const uint32_t expectedFlags = 3u | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 11) | (3u << 14) | (1u << 16) |
                                   (1u << 17) | (1u << 18) | (1u << 21) | (1u << 22);
    EXPECT_EQ(expectedFlags, event.m_GfxFlags);
    EXPECT_EQ(45u, event.m_GfxShader);
    EXPECT_EQ(11u, event.m_GfxApi);
    EXPECT_EQ(512u, event.m_Vram);
    EXPECT_EQ(1u << 24, event.m_Flags);
    EXPECT_EQ("OpenGL ES 3.2", event.m_GfxVersion);

    const std::string json = DeviceGraphicsTestJson(event);
    // Only the end of the line is compared, so members written before app_build_ver can change
    // without touching this test. Numbers appear in decimal: the vendor id 0x10de becomes 4318.
    const std::string tail = "\"app_build_ver\":\"\",\"gfx_device_id\":7,\"gfx_device_vendor_id\":4318,"
                             "\"gfx_name\":\"llvmpipe (LLVM 15.0.6, 256 bits)\",\"gfx_vendor\":\"Mesa\","
                             "\"gfx_ver\":\"OpenGL ES 3.2\",\"gfx_driver\":\"Mesa 22.3.6\",\"gfx_shader\":45,"
                             "\"gfx_api\":11,\"gfx_tex\":307,\"gfx_rt\":403,\"gfx_flags\":" +
                             std::to_string(expectedFlags) +
                             ",\"max_texture_size\":16384,\"copy_texture_support\":31,\"max_cubemap_size\":8192,"
                             "\"render_target_count\":8}";
    // This has to stop the test on failure: with a shorter line the unsigned subtraction below
    // would wrap and substr would throw.
    ASSERT_GE(json.size(), tail.size());
    EXPECT_EQ(tail, json.substr(json.size() - tail.size())) << json;
    EXPECT_EQ(std::string::npos, json.find("ui_scale"));
}

TEST(AnalyticsDeviceGraphics, WithoutADeviceOrAScreenTheFieldsStayEmpty)
{
    DeviceInfoEvent event("os", "1", "e", false);
    CollectDeviceInfo(event);
    EXPECT_EQ("", event.m_GfxName);
    EXPECT_EQ(0u, event.m_GfxApi);
    EXPECT_EQ(0u, event.m_GfxTex);
    EXPECT_EQ(0u, event.m_Vram);
    EXPECT_EQ("", event.m_Screen);
    EXPECT_EQ(0u, event.m_Dpi);
    // The language depends on the machine running the test, so the expected code is computed and
    // not written out.
    EXPECT_EQ(GetAnalyticsLanguageCode(static_cast<uint32_t>(GetSystemLanguage())), event.m_Lang);
}

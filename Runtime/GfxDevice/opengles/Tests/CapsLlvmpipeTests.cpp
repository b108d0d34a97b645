// The driver probe on Mesa's software driver, which answers every OpenGL ES request with ES 3.2
// and a desktop request with a 4.5 core profile: the requested level is what the back end runs.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct LevelCase
{
    int contextAPI;
    int requested;
    int expected;
};

class CapsLlvmpipeTest : public testing::TestWithParam<LevelCase>
{
};

TEST_P(CapsLlvmpipeTest, TheRequestedLevelIsTheLevel)
{
    const LevelCase& row = GetParam();
    LogCapture capture;
    RealContextGLES gles(row.contextAPI, row.requested);
    ASSERT_TRUE(gles.ok) << capture.Text();
    EXPECT_EQ(row.expected, gles.level);
    EXPECT_LE(gles.caps.glesCaps.maxVertexAttributes, 15);
    EXPECT_GE(gles.caps.glesCaps.maxVertexAttributes, 8);
    EXPECT_LE(gles.caps.glesCaps.maxUniformBufferBindings, 64);
    EXPECT_TRUE(capture.Contains("Renderer: llvmpipe")) << capture.Text();
    if (row.contextAPI != kEAGLRenderingAPIOpenGLCore)
    {
        EXPECT_TRUE(capture.Contains("GLES:     3\n")) << capture.Text();
    }
    EXPECT_EQ(IsDesktopLevelGLES(row.expected), gles.caps.isDesktopGL);
    EXPECT_FALSE(capture.Contains("GL_INVALID")) << capture.Text();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gles.api.gl.glGetError()) << "the probe and the reset leave no error";
}

INSTANTIATE_TEST_SUITE_P(Rows, CapsLlvmpipeTest,
                         testing::Values(LevelCase{kEAGLRenderingAPIOpenGLES3, kGLES32, kGLES32},
                                         LevelCase{kEAGLRenderingAPIOpenGLES3, kGLES31, kGLES31},
                                         LevelCase{kEAGLRenderingAPIOpenGLES3, kGLES30, kGLES30},
                                         LevelCase{kEAGLRenderingAPIOpenGLES2, kGLES20, kGLES20},
                                         LevelCase{kEAGLRenderingAPIOpenGLCore, kGL45, kGL45}));

TEST(CapsLlvmpipe, AnESContextAskedForADesktopLevelIsClassedOpenGL32)
{
    LogCapture capture;
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGL45);
    ASSERT_TRUE(gles.ok) << capture.Text();
    EXPECT_EQ(kGL32, gles.level) << "the ES 3.2 version read as a desktop version";
    // The desktop library is not in the process unless a core context loaded it.
    if (dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_NOLOAD) == nullptr)
    {
        EXPECT_EQ(nullptr, gles.api.gl.glPolygonMode);
        EXPECT_EQ(nullptr, gles.api.gl.glDrawBuffer);
        EXPECT_EQ(nullptr, gles.api.gl.glClearDepth);
    }
    // What the desktop level would call of them is not called.
    const float color[4] = {0, 0, 0, 0};
    gles.api.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, color, false, 1.0f, 0);
    const GLenum back = GL_BACK;
    gles.api.DrawBuffers(1, &back);
    gles.api.SetPolygonMode(true);
}

TEST(CapsLlvmpipe, FormatUsageAndLimitsOfTheSoftwareDriver)
{
    LogCapture capture;
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok) << capture.Text();
    const GraphicsCaps& caps = gles.caps;
    EXPECT_TRUE(caps.IsFormatSupported(kFormatRGBA8_UNorm, kUsageRender, GraphicsCaps::kFallbackNotAllowed));
    EXPECT_TRUE(caps.IsFormatSupported(kFormatRGBA8_SRGB, kUsageSample, GraphicsCaps::kFallbackNotAllowed));
    EXPECT_TRUE(caps.IsFormatSupported(kFormatRGBA8_UNorm, kUsageMSAA4x, GraphicsCaps::kFallbackNotAllowed))
        << "the driver renders 4 samples of RGBA8";
    EXPECT_EQ(kFormatRGBA8_SRGB, caps.defaultLdrFormatByColorSpace[1]);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_GE(caps.maxTextureUnits, 16);
    EXPECT_TRUE(caps.has32BitIndexBuffer);
    EXPECT_TRUE(caps.shaderCapsFlags & 0x4000) << "compute at ES 3.2";
    // Images for compute: the random-write bit and its slot count go together.
    EXPECT_GE(caps.maxRandomWriteTargets, 1);
    EXPECT_TRUE(caps.shaderCapsFlags & 0x8000);
    EXPECT_TRUE(caps.hasMultiSample);
    EXPECT_TRUE(caps.hasMipMaxLevel);
    EXPECT_EQ(2, caps.npotSupport);
    EXPECT_EQ(31, caps.copyTextureSupport);
    EXPECT_TRUE(caps.supportsMipStreaming);
    EXPECT_GE(caps.maxAnisotropy, 1);
}

// Without a current context the real driver answers glGetString with null: the probe must fail
// with a log line rather than read the version text.
TEST(CapsLlvmpipe, WithoutACurrentContextTheProbeFails)
{
    EAGLContext* context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(nullptr, context) << "loads the driver's library";
    ASSERT_EQ(nullptr, EAGLContext::GetCurrentContext());
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES32;
    LogCapture capture;
    EXPECT_FALSE(api.Init(level, &caps));
    EXPECT_TRUE(capture.Contains("glGetString(GL_VERSION) answered nothing")) << capture.Text();
    EAGLContext::Destroy(context);
}
} // namespace

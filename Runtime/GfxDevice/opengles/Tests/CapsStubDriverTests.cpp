// The driver probe against scripted drivers: the level a version really gives, the version text
// split into version and driver, the GPU family, the extension switch and the console lines.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/StubDriverGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
struct VersionCase
{
    int major;
    int minor;
    int requested;
    int expected;
};

class CapsStubDriverTest : public testing::TestWithParam<VersionCase>
{
};

TEST_P(CapsStubDriverTest, TheDriversVersionCapsTheRequestedLevel)
{
    const VersionCase& row = GetParam();
    StubDriverGLES driver(row.requested <= kGLES32 ? "OpenGL ES 3.x Stub" : "4.x Stub");
    driver.integers[GL_MAJOR_VERSION] = row.major;
    driver.integers[GL_MINOR_VERSION] = row.minor;
    GraphicsCaps caps;
    ApiGLES api;
    int level = row.requested;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    EXPECT_EQ(row.expected, level);
    EXPECT_EQ(row.expected, caps.gles.contextLevel);
}

INSTANTIATE_TEST_SUITE_P(Rows, CapsStubDriverTest,
                         testing::Values(VersionCase{3, 1, kGLES32, kGLES31}, VersionCase{3, 1, kGLES30, kGLES30},
                                         VersionCase{3, 0, kGLES32, kGLES30}, VersionCase{3, 2, kGLES32, kGLES32},
                                         VersionCase{2, 0, kGLES30, kGLES20}, VersionCase{4, 5, kGL45, kGL45},
                                         VersionCase{4, 1, kGL45, kGL41}, VersionCase{3, 3, kGL45, kGL33},
                                         VersionCase{3, 2, kGL45, kGL32}));

TEST(CapsStubDriver, TheVersionTextGivesTheESVersionAndTheDriverName)
{
    StubDriverGLES driver("OpenGL ES 3.0 Acme Fast Driver");
    driver.integers[GL_MAJOR_VERSION] = 3;
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES30;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    EXPECT_EQ(3, caps.gles.esVersionFromString);
    EXPECT_EQ(core::string("Acme Fast Driver"), caps.driverVersionString);
    EXPECT_EQ(core::string("OpenGL ES 3.0 Acme Fast Driver"), caps.fullVersionString);
    EXPECT_TRUE(capture.Contains("GLES:     3\n")) << capture.Text();
}

TEST(CapsStubDriver, VersionTextsThatAreNotOpenGLESLeaveNoDriverName)
{
    struct Row
    {
        const char* text;
        int esVersion;
        const char* driver;
    };
    const Row rows[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, "Mesa 22.3.6"},
        {"  OpenGL   ES  2.0  ", 2, "n/a"},
        {"OpenGL ES", 0, "n/a"},
        {"4.5 (Core Profile) Mesa 22.3.6", 0, "n/a"},
        {"", 0, "n/a"},
    };
    for (const Row& row : rows)
    {
        int esVersion = -1;
        core::string driver;
        ParseVersionStringGLES(row.text, esVersion, driver);
        EXPECT_EQ(row.esVersion, esVersion) << row.text;
        EXPECT_EQ(core::string(row.driver), driver) << row.text;
    }
}

TEST(CapsStubDriver, EveryGPUIsTreatedAsAPowerVRTileRenderer)
{
    StubDriverGLES driver("OpenGL ES 3.2 Stub", "Mali-G71");
    driver.integers[GL_MAJOR_VERSION] = 3;
    driver.integers[GL_MINOR_VERSION] = 2;
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES32;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    EXPECT_TRUE(caps.gles.isMali);
    EXPECT_TRUE(caps.gles.isPowerVR);
    EXPECT_TRUE(caps.gles.avoidFramebufferInvalidate);
    EXPECT_FALSE(caps.gles.useFramebufferInvalidate);
    // Mali drivers want the real buffer targets.
    EXPECT_TRUE(caps.gles.useRealBufferTargets);
}

class NoExtensionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedArgc = GetArgc();
        m_SavedArgv = GetArgv();
        SetupArgv(2, m_Arguments);
    }
    void TearDown() override { SetupArgv(m_SavedArgc, m_SavedArgv); }

    int m_SavedArgc = 0;
    const char* const* m_SavedArgv = nullptr;
    const char* m_Arguments[2] = {"OpenGLESTests", "-no-extensions"};
};

TEST_F(NoExtensionsTest, TheSwitchEmptiesTheExtensionSetAndSaysSo)
{
    StubDriverGLES driver("OpenGL ES 2.0 Stub");
    driver.extensions = {"GL_OES_texture_3D", "GL_EXT_texture_filter_anisotropic", "GL_OES_element_index_uint"};
    driver.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES20;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    EXPECT_TRUE(capture.Contains("glGetString(GL_EXTENSIONS) - failure")) << capture.Text();
    EXPECT_FALSE(HasExtensionGLES(kGL_OES_texture_3D));
    EXPECT_FALSE(caps.has3DTextures);
    EXPECT_EQ(1, caps.maxAnisoLevel);
    EXPECT_FALSE(caps.has32BitIndices);
    EXPECT_FALSE(api.QueryExtension("GL_OES_texture_3D"));
    // The level's own rules still hold.
    EXPECT_EQ(kGLES20, caps.gles.contextLevel);
    EXPECT_TRUE(caps.isOpenGLES2);
}

TEST(CapsStubDriver, ExtensionsOfTheDriverTurnOnTheirFeaturesAtLevel1)
{
    StubDriverGLES driver("OpenGL ES 2.0 Stub");
    driver.extensions = {"GL_OES_texture_3D", "GL_EXT_texture_filter_anisotropic", "GL_OES_element_index_uint",
                         "GL_NOT_a_known_one"};
    driver.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES20;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    EXPECT_TRUE(capture.Contains(" GL_OES_texture_3D GL_EXT_texture_filter_anisotropic")) << capture.Text();
    EXPECT_TRUE(caps.has3DTextures);
    EXPECT_EQ(16, caps.maxAnisoLevel);
    EXPECT_TRUE(caps.has32BitIndices);
    EXPECT_TRUE(api.QueryExtension("GL_OES_texture_3D"));
    EXPECT_FALSE(api.QueryExtension("GL_OES_texture"));
}

TEST(CapsStubDriver, LimitsNeverExceedWhatTheBackEndTracks)
{
    StubDriverGLES driver("OpenGL ES 3.2 Stub");
    driver.integers[GL_MAJOR_VERSION] = 3;
    driver.integers[GL_MINOR_VERSION] = 2;
    driver.integers[GL_MAX_VERTEX_ATTRIBS] = 32;
    driver.integers[GL_MAX_UNIFORM_BUFFER_BINDINGS] = 90;
    driver.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 96;
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES32;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    EXPECT_EQ(15, caps.gles.maxVertexAttributes);
    EXPECT_EQ(64, caps.gles.maxUniformBufferBindings);
    EXPECT_EQ(32, caps.maxTextureUnits);
}

TEST(CapsStubDriver, ADriverReportingNoSamplesHasNoMultisampling)
{
    StubDriverGLES driver("OpenGL ES 3.0 Stub");
    driver.integers[GL_MAJOR_VERSION] = 3;
    driver.integers[GL_MAX_SAMPLES] = 0;
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES30;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    EXPECT_FALSE(caps.hasMultiSample);
    EXPECT_EQ(1, caps.gles.maxSamples);
}

// Without a current context the driver answers no version text; the probe refuses instead of
// reading one.
TEST(CapsStubDriver, NoVersionTextFailsTheProbeWithALogLine)
{
    StubDriverGLES driver(nullptr);
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES32;
    LogCapture capture;
    EXPECT_FALSE(api.Init(level, &caps));
    EXPECT_TRUE(capture.Contains("glGetString(GL_VERSION) answered nothing")) << capture.Text();
}
} // namespace

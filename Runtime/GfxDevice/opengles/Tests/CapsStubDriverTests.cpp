// The driver probe against scripted drivers: the level a version really gives, the version text
// split into version and driver, the GPU family, the extension switch and the console lines.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/StubDriverGLES.h"
#include "Runtime/Logging/VerboseConsole.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// Scripts a stub driver with version text, integers and extension names, runs ApiGLES::Init on it,
// and compares the resulting level, GraphicsCaps and log with what that driver should give. The
// script must be complete before Init, since that is when the probe reads it, and the LogCapture
// must exist by then to see its lines. The level goes in as the request and comes back as the
// level granted. A failed Init is fatal in the tests that go on to read the caps, because those
// would mean nothing. Command line and verbose console are shared by the whole process, so tests
// that change them put them back.
struct VersionCase
{
    int major;
    int minor;
    int requested;
    int expected;
};

// Empty on purpose: it only carries the row to the test body.
class CapsStubDriverTest : public testing::TestWithParam<VersionCase>
{
};

TEST_P(CapsStubDriverTest, TheDriversVersionCapsTheRequestedLevel)
{
    const VersionCase& row = GetParam();
    // ES levels are numbered up to kGLES32 and desktop levels above it, so the comparison picks
    // the matching kind of text. The text gives no usable minor version, and the 2.0 row even runs
    // with a text that says 3, so the expected level has to come from the two integers.
    StubDriverGLES driver(row.requested <= kGLES32 ? "OpenGL ES 3.x Stub" : "4.x Stub");
    driver.integers[GL_MAJOR_VERSION] = row.major;
    driver.integers[GL_MINOR_VERSION] = row.minor;
    GraphicsCaps caps;
    ApiGLES api;
    int level = row.requested;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    EXPECT_EQ(row.expected, level);
    // The caller's level and the one kept in the caps must agree, since later code may read
    // either.
    EXPECT_EQ(row.expected, caps.glesCaps.contextLevel);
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
    // Only the major number is kept: 3.0 gives 3. What follows the version number becomes the
    // driver name, while the full text is stored separately.
    EXPECT_EQ(3, caps.glesCaps.esVersionFromString);
    EXPECT_EQ(core::string("Acme Fast Driver"), caps.driverLibraryText);
    EXPECT_EQ(core::string("OpenGL ES 3.0 Acme Fast Driver"), caps.apiVersionText);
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
    // Runs of spaces are accepted, and a text that ends after its number has no driver name.
    // Without a number, or without the OpenGL ES prefix, the version is 0 and the driver is n/a,
    // even where a desktop text does name one.
    const Row rows[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, "Mesa 22.3.6"},
        {"  OpenGL   ES  2.0  ", 2, "n/a"},
        {"OpenGL ES", 0, "n/a"},
        {"4.5 (Core Profile) Mesa 22.3.6", 0, "n/a"},
        {"", 0, "n/a"},
    };
    for (const Row& row : rows)
    {
        // Starts at -1 so that a parser that leaves the output untouched fails the rows that
        // expect 0.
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
    // Both family flags are set together: the override adds PowerVR without clearing Mali, so code
    // that tests isPowerVR takes that path on this GPU too.
    EXPECT_TRUE(caps.glesCaps.isMali);
    EXPECT_TRUE(caps.glesCaps.isPowerVR);
    EXPECT_TRUE(caps.glesCaps.avoidFramebufferInvalidate);
    EXPECT_FALSE(caps.glesCaps.useFramebufferInvalidate);
    // Mali drivers want the real buffer targets.
    EXPECT_TRUE(caps.glesCaps.useRealBufferTargets);
    // The record's own tile flags follow the override: full clears, no front-to-back sort.
    EXPECT_TRUE(caps.isTileBasedGpu);
    EXPECT_TRUE(caps.hasHiddenSurfaceRemoval);
}

// What every renderer reads comes from the record's own fields, not from copies in the block.
TEST(CapsStubDriver, TheProbeFillsTheRecordsOwnFields)
{
    StubDriverGLES driver("OpenGL ES 3.0 Acme Fast Driver", "Acme GPU", "Acme Inc");
    driver.integers[GL_MAJOR_VERSION] = 3;
    driver.integers[GL_MINOR_VERSION] = 0;
    // The two limits differ so that a mix-up between cube map size and render texture size would
    // show.
    driver.integers[GL_MAX_CUBE_MAP_TEXTURE_SIZE] = 4096;
    driver.integers[GL_MAX_RENDERBUFFER_SIZE] = 8192;
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES30;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps)) << capture.Text();
    EXPECT_EQ(core::string("Acme GPU"), caps.rendererName);
    EXPECT_EQ(core::string("Acme Inc"), caps.vendorName);
    EXPECT_EQ(core::string("OpenGL ES 3.0 Acme Fast Driver"), caps.driverVersionText);
    EXPECT_EQ(0, caps.vendorId);
    EXPECT_EQ(0, caps.deviceId);
    // The plain number fixes the value of kGLES30 itself, not just its name.
    EXPECT_EQ(2, caps.glesCaps.contextLevel);
    EXPECT_EQ(3, caps.glesCaps.majorVersion);
    EXPECT_EQ(0, caps.glesCaps.minorVersion);
    EXPECT_TRUE(caps.textureOriginBottom);
    EXPECT_TRUE(caps.usesOpenGLDepthRange);
    EXPECT_TRUE(caps.isOpenGLES && caps.isMobileClassApi);
    EXPECT_FALSE(caps.isOpenGLES2);
    EXPECT_EQ(4096, caps.maxCubemapSize);
    EXPECT_EQ(8192, caps.maxRenderTextureSize);
    // A quarter of the machine's memory rounded up to a power of two.
    const int quarter = static_cast<int>(caps.videoMemoryMB);
    // Needed beside the next check, which zero would also pass. A power of two shares no bit with
    // the number below it: 4096 & 4095 is 0, while 3000 & 2999 is 2992.
    EXPECT_GE(quarter, 1);
    EXPECT_EQ(0, quarter & (quarter - 1)) << caps.videoMemoryMB;
    // Component counts per vertex format; the thirteenth value (fixed default buffers) untouched.
    const int32_t kMasks[GraphicsCaps::kAuxiliaryVertexFormatCount] = {15, 10, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15};
    // Covers the twelve per-format values; the one after them is checked through
    // HasFixedDefaultBuffers.
    for (int f = 0; f < GraphicsCaps::kAuxiliaryVertexFormatCount; ++f)
        EXPECT_EQ(kMasks[f], caps.auxiliaryCapsValues[f]) << "vertex format " << f;
    EXPECT_FALSE(caps.HasFixedDefaultBuffers());
    EXPECT_EQ(5u, caps.meshBufferFlags);
    // Comparison sampling is core at ES 3.0: both shadow-sampler flags stay on without the extension.
    EXPECT_TRUE(caps.hasShadowSamplers);
    EXPECT_TRUE(caps.shadowSamplersInReport);
    // Neither multiview nor a layer from the vertex stage at ES 3.0 without extensions.
    EXPECT_EQ(0, caps.singlePassStereoMode);
    EXPECT_FALSE(caps.hasLayerSelectFromVertexStage);
    // Defaults: RGBA8 for gamma, its sRGB twin for linear; format 21 is not sampled at ES 3.0, so
    // the single-channel format is the next choice, 45.
    EXPECT_EQ(kFormatRGBA8_UNorm, caps.defaultLdrFormatByColorSpace[0]);
    EXPECT_EQ(kFormatRGBA8_SRGB, caps.defaultLdrFormatByColorSpace[1]);
    EXPECT_EQ(45, caps.attenuationTextureFormat);
    EXPECT_EQ(1, caps.glesCaps.programKindCount);
    EXPECT_EQ(4, caps.glesCaps.programKinds[0]);
    // The accepted types are a bit mask over the program kinds: the single kind 4 gives 1 << 4,
    // which is 16.
    EXPECT_EQ(1u << 4, caps.acceptedGlslProgramTypes) << "the program factory builds the kinds the probe lists";
}

// Replaces the process's command line for one test. The original is saved first and restored in
// TearDown, which runs even after a fatal assertion, so later tests do not inherit the switch.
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
    // A member rather than a local of SetUp, so the array outlives the test body and the restore
    // in TearDown.
    const char* m_Arguments[2] = {"OpenGLESTests", "-no-extensions"};
};

TEST_F(NoExtensionsTest, TheSwitchEmptiesTheExtensionSetAndSaysSo)
{
    StubDriverGLES driver("OpenGL ES 2.0 Stub");
    // The driver does offer these, so each feature found off below is the work of the switch. ES
    // 2.0 is used because 3D textures and 32-bit indices are core from ES 3.0 and would not depend
    // on the list.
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
    // The driver's limit of 16 is ignored once the extension is gone; 1 means no anisotropic
    // filtering.
    EXPECT_EQ(1, caps.maxAnisotropy);
    EXPECT_FALSE(caps.has32BitIndexBuffer);
    EXPECT_FALSE(api.QueryExtension("GL_OES_texture_3D"));
    // The level's own rules still hold.
    EXPECT_EQ(kGLES20, caps.glesCaps.contextLevel);
    EXPECT_TRUE(caps.isOpenGLES2);
}

TEST(CapsStubDriver, ExtensionsOfTheDriverTurnOnTheirFeaturesAtLevel1)
{
    StubDriverGLES driver("OpenGL ES 2.0 Stub");
    // The unknown name at the end must not disturb the probe or the known names before it.
    driver.extensions = {"GL_OES_texture_3D", "GL_EXT_texture_filter_anisotropic", "GL_OES_element_index_uint",
                         "GL_NOT_a_known_one"};
    driver.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES20;
    LogCapture capture;
    SetVerboseConsole(true); // the list of names is printed on the verbose console only
    // The result is kept and asserted only after the verbose console is off again, because a
    // failing ASSERT_TRUE returns at once and would leave it on for later tests.
    const bool initialised = api.Init(level, &caps);
    SetVerboseConsole(false);
    ASSERT_TRUE(initialised);
    EXPECT_TRUE(capture.Contains(" GL_OES_texture_3D GL_EXT_texture_filter_anisotropic")) << capture.Text();
    EXPECT_TRUE(caps.has3DTextures);
    EXPECT_EQ(16, caps.maxAnisotropy);
    EXPECT_TRUE(caps.has32BitIndexBuffer);
    EXPECT_TRUE(api.QueryExtension("GL_OES_texture_3D"));
    // This is the beginning of a listed name, so a plain substring search would wrongly find it;
    // names must match whole.
    EXPECT_FALSE(api.QueryExtension("GL_OES_texture"));
}

// An ordinary start prints the driver's summary but not its extension names.
TEST(CapsStubDriver, TheExtensionNamesWaitForTheVerboseConsole)
{
    StubDriverGLES driver("OpenGL ES 2.0 Stub");
    driver.extensions = {"GL_OES_texture_3D", "GL_EXT_texture_filter_anisotropic"};
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES20;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    // The stub was given no renderer, so this is its default name.
    EXPECT_TRUE(capture.Contains("Renderer: Stub Renderer\n")) << capture.Text();
    EXPECT_TRUE(capture.Contains("Version:  OpenGL ES 2.0 Stub\n")) << capture.Text();
    EXPECT_FALSE(capture.Contains("GL_OES_texture_3D")) << capture.Text();
    EXPECT_TRUE(caps.has3DTextures) << "the extensions still count";
}

// Shadow samplers: an ES 2.0 context has them only through GL_EXT_shadow_samplers; the core levels
// always have them, whether or not the driver lists the extension. Shadow-map targets follow.
TEST(CapsStubDriver, ShadowSamplersAreCoreFromES30AndAnExtensionBelow)
{
    struct Row
    {
        const char* version;
        int major;
        int minor;
        int level;
        bool listsExtension;
        bool expected;
    };
    // The extension decides only in the two ES 2.0 rows. The ES 3.2 pair shows that listing it
    // changes nothing there, and the last row covers a desktop level.
    const Row rows[] = {
        {"OpenGL ES 2.0 Stub", 2, 0, kGLES20, false, false}, {"OpenGL ES 2.0 Stub", 2, 0, kGLES20, true, true},
        {"OpenGL ES 3.0 Stub", 3, 0, kGLES30, false, true},  {"OpenGL ES 3.2 Stub", 3, 2, kGLES32, false, true},
        {"OpenGL ES 3.2 Stub", 3, 2, kGLES32, true, true},   {"4.5 Stub", 4, 5, kGL45, false, true},
    };
    for (const Row& row : rows)
    {
        StubDriverGLES driver(row.version);
        driver.integers[GL_MAJOR_VERSION] = row.major;
        driver.integers[GL_MINOR_VERSION] = row.minor;
        // Listed for every row so that missing depth textures cannot be what turns shadow-map
        // targets off at ES 2.0; the shadow samplers alone make the difference.
        driver.extensions = {"GL_OES_depth_texture"};
        if (row.listsExtension)
            driver.extensions.push_back("GL_EXT_shadow_samplers");
        GraphicsCaps caps;
        ApiGLES api;
        int level = row.level;
        LogCapture capture;
        ASSERT_TRUE(api.Init(level, &caps)) << row.version;
        // Fatal, because a lowered level would make the row test a different level from the one it
        // names.
        ASSERT_EQ(row.level, level) << row.version;
        EXPECT_EQ(row.expected, caps.hasShadowSamplers) << row.version << " extension " << row.listsExtension;
        EXPECT_EQ(row.expected, caps.shadowSamplersInReport) << row.version << " extension " << row.listsExtension;
        EXPECT_EQ(row.expected, caps.hasRenderToShadowMap) << row.version << " extension " << row.listsExtension;
    }
}

TEST(CapsStubDriver, LimitsNeverExceedWhatTheBackEndTracks)
{
    StubDriverGLES driver("OpenGL ES 3.2 Stub");
    driver.integers[GL_MAJOR_VERSION] = 3;
    driver.integers[GL_MINOR_VERSION] = 2;
    // Each value is above the back end's own limit, so the smaller number must win: 32 attributes
    // become 15, 90 uniform buffer bindings become 64, and 96 texture units become 32.
    driver.integers[GL_MAX_VERTEX_ATTRIBS] = 32;
    driver.integers[GL_MAX_UNIFORM_BUFFER_BINDINGS] = 90;
    driver.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 96;
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES32;
    LogCapture capture;
    ASSERT_TRUE(api.Init(level, &caps));
    EXPECT_EQ(15, caps.glesCaps.maxVertexAttributes);
    EXPECT_EQ(64, caps.glesCaps.maxUniformBufferBindings);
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
    // The reported 0 is raised to 1, so the sample count stays usable as a count while
    // hasMultiSample says that the feature is off.
    EXPECT_EQ(1, caps.glesCaps.maxSamples);
}

// Without a current context the driver answers no version text; the probe refuses instead of
// reading one.
TEST(CapsStubDriver, NoVersionTextFailsTheProbeWithALogLine)
{
    // A null text makes the stub answer glGetString(GL_VERSION) as a driver without a context
    // does.
    StubDriverGLES driver(nullptr);
    GraphicsCaps caps;
    ApiGLES api;
    int level = kGLES32;
    LogCapture capture;
    // The failure is reported through the return value, so a caller must check it before using the
    // level or the caps.
    EXPECT_FALSE(api.Init(level, &caps));
    EXPECT_TRUE(capture.Contains("glGetString(GL_VERSION) answered nothing")) << capture.Text();
}
} // namespace

// The shell's OpenGL ES contexts and display buffers on Mesa's llvmpipe: the context scope and
// what it tells the engine, the interface flags, the buffers each record gets for its sizes,
// samples and depth setting, the multisampled resolve at present, the release, and the engine
// wrappers that make the view's buffers the device's back buffer.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Classes/GLESEngineEntries.h"
#include "Classes/LibEntryPoint.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/ShellPngFrames.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/Tevra/GlesHelper.h"
#include "Platform/EGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include "Runtime/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadingModeChoice.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/threaded/ClientRenderSurface.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Gives each test the real GL objects of a display record and takes them all away again. A test
// first calls ChooseOpenGLES, which installs build settings and selects the API, then MakeRecord
// for a zeroed record with its own context, then Build for its buffers; StatusOf and
// AttachmentName read GL state back inside that context. The selection, the engine's GL state and
// the manager slot are process-wide, so both SetUp and TearDown reset them. Wrappers built on a
// record are not released here: a test that builds them must release them before it deletes its
// device.
class GlesHelperTest : public testing::Test
{
protected:
    // Without a display GTEST_SKIP returns at once and the test body does not run, but TearDown
    // still does, so TearDown has to cope with no records and no settings object.
    void SetUp() override
    {
        if (!IsDisplayAvailableEGL())
            GTEST_SKIP() << "no EGL display: " << GetDisplayProblemEGL();
        StartObjectModelForTests();
        ResetRenderingAPISelection();
        ResetRenderingGLES();
        ResetStateGLES();
    }
    // Can run more than once per test, because it empties m_Records and nulls m_Settings;
    // TheFlagsFollowTheInterface relies on this to start over with another API in the middle of
    // its body.
    void TearDown() override
    {
        for (TevraDisplaySurfaceGLES* record : m_Records)
        {
            // The GL objects go while the record's context still exists, since framebuffers belong
            // to that one context. Only then is the context destroyed, and last the record that
            // holds its pointer.
            ReleaseSystemBuffersGLES(record);
            ReleaseTargetBuffersGLES(record);
            ReleaseDepthBufferGLES(record);
            EAGLContext::Destroy(static_cast<EAGLContext*>(record->context));
            free(record);
        }
        m_Records.clear();
        EAGLContext::SetCurrentContext(nullptr);
        ResetRenderingGLES();
        ResetRenderingAPISelection();
        ResetStateGLES();
        SetShellGraphicsInterface(kShellGraphicsNull);
        // The manager slot is emptied before the settings object is destroyed, so the context
        // never points at a deleted object.
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        m_Settings = nullptr;
    }

    // Chooses OpenGL ES over EGL with the build asking for these renderers (11 ES 3, 8 ES 2).
    void ChooseOpenGLES(std::vector<int32_t> rendererIds, int expected)
    {
        // m_Settings holds a single object, so a second call within one test needs TearDown first.
        // The assertions below return from this helper only; the calling test carries on after a
        // failure.
        m_Settings = NewObjectUnregistered<BuildSettings>();
        Object::AllocateInstanceIDAndRegister(m_Settings);
        m_Settings->Reset();
        for (int32_t id : rendererIds)
            m_Settings->m_GraphicsAPIs.push_back(id);
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kBuildSettings, m_Settings));
        SetShellGraphicsInterface(kShellGraphicsOpenGLES);
        // The settings and the interface are both in place before the selection runs. With {11, 8}
        // the tests expect OpenGL ES 3, with {8} alone OpenGL ES 2.
        ASSERT_EQ(expected, SelectShellRenderingAPI());
        ASSERT_NE(nullptr, ShellSelectionContextGLES());
        // Runs last because it needs the API chosen above; the support flags for discard,
        // multisampling and packed depth are queried only after it.
        InitRenderingGLES();
    }

    // A record as a display connection makes it, with its own context in the shell's group.
    TevraDisplaySurfaceGLES* MakeRecord(uint32_t systemWidth, uint32_t systemHeight, uint32_t targetWidth,
                                        uint32_t targetHeight, int samples)
    {
        // Zeroed memory means every GL name starts as 0, "no object", every wrapper pointer as
        // null, and depthAndStencilDisabled as 0, so depth is built unless a test sets the flag.
        // TearDown pairs this with free.
        auto* record = static_cast<TevraDisplaySurfaceGLES*>(calloc(1, sizeof(TevraDisplaySurfaceGLES)));
        record->api = TevraSelectedRenderingAPI();
        // The new context shares objects with the selection's context. Textures and renderbuffers
        // are therefore visible across the group, while framebuffers stay private to the context
        // that made them.
        record->context = CreateSharedGLESContext(static_cast<EAGLContext*>(ShellSelectionContextGLES()));
        // The system size is that of the view on screen, the target size that of the rendering.
        // Where they differ, as in 64 x 32 against 32 x 16, an off-screen target is expected
        // between the two.
        record->systemWidth = systemWidth;
        record->systemHeight = systemHeight;
        record->targetWidth = targetWidth;
        record->targetHeight = targetHeight;
        record->sampleCount = samples;
        // Registered at once, so the record is cleaned up even when a later assertion ends the
        // test early.
        m_Records.push_back(record);
        return record;
    }

    // The order matters: depth comes last because it is attached to the innermost framebuffer, the
    // multisampled one if there is one, and that is known only after the first two steps have run.
    static void Build(TevraDisplaySurfaceGLES* record)
    {
        BuildSystemBuffersGLES(record);
        BuildTargetBuffersGLES(record);
        BuildDepthBufferGLES(record);
    }

    // The status of a framebuffer, read in the record's context.
    static GLenum StatusOf(TevraDisplaySurfaceGLES* record, uint32_t framebuffer)
    {
        // A framebuffer name means nothing in another context, hence the scope. The framebuffer
        // stays bound in the record's context after the return.
        GLESContextScope scope(record);
        const GLEntryPointsGLES& gl = ShellGLES();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }

    // Returns the name of the object attached at the given point, or 0 when nothing is attached
    // there.
    static GLint AttachmentName(TevraDisplaySurfaceGLES* record, uint32_t framebuffer, GLenum attachment)
    {
        GLESContextScope scope(record);
        const GLEntryPointsGLES& gl = ShellGLES();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Starts at -1 so that a query which failed and wrote nothing cannot pass for 0, the
        // answer for an empty attachment that some tests expect.
        GLint name = -1;
        gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                 &name);
        return name;
    }

    // Owns the records, their contexts and their GL objects until TearDown. Tests that loop over
    // cases let their records pile up here.
    std::vector<TevraDisplaySurfaceGLES*> m_Records;
    // Owned by the fixture; the manager context holds the same pointer while the object is
    // installed.
    BuildSettings* m_Settings = nullptr;
};

// Covers nesting, re-entry of the current context, and records that have no context to enter. The
// two contexts made here are not in m_Records, so the test destroys them itself.
TEST_F(GlesHelperTest, AScopeMakesItsContextCurrentTellsTheEngineAndRestores)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    EAGLContext* root = static_cast<EAGLContext*>(ShellSelectionContextGLES());
    EAGLContext* a = CreateSharedGLESContext(root);
    EAGLContext* b = CreateSharedGLESContext(root);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(kEAGLRenderingAPIOpenGLES3, a->GetAPI()) << "the given context's API";
    EXPECT_EQ(nullptr, CreateSharedGLESContext(nullptr));

    ASSERT_EQ(nullptr, ShellCurrentContextGLES());
    {
        GLESContextScope outer(a);
        EXPECT_EQ(a, ShellCurrentContextGLES());
        EXPECT_EQ(a, GetCurrentContextGLES()) << "the engine hears of the switch";
        {
            GLESContextScope inner(b);
            EXPECT_EQ(b, ShellCurrentContextGLES());
            EXPECT_EQ(b, GetCurrentContextGLES());
            // Enters the context that is already current. Scopes unwind in reverse: this one
            // leaves b current, the one before it then brings back a.
            GLESContextScope same(b);
            EXPECT_EQ(b, ShellCurrentContextGLES());
        }
        EXPECT_EQ(a, ShellCurrentContextGLES());
        EXPECT_EQ(a, GetCurrentContextGLES()) << "a restored context is reported too";
    }
    EXPECT_EQ(nullptr, ShellCurrentContextGLES());
    // The shell has no current context now, yet the engine's note still says a. The engine's value
    // is thus the last context reported to it and does not prove that one is current.
    EXPECT_EQ(a, GetCurrentContextGLES()) << "no context is never reported";

    TevraDisplaySurfaceMTL metal{};
    metal.api = kTevraRenderingAPIMetal;
    TevraDisplaySurfaceGLES contextless{};
    contextless.api = kTevraRenderingAPIOpenGLES3;
    // With b current the two cases below can be told apart: the Metal record must leave b in
    // place, while the record with a null context must really switch to none and bring b back
    // afterwards.
    ShellMakeCurrentGLES(b);
    {
        GLESContextScope scope(&metal);
        EXPECT_EQ(b, ShellCurrentContextGLES()) << "a Metal record enters nothing";
    }
    {
        GLESContextScope scope(&contextless);
        EXPECT_EQ(nullptr, ShellCurrentContextGLES()) << "a record without a context switches to none";
    }
    EXPECT_EQ(b, ShellCurrentContextGLES());
    // Nothing may be current when a and b are destroyed, and b still is at this point.
    ShellMakeCurrentGLES(nullptr);
    EAGLContext::Destroy(a);
    EAGLContext::Destroy(b);
}

// Checks both ways of answering: under OpenGL ES 3 all flags hold, under OpenGL ES 2 each follows
// the extension string.
TEST_F(GlesHelperTest, TheFlagsFollowTheInterface)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    EXPECT_TRUE(IsDiscardSupportedGLES());
    EXPECT_TRUE(IsMSAASupportedGLES());
    EXPECT_TRUE(IsPackedDepthStencilSupportedGLES());
    EXPECT_TRUE(GetGLESDisplaySurfaceBuilders().msaaSupported());

    // Drops the first selection and its settings object, so the second ChooseOpenGLES starts from
    // the same state as a fresh test.
    TearDown();
    SetUp();
    // OpenGL ES 2: each flag from its extension as the engine's extension test answers it.
    SetExtensionStringGLES("GL_OES_packed_depth_stencil GL_EXT_discard_framebuffer");
    // The extension string is set after SetUp's resets and before this call initialises rendering.
    // It names packed depth and discard but no multisampling, which gives true, false, true below.
    ChooseOpenGLES({8}, kTevraRenderingAPIOpenGLES2);
    EXPECT_TRUE(IsDiscardSupportedGLES());
    EXPECT_FALSE(IsMSAASupportedGLES()) << "no multisample extension";
    EXPECT_TRUE(IsPackedDepthStencilSupportedGLES());
    // Both sizes are equal, so the 4 samples are the only reason for a further framebuffer.
    // Without multisampling support the request falls back to the plain system framebuffer, which
    // must still be complete.
    TevraDisplaySurfaceGLES* record = MakeRecord(16, 16, 16, 16, 4);
    Build(record);
    EXPECT_EQ(0u, record->msaaFramebuffer) << "no multisampled buffers without the extension";
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), StatusOf(record, record->systemFramebuffer));
}

TEST_F(GlesHelperTest, ANativeSizeGetsOnlyTheSystemFramebufferWithItsDepth)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    // Equal sizes and one sample: the engine can draw straight into the view's own buffer, so
    // neither a target nor a multisampled framebuffer is wanted.
    TevraDisplaySurfaceGLES* record = MakeRecord(64, 32, 64, 32, 1);
    Build(record);
    EXPECT_NE(0u, record->systemFramebuffer);
    EXPECT_NE(0u, record->systemColorRenderbuffer);
    EXPECT_EQ(0x8058u, record->colorFormat);
    EXPECT_EQ(0u, record->targetFramebuffer);
    EXPECT_EQ(0u, record->targetColorRT);
    EXPECT_EQ(0u, record->msaaFramebuffer) << "one sample is no multisampling";
    EXPECT_NE(0u, record->depthRenderbuffer);
    EXPECT_EQ(0x88F0u, record->depthFormat);
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), StatusOf(record, record->systemFramebuffer));
    // One packed renderbuffer serves both depth and stencil, so both attachment points must give
    // the same name.
    EXPECT_EQ(GLint(record->depthRenderbuffer), AttachmentName(record, record->systemFramebuffer, GL_DEPTH_ATTACHMENT));
    EXPECT_EQ(GLint(record->depthRenderbuffer),
              AttachmentName(record, record->systemFramebuffer, GL_STENCIL_ATTACHMENT));
    EXPECT_EQ(record->systemFramebuffer, GetFramebufferBindingGLES(kFramebufferDrawGLES).framebuffer)
        << "bound through the engine's entries";
    EXPECT_EQ(record->context, GetFramebufferBindingGLES(kFramebufferDrawGLES).context);
    EXPECT_EQ(nullptr, ShellCurrentContextGLES()) << "every step leaves the caller's context current";

    // The depth step is repeated alone on a built record. It has to drop the earlier renderbuffer
    // as well as not make a new one, and the system framebuffer must end with nothing attached for
    // depth.
    record->depthAndStencilDisabled = 1;
    BuildDepthBufferGLES(record);
    EXPECT_EQ(0u, record->depthRenderbuffer);
    EXPECT_EQ(0, AttachmentName(record, record->systemFramebuffer, GL_DEPTH_ATTACHMENT));
}

TEST_F(GlesHelperTest, AnotherRenderingSizeAndSamplesGetTargetAndMultisampledBuffers)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    // A view of 64 x 32, a rendering of 32 x 16 and 4 samples need all three framebuffers:
    // multisampled for drawing, target for the resolved picture, system for the screen.
    TevraDisplaySurfaceGLES* record = MakeRecord(64, 32, 32, 16, 4);
    // The caller's texture binding in the record's context survives the target's creation.
    GLuint callers = 0;
    {
        // Texture bindings are kept per context, so the binding to be preserved must be made in
        // the record's own context, where the target texture is created too.
        GLESContextScope scope(record);
        ShellGLES().glGenTextures(1, &callers);
        ShellGLES().glBindTexture(GL_TEXTURE_2D, callers);
    }
    Build(record);
    EXPECT_NE(0u, record->targetColorRT);
    EXPECT_NE(0u, record->targetFramebuffer);
    EXPECT_NE(0u, record->msaaFramebuffer);
    EXPECT_NE(0u, record->msaaColorRenderbuffer);
    EXPECT_EQ(nullptr, record->textureCache);
    for (uint32_t framebuffer : {record->systemFramebuffer, record->targetFramebuffer, record->msaaFramebuffer})
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), StatusOf(record, framebuffer)) << framebuffer;
    EXPECT_EQ(GLint(record->targetColorRT), AttachmentName(record, record->targetFramebuffer, GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(GLint(record->depthRenderbuffer), AttachmentName(record, record->msaaFramebuffer, GL_DEPTH_ATTACHMENT))
        << "depth hangs on the innermost framebuffer";
    EXPECT_EQ(0, AttachmentName(record, record->systemFramebuffer, GL_DEPTH_ATTACHMENT));
    {
        GLESContextScope scope(record);
        GLint bound = 0;
        ShellGLES().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLint(callers), bound);
        GLint samples = 0;
        ShellGLES().glBindRenderbuffer(GL_RENDERBUFFER, record->msaaColorRenderbuffer);
        ShellGLES().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
        // GL may give more samples than were asked for, so the test accepts 4 or more.
        EXPECT_GE(samples, 4);
        ShellGLES().glDeleteTextures(1, &callers);
    }

    // A texture the shell deletes is forgotten by the engine's texture units.
    const uint32_t target = record->targetColorRT;
    // GL can hand out a deleted name again. If unit 3 still remembered it, the engine could take a
    // new texture with the same number for one already bound and skip the bind.
    BindTextureUnitGLES(3, target);
    ReleaseTargetBuffersGLES(record);
    EXPECT_EQ(0u, GetTextureUnitGLES(3));
    EXPECT_EQ(0u, record->targetColorRT);
    EXPECT_EQ(0u, record->targetFramebuffer);
    // Releasing the target step also releases the multisampled buffers, which Build makes in that
    // same step; the system and depth buffers have release calls of their own.
    EXPECT_EQ(0u, record->msaaFramebuffer);
    EXPECT_EQ(0u, record->msaaColorRenderbuffer);
}

TEST_F(GlesHelperTest, PresentResolvesTheSamplesIntoTheOnScreenBuffer)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    // The sizes match, so there is no off-screen target and the 4 samples resolve directly into
    // the system framebuffer.
    TevraDisplaySurfaceGLES* record = MakeRecord(16, 8, 16, 8, 4);
    Build(record);
    ASSERT_NE(0u, record->msaaFramebuffer);
    const GLEntryPointsGLES& gl = ShellGLES();
    {
        GLESContextScope scope(record);
        // Only the multisampled framebuffer is painted. Red can reach the system framebuffer in no
        // other way than through the resolve in present.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, record->msaaFramebuffer);
        gl.glViewport(0, 0, 16, 8);
        gl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // Called with no scope open, so present has to enter the record's context by itself.
    GetGLESDisplaySurfaceBuilders().present(record);
    // Filled with zeros, 16 * 8 * 4 = 512 bytes, so a read that delivers nothing fails on the
    // first red value.
    std::vector<uint8_t> pixels(16 * 8 * 4, 0);
    {
        GLESContextScope scope(record);
        // The single-sampled system framebuffer is read, as glReadPixels does not accept a
        // multisampled one.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, record->systemFramebuffer);
        gl.glReadPixels(0, 0, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(GLenum(GL_NO_ERROR), gl.glGetError());
    }
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(255, pixels[i]) << "pixel " << i / 4;
        ASSERT_EQ(0, pixels[i + 1]);
        ASSERT_EQ(0, pixels[i + 2]);
        ASSERT_EQ(255, pixels[i + 3]);
    }
}

TEST_F(GlesHelperTest, ReleasingDeletesEveryObjectAndClearsTheNames)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    // Different sizes together with 2 samples make every kind of object exist, so the release has
    // all seven names to clear.
    TevraDisplaySurfaceGLES* record = MakeRecord(32, 32, 16, 16, 2);
    Build(record);
    // The names are copied first because the release sets the record's fields to 0, and GL is
    // asked about the old names afterwards.
    const uint32_t renderbuffers[] = {record->systemColorRenderbuffer, record->msaaColorRenderbuffer,
                                      record->depthRenderbuffer};
    const uint32_t framebuffers[] = {record->systemFramebuffer, record->targetFramebuffer, record->msaaFramebuffer};
    const uint32_t texture = record->targetColorRT;
    GetGLESDisplaySurfaceBuilders().releaseBuffers(record);
    for (uint32_t name : {record->systemFramebuffer, record->systemColorRenderbuffer, record->targetFramebuffer,
                          record->targetColorRT, record->msaaFramebuffer, record->msaaColorRenderbuffer,
                          record->depthRenderbuffer})
        EXPECT_EQ(0u, name);
    typedef GLboolean (*IsObject)(GLuint);
    const auto isRenderbuffer = reinterpret_cast<IsObject>(LookupGLEntryPoint("glIsRenderbuffer"));
    const auto isFramebuffer = reinterpret_cast<IsObject>(LookupGLEntryPoint("glIsFramebuffer"));
    const auto isTexture = reinterpret_cast<IsObject>(LookupGLEntryPoint("glIsTexture"));
    ASSERT_TRUE(isRenderbuffer != nullptr && isFramebuffer != nullptr && isTexture != nullptr);
    // The glIs queries answer for the current context. The framebuffer names in particular can be
    // checked only in the record's own context.
    GLESContextScope scope(record);
    for (uint32_t name : renderbuffers)
        EXPECT_FALSE(isRenderbuffer(name)) << name;
    for (uint32_t name : framebuffers)
        EXPECT_FALSE(isFramebuffer(name)) << name;
    EXPECT_FALSE(isTexture(texture));
}
} // namespace

// The wrapper steps make the view's renderbuffer the running device's back buffer: what the
// device clears lands in the record's own framebuffer, at the view's size, and the release hands
// the device its own back buffer again, leaving the record's GL objects alone.
TEST_F(GlesHelperTest, TheWrappersMakeTheViewTheDevicesBackBuffer)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    // Set before the device is created, so the device's context joins the group of the record's
    // context and can use the record's renderbuffers by name.
    SetMainContextShareGroupGLES(ShellSelectionContextGLES());
    GfxDeviceGLES* device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
    ASSERT_NE(nullptr, device);
    TevraDisplaySurfaceGLES* record = MakeRecord(96, 48, 96, 48, 1);
    Build(record);
    // Needs the running device and the finished GL buffers: it wraps the record's renderbuffers
    // and makes them the device's back buffer, whose size is therefore 96 x 48 right after.
    BuildEngineWrappersGLES(record);
    ASSERT_NE(nullptr, record->engineColorBuffer);
    ASSERT_NE(nullptr, record->engineDepthBuffer);
    EXPECT_EQ(96, device->GetFramebuffers().GetDefaultColorSurface().width);
    EXPECT_EQ(48, device->GetFramebuffers().GetDefaultColorSurface().height);

    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, record->engineColorBuffer, record->engineDepthBuffer);
    setup.flags = 0x10;
    device->SetRenderTargets(setup);
    device->SetViewport(Rectf(0.0f, 0.0f, 96.0f, 48.0f));
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    device->Clear(kGfxClearColor, &red, 1.0f, 0);
    // The pixels are read from another context of the share group, so the device's commands must
    // have finished before the switch.
    device->FinishRendering();
    uint8_t pixel[4] = {};
    {
        GLESContextScope scope(record);
        const GLEntryPointsGLES& gl = ShellGLES();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, record->systemFramebuffer);
        // Column 95 and row 47 are the last of a 96 x 48 buffer. A clear limited to a smaller area
        // would leave this corner untouched.
        gl.glReadPixels(95, 47, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(255, pixel[3]);

    const uint32_t renderbuffer = record->systemColorRenderbuffer;
    ReleaseEngineWrappersGLES(record);
    EXPECT_EQ(nullptr, record->engineColorBuffer);
    EXPECT_EQ(nullptr, record->engineDepthBuffer);
    EXPECT_EQ(1024, device->GetFramebuffers().GetDefaultColorSurface().width) << "the device's own back buffer";
    {
        GLESContextScope scope(record);
        const GLEntryPointsGLES& gl = ShellGLES();
        // Renderbuffers are shared in the group, and a width of 96 shows that the storage survived
        // as well as the name.
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        GLint width = 0;
        gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        EXPECT_EQ(96, width) << "the record's renderbuffer keeps its storage";
    }
    // Rebuilt twice: the first wrappers go, nothing is left over.
    BuildEngineWrappersGLES(record);
    // Built again with no release in between, so this call has to replace the wrappers of the
    // previous one itself.
    BuildEngineWrappersGLES(record);
    EXPECT_EQ(96, device->GetFramebuffers().GetDefaultColorSurface().width);
    // The order of the ending matters: the wrappers go while their device is alive, then the
    // device, then the share group it was created with.
    ReleaseEngineWrappersGLES(record);
    TEVRA_DELETE(device, kMemGfxDevice);
    SetMainContextShareGroupGLES(nullptr);
}

namespace
{
// The frames the device hands over at present, as the player's PNG writer would get them.
struct GlesHelperPresentedFrames : PresentedFrameSink
{
    std::vector<std::vector<uint8_t>> frames;
    uint32_t width = 0, height = 0;
    // Being constructed registers the object as the sink and being destroyed removes it, so it
    // must outlive the present it watches, and only one should exist at a time.
    GlesHelperPresentedFrames() { SetPresentedFrameSink(this); }
    ~GlesHelperPresentedFrames() override { SetPresentedFrameSink(nullptr); }
    // Accepts every frame whatever its number, so one present should give exactly one entry in
    // frames.
    bool WantsFrame(uint64_t) const override { return true; }
    // Takes over the pixel vector without copying it. Width and height are those of the latest
    // frame only, while frames keeps them all.
    void TakeFrame(uint64_t, uint32_t w, uint32_t h, std::vector<uint8_t>&& pixels) override
    {
        frames.push_back(std::move(pixels));
        width = w;
        height = h;
    }
};

// The shell's present of the one record under test, as the application controller runs it for
// every display.
TevraDisplaySurfaceGLES* s_GlesHelperPresentedRecord = nullptr;
// The callback receives nothing but the statistics, so the record travels through the static
// above. It must be set before PresentFrame runs, and the tests null it before they remove the
// callback.
void GlesHelperPresentRecord(const TevraFrameStats*)
{
    GetGLESDisplaySurfaceBuilders().present(s_GlesHelperPresentedRecord);
}

// One rendering setup for a view of fixed size 64 x 32, with the buffers it should lead to written
// out by hand, so the expectation does not come from the code under test.
struct ViewCaseGLES
{
    uint32_t targetWidth, targetHeight;
    int samples;
    // offscreen holds when the target size differs from 64 x 32, multisampled when samples is
    // above 1.
    bool offscreen, multisampled;
};
} // namespace

// Whatever the engine draws into (the view itself, an off-screen target of another size, the
// multisampled buffers, or both), the frame the device presents and hands over is the view's:
// at its size, with what was drawn.
TEST_F(GlesHelperTest, PresentShowsTheEnginesBuffersInTheViewAtItsSize)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    SetMainContextShareGroupGLES(ShellSelectionContextGLES());
    GfxDeviceGLES* device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
    ASSERT_NE(nullptr, device);
    SetShellPresentCallback(&GlesHelperPresentRecord);
    // The five rows cover drawing straight into the view, a smaller target, samples alone, both
    // together, and a target larger than the view.
    const ViewCaseGLES cases[] = {
        {64, 32, 1, false, false},
        {32, 16, 1, true, false},
        {64, 32, 4, false, true},
        {32, 16, 4, true, true},
        {128, 64, 1, true, false},
    };
    for (const ViewCaseGLES& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.targetWidth << " x " << c.targetHeight << ", " << c.samples << " samples");
        TevraDisplaySurfaceGLES* record = MakeRecord(64, 32, c.targetWidth, c.targetHeight, c.samples);
        Build(record);
        BuildEngineWrappersGLES(record);
        ASSERT_NE(nullptr, record->engineColorBuffer);
        // The view gets wrappers of its own only when the engine draws elsewhere. {64, 32, 1}
        // needs none, {64, 32, 4} needs them but resolves directly into the view, and {32, 16, 4}
        // also needs a resolved colour buffer between the samples and the view.
        EXPECT_EQ(c.offscreen || c.multisampled, record->systemColorBuffer != nullptr);
        EXPECT_EQ(c.offscreen || c.multisampled, record->systemDepthBuffer != nullptr);
        EXPECT_EQ(c.offscreen && c.multisampled, record->resolvedColorBuffer != nullptr);
        // The engine sees the size it renders at, not the view's: 128 in the last case although
        // the view is 64 wide.
        EXPECT_EQ(int(c.targetWidth), device->GetFramebuffers().GetDefaultColorSurface().width);
        EXPECT_EQ(c.multisampled ? c.samples : 1, int(record->engineColorBuffer->samples));

        s_GlesHelperPresentedRecord = record;
        // Made anew for each case, so the count of one below speaks for this case's present alone.
        GlesHelperPresentedFrames presented;
        const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
        // No render target is set here, so the clear goes to the device's current back buffer,
        // which is whatever the wrappers put there.
        device->BeginFrame();
        device->Clear(kGfxClearAll, &red, 1.0f, 0);
        device->EndFrame();
        device->PresentFrame();
        ASSERT_EQ(1u, presented.frames.size());
        // The same 64 x 32 is expected in each case: 32 x 16 is enlarged and 128 x 64 reduced on
        // the way. A single flat colour keeps the scaling filter from changing any value.
        EXPECT_EQ(64u, presented.width);
        EXPECT_EQ(32u, presented.height);
        const std::vector<uint8_t>& frame = presented.frames[0];
        // Asserted before the loop, which reads four bytes at each step: 64 * 32 * 4 = 8192.
        ASSERT_EQ(size_t(64 * 32 * 4), frame.size());
        for (size_t i = 0; i < frame.size(); i += 4)
        {
            const uint8_t expected[4] = {255, 0, 0, 255};
            ASSERT_EQ(0, memcmp(expected, &frame[i], 4)) << "pixel " << i / 4;
        }
        ReleaseEngineWrappersGLES(record);
        EXPECT_EQ(nullptr, record->systemColorBuffer);
        EXPECT_EQ(nullptr, record->resolvedColorBuffer);
        EXPECT_EQ(1024, device->GetFramebuffers().GetDefaultColorSurface().width) << "the device's own back buffer";
    }
    s_GlesHelperPresentedRecord = nullptr;
    SetShellPresentCallback(nullptr);
    TEVRA_DELETE(device, kMemGfxDevice);
    SetMainContextShareGroupGLES(nullptr);
}

// Released wrappers leave the device no framebuffer over the record's buffers (the next buffers
// reuse their names, and a cached framebuffer would draw into what was deleted), and they leave
// the record's own GL objects alone.
TEST_F(GlesHelperTest, ReleasedWrappersLeaveNoFramebufferAndKeepTheRecordsObjects)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    SetMainContextShareGroupGLES(ShellSelectionContextGLES());
    GfxDeviceGLES* device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
    ASSERT_NE(nullptr, device);
    SetShellPresentCallback(&GlesHelperPresentRecord);
    const ViewCaseGLES cases[] = {
        {64, 32, 1, false, false},
        {32, 16, 1, true, false},
        {32, 16, 4, true, true},
    };
    for (const ViewCaseGLES& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.targetWidth << " x " << c.targetHeight << ", " << c.samples << " samples");
        TevraDisplaySurfaceGLES* record = MakeRecord(64, 32, c.targetWidth, c.targetHeight, c.samples);
        Build(record);
        // Counted before the wrappers exist. Clearing and presenting may add cached framebuffers
        // over the record's buffers, and the release must bring the count back to exactly this
        // value.
        const size_t before = device->GetFramebuffers().GetCachedFramebufferCount();
        BuildEngineWrappersGLES(record);
        s_GlesHelperPresentedRecord = record;
        // A frame must really pass through the wrappers first, otherwise the device would have had
        // no reason to cache a framebuffer over them.
        GlesHelperPresentedFrames presented;
        const ColorRGBAf green(0.0f, 1.0f, 0.0f, 1.0f);
        device->BeginFrame();
        device->Clear(kGfxClearAll, &green, 1.0f, 0);
        device->EndFrame();
        device->PresentFrame();
        ASSERT_EQ(1u, presented.frames.size());
        ReleaseEngineWrappersGLES(record);
        EXPECT_EQ(before, device->GetFramebuffers().GetCachedFramebufferCount())
            << "only the framebuffer of the device's own back buffer";
        typedef GLboolean (*IsObject)(GLuint);
        const auto isRenderbuffer = reinterpret_cast<IsObject>(LookupGLEntryPoint("glIsRenderbuffer"));
        const auto isTexture = reinterpret_cast<IsObject>(LookupGLEntryPoint("glIsTexture"));
        ASSERT_TRUE(isRenderbuffer != nullptr && isTexture != nullptr);
        if (c.offscreen)
        {
            // A complete target framebuffer shows that its colour texture is still there and
            // attached. The framebuffer belongs to the record's context, which StatusOf enters
            // itself.
            EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), StatusOf(record, record->targetFramebuffer));
        }
        // Stays open to the end of this pass, so the object queries below run in the record's
        // context.
        GLESContextScope scope(record);
        EXPECT_TRUE(isRenderbuffer(record->systemColorRenderbuffer));
        EXPECT_TRUE(isRenderbuffer(record->depthRenderbuffer));
        if (c.offscreen)
        {
            EXPECT_TRUE(isTexture(record->targetColorRT)) << "the target texture is the record's";
        }
        if (c.multisampled)
        {
            EXPECT_TRUE(isRenderbuffer(record->msaaColorRenderbuffer));
        }
    }
    s_GlesHelperPresentedRecord = nullptr;
    SetShellPresentCallback(nullptr);
    TEVRA_DELETE(device, kMemGfxDevice);
    SetMainContextShareGroupGLES(nullptr);
}

// Through a graphics client (without and with a render thread) the client's back-buffer records
// stand for the real device's back buffer, which takes the size of whatever the wrapper steps
// made it: the off-screen target's, then the device's own again.
TEST_F(GlesHelperTest, TheClientsBackBufferRecordsFollowTheWrappers)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    SetMainContextShareGroupGLES(ShellSelectionContextGLES());
    for (int mode : {kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        // The mode is global and is set before the device is created; the last lines of the test
        // put the direct mode back for the tests that follow.
        SetGfxThreadingMode(mode);
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
        ASSERT_NE(nullptr, device);
        InstallGfxDevice(*device);
        ASSERT_TRUE(device->IsThreadedClient());
        // The target's 32 x 16 differs from both the view's 64 x 32 and the device's own 1024
        // width, so a wrong surface shows in the numbers.
        TevraDisplaySurfaceGLES* record = MakeRecord(64, 32, 32, 16, 1);
        Build(record);
        BuildEngineWrappersGLES(record);
        ASSERT_NE(nullptr, record->engineColorBuffer);
        // With a render thread the real device is in use on that thread, so its surfaces are
        // looked at only while this thread holds the ownership. It is given back before the
        // wrapper steps run.
        device->AcquireThreadOwnership();
        RenderSurfaceBase* color = RealSurfaceOf(device->GetBackBufferColorSurface());
        ASSERT_EQ(GetRealGfxDevice().GetBackBufferColorSurface(), color);
        EXPECT_EQ(32, int(color->width));
        EXPECT_EQ(16, int(color->height));
        device->ReleaseThreadOwnership();
        ReleaseEngineWrappersGLES(record);
        device->AcquireThreadOwnership();
        EXPECT_EQ(GetRealGfxDevice().GetBackBufferColorSurface(), RealSurfaceOf(device->GetBackBufferColorSurface()));
        // Reads through the pointer fetched before the release: the same surface record is
        // expected to change in place, from 32 to 1024.
        EXPECT_EQ(1024, int(color->width)) << "the device's own back buffer again";
        device->ReleaseThreadOwnership();
        // Each mode gets its own device, so this one goes before the next pass creates another.
        DestroyGfxDevice();
    }
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    SetMainContextShareGroupGLES(nullptr);
}

// The player's PNG frames of a display drawn off-screen (with and without multisampling) are the
// view's: the written file holds the view's size and what was drawn.
TEST_F(GlesHelperTest, PngFramesOfAnOffscreenDisplayAreTheViewsPicture)
{
    ChooseOpenGLES({11, 8}, kTevraRenderingAPIOpenGLES3);
    SetMainContextShareGroupGLES(ShellSelectionContextGLES());
    GfxDeviceGLES* device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
    ASSERT_NE(nullptr, device);
    SetShellPresentCallback(&GlesHelperPresentRecord);
    // mkdtemp writes the unique name into this text, so it has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tevra-gles-png-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    for (int samples : {1, 4})
    {
        SCOPED_TRACE(testing::Message() << samples << " samples");
        // 48 x 24 is drawn and 64 x 32 is the view, so a file taken from the engine's own buffer
        // would have the wrong size.
        TevraDisplaySurfaceGLES* record = MakeRecord(64, 32, 48, 24, samples);
        Build(record);
        BuildEngineWrappersGLES(record);
        s_GlesHelperPresentedRecord = record;
        ShellFrameList every;
        ASSERT_TRUE(ParseShellFrameList("1/1", every));
        uint64_t frame = 0;
        {
            ShellPngFrameWriter writer(folder, every);
            SetPresentedFrameSink(&writer);
            // Alpha 0, as a camera's default background has: the file is opaque all the same.
            const ColorRGBAf blue(0.0f, 0.0f, 1.0f, 0.0f);
            device->BeginFrame();
            device->Clear(kGfxClearAll, &blue, 1.0f, 0);
            device->EndFrame();
            // The file is named after the number of its present, so the number is worked out just
            // before: the count so far plus one.
            frame = GetPresentCountGLES() + 1;
            device->PresentFrame();
            // The sink is cleared while the writer still exists, so the device is never left with
            // a pointer to a destroyed one.
            SetPresentedFrameSink(nullptr);
            // Comes before both the file count and the comparison below, which need the frame to
            // be written out.
            writer.Finish();
            EXPECT_EQ(1, writer.GetFilesWritten());
        }
        // Starts as all zeros and only blue and alpha are filled in, which makes every pixel 0, 0,
        // 255, 255.
        std::vector<uint8_t> expected(64 * 32 * 4);
        for (size_t i = 0; i < expected.size(); i += 4)
        {
            expected[i + 2] = 255;
            expected[i + 3] = 255;
        }
        // The written file stands as the reference the expected picture must match.
        EXPECT_TRUE(MatchesGoldenImage(ShellPngFramePath(folder, frame), expected.data(), 64, 32, 0));
        ReleaseEngineWrappersGLES(record);
    }
    s_GlesHelperPresentedRecord = nullptr;
    SetShellPresentCallback(nullptr);
    TEVRA_DELETE(device, kMemGfxDevice);
    SetMainContextShareGroupGLES(nullptr);
    EXPECT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
}

// The render-target manager on a real context: framebuffers cached by their attachments, binds
// deferred to the flush with their load actions, the back buffer's frame start, destroying the
// requested target, and reading the bound target back.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/ReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Drives FrameBufferGLES on a real OpenGL ES 3 context and checks both the GL calls it makes and
// the pixels that result. SetRenderTargets defers the bind; FlushPendingState or Clear then
// carries it out together with the load actions, so tests reset the recorder just before the step
// they count. MakeSurface and SetupOf describe the targets, while the fixture owns the context,
// the state cache, the manager and a 32 x 32 back buffer. Textures use ids 400 to 419, which the
// fixture deletes at the end.
RenderSurfaceGLES MakeSurface(TextureID id, int width, int height, bool color, int dimension = 2)
{
    RenderSurfaceGLES surface = {};
    surface.textureID = id;
    surface.width = surface.scaledWidth = uint16_t(width);
    surface.height = surface.scaledHeight = uint16_t(height);
    surface.depth = 1;
    surface.samples = 1;
    surface.mipCount = 1;
    surface.dimension = uint32_t(dimension);
    surface.colorSurface = color ? 1 : 0;
    return surface;
}

// One load action serves both colour 0 and depth. The default keeps contents, so a test sees load
// clears or invalidations only when it asks for them.
GfxRenderTargetSetup SetupOf(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint8_t load = kLoadActionLoad)
{
    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, color, depth);
    setup.colorLoadAction[0] = load;
    setup.depthLoadAction = load;
    return setup;
}

// Each test gets its own context and manager, so cached framebuffers and counts never carry over
// from one test to the next.
class FrameBuffersGLESTest : public testing::Test
{
protected:
    // The recorder counts calls while the real driver still runs them, which is what allows the
    // tests to read pixels back.
    FrameBuffersGLESTest() : m_Recorder(GLCallRecorder::kRealDriver), m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES32) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_GLES.ok) << m_Capture.Text();
        m_State = std::make_unique<DeviceStateGLES>(m_GLES.api);
        m_State->Invalidate();
        m_Framebuffers = std::make_unique<FrameBufferGLES>(api, *m_State);
        // The back buffer: a 32 x 32 colour renderbuffer with depth and stencil.
        m_BackColor = MakeSurface(0, 32, 32, true);
        // Texture id 0 gives a renderbuffer instead of a texture, so the back buffer has no entry
        // among the ids that TearDown deletes.
        m_BackDepth = MakeSurface(0, 32, 32, false);
        // Set before the depth surface is created, since the choice of storage for D24S8 depends
        // on it.
        m_GLES.caps.glesCaps.hasPackedDepthStencil = true;
        CreateColorSurfaceGLES(api, m_BackColor, kFormatRGBA8_UNorm);
        CreateDepthSurfaceGLES(api, m_BackDepth, kFormatD24_UNorm_S8_UInt);
        m_Framebuffers->SetBackBufferColorDepthSurface(&m_BackColor, &m_BackDepth);
        // Drops the calls made while setting up, so counts in a test start from zero.
        m_Recorder.Reset();
    }
    // The manager goes first because it works with the state cache and the back-buffer surfaces.
    // The surfaces and textures follow while the state cache they are passed still exists, and the
    // cache goes last.
    void TearDown() override
    {
        m_Framebuffers.reset();
        DestroyRenderSurfaceGLES(api, *m_State, m_BackColor);
        DestroyRenderSurfaceGLES(api, *m_State, m_BackDepth);
        // Covers all the ids used by the tests in this file. A single test creates only a few of
        // them, so most of these deletions find no texture.
        for (TextureID id = 400; id < 420; ++id)
            DeleteTextureGLES(api, *m_State, id);
        m_State.reset();
    }
    // Fills the bound draw framebuffer behind the manager's back.
    void Scribble(ContextObjectGLES framebuffer)
    {
        // These calls go straight to the driver, past the manager. The clear values also stay
        // changed in the context, so a later clear by the manager is right only if it sends its
        // own values.
        GLEntryPointsGLES& gl = api.gl;
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer.name);
        gl.glClearColor(1.0f, 0.0f, 1.0f, 0.5f);
        gl.glClearDepthf(0.25f);
        gl.glClearStencil(9);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The call layer's record of the draw binding did not change, so binding that framebuffer
        // again brings the driver back in line with the record. Without this, a later bind could
        // be skipped as redundant.
        const ContextObjectGLES bound = api.GetFramebufferBinding(0);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bound.name);
    }

    LogCapture m_Capture;
    GLCallRecorder m_Recorder;
    RealContextGLES m_GLES;
    // A reference into m_GLES, so it must be declared after it; members are initialised in
    // declaration order. The log capture and the recorder come earlier still, to be in place when
    // the context is created.
    ApiGLES& api = m_GLES.api;
    std::unique_ptr<DeviceStateGLES> m_State;
    std::unique_ptr<FrameBufferGLES> m_Framebuffers;
    // Passed to the manager by address, so they have to outlive it.
    RenderSurfaceGLES m_BackColor, m_BackDepth;
};

// A cube gives several distinct attachments of a single texture, which shows that the face is part
// of the key and not only the surface.
TEST_F(FrameBuffersGLESTest, FramebuffersAreKeyedByTheirAttachments)
{
    RenderSurfaceGLES cube = MakeSurface(400, 16, 16, true, 4);
    CreateColorSurfaceGLES(api, cube, kFormatRGBA8_UNorm);
    // Framebuffers may already be cached for the back buffer, so the test compares differences and
    // not absolute counts.
    const size_t before = m_Framebuffers->GetCachedFramebufferCount();
    GfxRenderTargetSetup setup = SetupOf(&cube, nullptr);
    setup.cubeFace = 1;
    const ContextObjectGLES face1 = m_Framebuffers->GetFramebuffer(setup);
    setup.cubeFace = 2;
    const ContextObjectGLES face2 = m_Framebuffers->GetFramebuffer(setup);
    EXPECT_NE(face1, face2) << "two cube faces, two framebuffers";
    EXPECT_EQ(face2, m_Framebuffers->GetFramebuffer(setup)) << "the same setup again is cached";
    EXPECT_EQ(before + 2, m_Framebuffers->GetCachedFramebufferCount());
    // Three lookups but two generated names: the repeated setup for face 2 creates nothing.
    EXPECT_EQ(2, m_Recorder.Count("glGenFramebuffers"));

    // A proxy as the only colour keys as no colour at all.
    RenderSurfaceGLES proxy = MakeSurface(0, 16, 16, true);
    proxy.flags = kSurfaceGLESProxy;
    EXPECT_EQ(0u, FramebufferKeyGLES::FromSetup(SetupOf(&proxy, nullptr)).colorCount);
    EXPECT_EQ(1u, FramebufferKeyGLES::FromSetup(SetupOf(&cube, nullptr)).colorCount);
    // Both faces belong to this surface, so destroying it must remove both entries and not just
    // the one used last.
    m_Framebuffers->DestroySurface(&cube);
    EXPECT_EQ(before, m_Framebuffers->GetCachedFramebufferCount()) << "the surface's framebuffers went with it";
}

TEST_F(FrameBuffersGLESTest, AMipLevelBeyondTheTextureRendersIntoItsLastLevel)
{
    // Level 0 followed directly by level 1: 1024 bytes for 16 x 16 and 256 for 8 x 8, all filled
    // with 0x40.
    const std::vector<uint8_t> pixels(16 * 16 * 4 + 8 * 8 * 4, 0x40);
    UploadTexture2DGLES(api, *m_State, 401, 2, pixels.data(), pixels.size(), 16, 16, kFormatRGBA8_UNorm, 2);
    RenderSurfaceGLES color = MakeSurface(401, 16, 16, true);
    color.format = kFormatRGBA8_UNorm;
    GfxRenderTargetSetup setup = SetupOf(&color, nullptr);
    // The texture has levels 0 and 1, so level 3 is clamped to 1. The surface's own mipCount is 1,
    // so the limit has to come from the texture.
    setup.mipLevel = 3;
    m_Framebuffers->SetRenderTargets(setup);
    // The size of level 1, so that the clear covers that level completely.
    m_Framebuffers->SetViewport(RectGLES{0, 0, 8, 8});
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_Framebuffers->Clear(1, red, 1.0f, 0);
    const GLuint texture = TextureIdMapGLES::Get(401)->texture;
    const std::vector<uint8_t> level1 = ReadTextureLevelGLES(api, texture, GL_TEXTURE_2D, 1, 8, 8);
    for (size_t i = 0; i < level1.size(); i += 4)
        ASSERT_EQ(255, level1[i]) << i;
    // Level 0 must keep its 0x40 bytes; a clamp to level 0 would have painted it red.
    EXPECT_EQ(std::vector<uint8_t>(16 * 16 * 4, 0x40), ReadTextureLevelGLES(api, texture, GL_TEXTURE_2D, 0, 16, 16));
}

// On such a device a load action of "don't care" is carried out as a clear. When the requested
// clear already covers everything, that load clear would be wasted work.
TEST_F(FrameBuffersGLESTest, AFullSizeClearOnAClearOnLoadDeviceClearsOnce)
{
    ASSERT_TRUE(m_GLES.caps.glesCaps.avoidFramebufferInvalidate) << "this platform clears on load";
    RenderSurfaceGLES color = MakeSurface(402, 16, 16, true);
    RenderSurfaceGLES depth = MakeSurface(403, 16, 16, false);
    CreateColorSurfaceGLES(api, color, kFormatRGBA8_UNorm);
    CreateDepthSurfaceGLES(api, depth, kFormatD24_UNorm_S8_UInt);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    struct Case
    {
        RectGLES viewport;
        uint32_t flags;
        int clears;
    };
    // Flag 1 is colour, and 7 is colour, depth and stencil together. Only the first case covers
    // the whole 16 x 16 target with all three, so it alone expects a single clear.
    const Case cases[] = {
        {{0, 0, 16, 16}, 7, 1}, // covers everything: the load clear is skipped
        {{0, 0, 8, 16}, 7, 2},  // part of the target: loaded by a clear, then the asked one
        {{0, 0, 16, 16}, 1, 2}, // colour only, depth still to be loaded
    };
    for (const Case& c : cases)
    {
        // Asking for the target again in each pass makes the bind and its load action pending once
        // more.
        m_Framebuffers->SetRenderTargets(SetupOf(&color, &depth, kLoadActionDontCare));
        m_Framebuffers->SetViewport(c.viewport);
        // Placed after the request and the viewport, so that only the clears made inside Clear are
        // counted.
        m_Recorder.Reset();
        m_Framebuffers->Clear(c.flags, green, 1.0f, 0);
        EXPECT_EQ(c.clears, m_Recorder.Count("glClear")) << c.viewport.width << " " << c.flags;
        // Clear has to bind the target itself, so nothing may be left for a later flush.
        EXPECT_FALSE(m_Framebuffers->IsPendingBind());
    }
    const std::vector<uint8_t> got =
        ReadTextureLevelGLES(api, TextureIdMapGLES::Get(402)->texture, GL_TEXTURE_2D, 0, 16, 16);
    EXPECT_EQ(0, got[0]);
    EXPECT_EQ(255, got[1]);
    m_Framebuffers->DestroySurface(&color);
    m_Framebuffers->DestroySurface(&depth);
}

// The target is only requested and never flushed, so the pending setup still names the surface
// when it is destroyed. Keeping it would leave the next flush with a dead surface.
TEST_F(FrameBuffersGLESTest, DestroyingTheRequestedTargetFallsBackToTheBackBuffer)
{
    RenderSurfaceGLES color = MakeSurface(404, 16, 16, true);
    CreateColorSurfaceGLES(api, color, kFormatRGBA8_UNorm);
    m_Framebuffers->SetRenderTargets(SetupOf(&color, nullptr));
    m_Framebuffers->DestroySurface(&color);
    EXPECT_TRUE(m_Capture.Contains("RenderTexture warning: Destroying active render texture. Switching to main "
                                   "context."))
        << m_Capture.Text();
    EXPECT_EQ(nullptr, TextureIdMapGLES::Get(404));
    // The next draw flushes onto the back buffer.
    m_Framebuffers->FlushPendingState(false);
    EXPECT_EQ(m_Framebuffers->GetDefaultFramebuffer(), api.GetFramebufferBinding(0));
    EXPECT_EQ(&m_Framebuffers->GetDefaultColorSurface(), m_Framebuffers->GetCurrentSetup().color[0]);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Clearing and reading one pixel shows that the back buffer can really be drawn to, not only
    // that its name is bound.
    m_Framebuffers->Clear(1, blue, 1.0f, 0);
    const std::vector<uint8_t> pixel = ReadBoundColorGLES(api, 5, 5, 1, 1);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), pixel);
}

TEST_F(FrameBuffersGLESTest, BeginFrameClearsTheBackBufferBeforeTheFirstDraw)
{
    // Fills the buffer with magenta, depth 0.25 and stencil 9, so contents that were not cleared
    // cannot pass for cleared ones.
    Scribble(m_Framebuffers->GetDefaultFramebuffer());
    m_Framebuffers->BeginFrame();
    // BeginFrame only makes the request; the clear itself belongs to the flush below.
    EXPECT_TRUE(m_Framebuffers->IsPendingBind());
    m_Recorder.Reset();
    m_Framebuffers->FlushPendingState(false); // what a draw does first
    EXPECT_EQ(1, m_Recorder.Count("glClear"));
    EXPECT_EQ(m_Framebuffers->GetDefaultFramebuffer(), api.GetFramebufferBinding(0));
    const std::vector<uint8_t> pixels = ReadBoundColorGLES(api, 0, 0, 32, 32);
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ(0, memcmp(&pixels[i], "\0\0\0\xff", 4)) << i;
    // OpenGL ES reads depth and stencil only through this extension. The colour checks have
    // already run by now, so skipping loses just the rest.
    if (!api.QueryExtension("GL_NV_read_depth_stencil"))
        GTEST_SKIP() << "the driver reads no depth or stencil back";
    // A value that differs from the expected result, so a read that writes nothing is noticed.
    uint32_t packed = 0xDEADBEEF;
    api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffers->GetDefaultFramebuffer().name);
    api.gl.glReadPixels(3, 3, 1, 1, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, &packed);
    // The bind above bypassed the call layer, so the read binding it has on record is put back.
    api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, api.GetFramebufferBinding(1).name);
    // GL_UNSIGNED_INT_24_8 keeps depth in the upper 24 bits and stencil in the lower 8, so depth
    // 1.0 with stencil 0 reads as 0xFFFFFF00.
    EXPECT_EQ(0xFFFFFFu, packed >> 8) << "depth 1.0";
    EXPECT_EQ(0u, packed & 0xFF) << "stencil 0";
}

TEST_F(FrameBuffersGLESTest, ADiscardOnLoadDeviceInvalidatesInsteadOfClearing)
{
    GraphicsCapsGLES& g = m_GLES.caps.glesCaps;
    ASSERT_TRUE(g.hasFramebufferInvalidate);
    // Turns this platform's clear-on-load choice around, so the same start of a frame takes the
    // invalidating path.
    g.avoidFramebufferInvalidate = false;
    g.useFramebufferInvalidate = true;
    m_Framebuffers->BeginFrame();
    m_Recorder.Reset();
    m_Framebuffers->FlushPendingState(false);
    EXPECT_EQ(0, m_Recorder.Count("glClear"));
    EXPECT_EQ(1, m_Recorder.Count("glInvalidateFramebuffer")) << "colour, depth and stencil at once";

    // A target whose contents are not kept is invalidated when the next one is asked for.
    RenderSurfaceGLES color = MakeSurface(407, 16, 16, true);
    CreateColorSurfaceGLES(api, color, kFormatRGBA8_UNorm);
    GfxRenderTargetSetup setup = SetupOf(&color, nullptr);
    setup.colorStoreAction[0] = kStoreActionDontCare;
    m_Framebuffers->SetRenderTargets(setup);
    m_Framebuffers->FlushPendingState(false);
    // Reset after the flush, so only what the next request does is counted.
    m_Recorder.Reset();
    // The invalidation happens inside the request and not at the flush, while the old target is
    // still bound.
    m_Framebuffers->SetRenderTargets(m_Framebuffers->GetDefaultSetup());
    EXPECT_EQ(1, m_Recorder.Count("glInvalidateFramebuffer"));
    setup.colorStoreAction[0] = kStoreActionStore;
    m_Framebuffers->SetRenderTargets(setup);
    m_Framebuffers->FlushPendingState(true);
    m_Recorder.Reset();
    m_Framebuffers->SetRenderTargets(m_Framebuffers->GetDefaultSetup());
    EXPECT_EQ(0, m_Recorder.Count("glInvalidateFramebuffer")) << "stored contents stay";
    m_Framebuffers->DestroySurface(&color);
}

// Framebuffer objects belong to one context and are not shared. A manager can therefore forget a
// surface at once, but must wait until its own context is current before it deletes the
// framebuffers.
TEST_F(FrameBuffersGLESTest, AnotherContextsManagerForgetsTheSurfaceAndDeletesItsFramebuffersWhenCurrent)
{
    FrameBufferGLES other(api, *m_State);
    RenderSurfaceGLES color = MakeSurface(408, 16, 16, true);
    CreateColorSurfaceGLES(api, color, kFormatRGBA8_UNorm);
    other.SetRenderTargets(SetupOf(&color, nullptr));
    // Taken after the request, so it already includes the framebuffer for this surface; the last
    // count is one lower.
    const size_t cached = other.GetCachedFramebufferCount();
    FrameBufferGLES* const others[] = {&other};
    // The list names the other managers that may still refer to the surface, and the last argument
    // is its length.
    m_Framebuffers->DestroySurface(&color, others, 1);
    EXPECT_EQ(0u, other.GetPendingSetup().colorCount) << "the surface left the other manager's setup";
    EXPECT_EQ(cached, other.GetCachedFramebufferCount()) << "deleted only once that context is current";
    other.OnContextCurrent();
    EXPECT_EQ(cached - 1, other.GetCachedFramebufferCount());
    // With the surface gone from its setup, the other manager has only its default framebuffer
    // left to bind.
    other.FlushPendingState(false);
    EXPECT_EQ(other.GetDefaultFramebuffer(), api.GetFramebufferBinding(0));
}

TEST_F(FrameBuffersGLESTest, ViewportAndScissorAreSentOnlyWhenTheyChange)
{
    RenderSurfaceGLES color = MakeSurface(405, 16, 16, true);
    CreateColorSurfaceGLES(api, color, kFormatRGBA8_UNorm);
    // Creates the framebuffer early, because creating it makes bind calls of its own that would
    // spoil the counts below.
    m_Framebuffers->GetFramebuffer(SetupOf(&color, nullptr));
    m_Recorder.Reset();
    m_Framebuffers->SetRenderTargets(SetupOf(&color, nullptr));
    EXPECT_EQ(0, m_Recorder.Count("glBindFramebuffer")) << "nothing bound before the flush";
    m_Framebuffers->FlushPendingState(false);
    EXPECT_EQ(1, m_Recorder.Count("glBindFramebuffer"));
    EXPECT_EQ(1, m_Recorder.Count("glViewport"));
    // The same rectangle as the one already sent, so neither this call nor the next flush may send
    // it again.
    m_Framebuffers->SetViewport(RectGLES{0, 0, 16, 16});
    m_Framebuffers->SetRenderTargets(SetupOf(&color, nullptr));
    m_Framebuffers->FlushPendingState(false);
    EXPECT_EQ(1, m_Recorder.Count("glViewport"));
    // Nothing is pending at this point, so a changed rectangle reaches the driver at once and the
    // count goes from 1 to 2.
    m_Framebuffers->SetViewport(RectGLES{2, 2, 4, 4});
    EXPECT_EQ(2, m_Recorder.Count("glViewport"));
    m_Framebuffers->DestroySurface(&color);
}

TEST_F(FrameBuffersGLESTest, ReadbackImageReadsTheBoundTargetIntoTheImagesFormat)
{
    RenderSurfaceGLES color = MakeSurface(406, 8, 4, true);
    CreateColorSurfaceGLES(api, color, kFormatRGBA8_UNorm);
    m_Framebuffers->SetRenderTargets(SetupOf(&color, nullptr));
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    m_Framebuffers->Clear(1, orange, 1.0f, 0);
    std::vector<uint8_t> pixels(3 * 2 * 3, 0xEE);
    ImageReference image(3, 2, 9, kTexFormatRGB24, pixels.data());
    // The arguments are left, top, right and bottom with the ends exclusive: 1 to 4 and 1 to 3
    // give the image's 3 x 2 pixels. The target has four channels and the image three, so the
    // alpha must be dropped.
    ASSERT_TRUE(m_Framebuffers->ReadbackImage(1, 1, 4, 3, image));
    for (size_t i = 0; i < pixels.size(); i += 3)
    {
        EXPECT_EQ(255, pixels[i]);
        // 0.5 times 255 is 127.5, which a driver may round either way.
        EXPECT_NEAR(128, pixels[i + 1], 1);
        EXPECT_EQ(0, pixels[i + 2]);
    }
    std::vector<uint8_t> untouched(16, 0xEE);
    ImageReference small(4, 1, 16, kTexFormatRGBA32, untouched.data());
    // Columns 6 to 9 run past the 8-pixel width.
    EXPECT_FALSE(m_Framebuffers->ReadbackImage(6, 0, 9, 1, small));
    EXPECT_TRUE(m_Capture.Contains("out of bounds")) << m_Capture.Text();
    // Two rows do not fit an image of one row, although the rectangle lies inside the target.
    EXPECT_FALSE(m_Framebuffers->ReadbackImage(0, 0, 4, 2, small));
    // A refused read must leave the image as it was, with no partial result.
    EXPECT_EQ(std::vector<uint8_t>(16, 0xEE), untouched);
    m_Framebuffers->DestroySurface(&color);
}
} // namespace

// The render-target manager against scripted drivers, for the extension paths the software driver
// lacks: textures rendered into with multisampled storage the driver resolves by itself, and
// discarding contents through the OpenGL ES 2.0 discard extension.
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/StubDriverGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Runs FrameBufferGLES against a scripted driver that draws nothing, to check which attach,
// discard and resolve calls it chooses for a given level and set of extensions. StubTargets builds
// the driver, the call layer, the state cache and a manager with its back buffer; the stub
// functions append their arguments to a StubDriverLog. GL functions carry no user pointer, so the
// stubs find the log through the global s_StubLog, and only one StubTargets may be alive at a
// time. Tests clear the log, take one step and compare what was recorded.
struct StubAttachCall
{
    std::string function;
    GLenum target;
    GLenum attachment;
    GLenum textureTarget;
    GLuint texture;
    GLint level;
    GLsizei samples;
    // Stays 0 for calls without views. The multiview stubs store -1 when the base view is not 0,
    // so a wrong base view shows up as a wrong count.
    GLsizei views = 0;
};

// Holds what the stubs have seen since a test last cleared it. The lists keep the order of the
// calls, which the tests compare as well.
struct StubDriverLog
{
    // One counter serves textures, framebuffers and renderbuffers, so no two objects share a name
    // and a mixed-up name cannot match by chance. Starting at 100 also keeps names away from 0,
    // which means no object in GL.
    GLuint nextName = 100;
    std::vector<StubAttachCall> attachments;
    // The framebuffer target of each discard, with the attachments it listed.
    std::vector<std::pair<GLenum, std::vector<GLenum>>> discards;
};

// Set by the StubTargets constructor and reset by its destructor. The stubs use it without a
// check, so they may run only between those two points.
StubDriverLog* s_StubLog = nullptr;

// Has the signature shared by the three glGen functions that it stands in for.
void StubGenNames(GLsizei count, GLuint* names)
{
    for (GLsizei i = 0; i < count; ++i)
        names[i] = s_StubLog->nextName++;
}

// Records 0 samples, which tells a plain attach apart from a multisampled one even where the other
// arguments agree.
void StubAttachPlain(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level)
{
    s_StubLog->attachments.push_back({"glFramebufferTexture2D", target, attachment, textureTarget, texture, level, 0});
}

void StubAttachMultisample(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level,
                       GLsizei samples)
{
    s_StubLog->attachments.push_back(
        {"glFramebufferTexture2DMultisampleEXT", target, attachment, textureTarget, texture, level, samples});
}

// The call has no texture target argument, so 0 is recorded in its place.
void StubAttachMultiview(GLenum target, GLenum attachment, GLuint texture, GLint level, GLint baseView, GLsizei views)
{
    s_StubLog->attachments.push_back(
        {"glFramebufferTextureMultiviewOVR", target, attachment, 0, texture, level, 0, baseView == 0 ? views : -1});
}

// Differs from the plain multiview stub only in the sample count, so a test can tell which of the
// two was called and with how many samples.
void StubAttachMultisampleMultiview(GLenum target, GLenum attachment, GLuint texture, GLint level, GLsizei samples,
                                    GLint baseView, GLsizei views)
{
    s_StubLog->attachments.push_back({"glFramebufferTextureMultisampleMultiviewOVR", target, attachment, 0, texture,
                                      level, samples, baseView == 0 ? views : -1});
}

// Copies the list, since the caller's array need not outlive the call. The core invalidate and the
// discard extension take the same arguments, so this one stub stands in for both.
void StubDiscard(GLenum target, GLsizei count, const GLenum* attachments)
{
    s_StubLog->discards.emplace_back(target, std::vector<GLenum>(attachments, attachments + count));
}

// Describes a 16 x 16 2D surface with a single level. Creating it may lower the sample count to
// what the driver allows, so tests read samples again afterwards.
RenderSurfaceGLES MakeStubSurface(TextureID id, int samples, bool color, uint32_t flags = 0)
{
    RenderSurfaceGLES surface = {};
    surface.textureID = id;
    surface.width = surface.scaledWidth = 16;
    surface.height = surface.scaledHeight = 16;
    surface.depth = 1;
    surface.samples = uint8_t(samples);
    surface.mipCount = 1;
    surface.dimension = 2;
    surface.flags = flags;
    surface.colorSurface = color ? 1 : 0;
    return surface;
}

// Leaves the load and store actions as InitSetup sets them; tests that depend on an action set it
// themselves.
GfxRenderTargetSetup StubSetupOf(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, color, depth);
    return setup;
}

// A scripted driver at a level with some extensions, the call layer over it, and a manager whose
// back buffer is a colour renderbuffer with packed depth and stencil.
struct StubTargets
{
    // The major version picks the version string and the context level. Extension names and
    // exported functions are separate lists, so a test can announce an extension whose function is
    // absent. A maxSamples of 0 leaves the stub driver's own limit in place.
    StubTargets(int major, const std::vector<std::string>& extensions, const std::vector<std::string>& exported,
                int maxSamples = 0)
        : driver(major >= 3 ? "OpenGL ES 3.0 Stub" : "OpenGL ES 2.0 Stub")
    {
        // Comes before Init and the surface creation, because both may reach a stub that writes to
        // the log.
        s_StubLog = &log;
        driver.integers[GL_MAJOR_VERSION] = major;
        if (maxSamples > 0)
            driver.integers[GL_MAX_SAMPLES] = maxSamples;
        driver.extensions = extensions;
        for (const std::string& name : exported)
            driver.recorder.AddExportedName(name);
        // The stubs must be installed before Init, which is where the call layer picks up its
        // functions.
        for (const char* name : {"glGenTextures", "glGenFramebuffers", "glGenRenderbuffers"})
            driver.recorder.SetStubFunction(name, reinterpret_cast<void*>(&StubGenNames));
        driver.recorder.SetStubFunction("glFramebufferTexture2D", reinterpret_cast<void*>(&StubAttachPlain));
        driver.recorder.SetStubFunction("glFramebufferTexture2DMultisampleEXT",
                                        reinterpret_cast<void*>(&StubAttachMultisample));
        driver.recorder.SetStubFunction("glFramebufferTextureMultiviewOVR",
                                        reinterpret_cast<void*>(&StubAttachMultiview));
        driver.recorder.SetStubFunction("glFramebufferTextureMultisampleMultiviewOVR",
                                        reinterpret_cast<void*>(&StubAttachMultisampleMultiview));
        driver.recorder.SetStubFunction("glInvalidateFramebuffer", reinterpret_cast<void*>(&StubDiscard));
        driver.recorder.SetStubFunction("glDiscardFramebufferEXT", reinterpret_cast<void*>(&StubDiscard));
        level = major >= 3 ? kGLES30 : kGLES20;
        ok = api.Init(level, &caps);
        // The state cache and the manager stay null on failure. Tests therefore assert ok before
        // they use either, and the destructor checks it too.
        if (!ok)
            return;
        api.ResetState(record);
        // A device that keeps contents unless told otherwise, so that discarding is what is tested.
        caps.glesCaps.avoidFramebufferInvalidate = false;
        caps.glesCaps.useFramebufferInvalidate = true;
        state = std::make_unique<DeviceStateGLES>(api);
        state->Invalidate();
        framebuffers = std::make_unique<FrameBufferGLES>(api, *state);
        backColor = MakeStubSurface(0, 1, true);
        backDepth = MakeStubSurface(0, 1, false);
        CreateColorSurfaceGLES(api, backColor, kFormatRGBA8_UNorm);
        CreateDepthSurfaceGLES(api, backDepth, kFormatD24_UNorm_S8_UInt);
        framebuffers->SetBackBufferColorDepthSurface(&backColor, &backDepth);
        // Drops whatever setting up the back buffer recorded, so a test begins with an empty log.
        log.attachments.clear();
        log.discards.clear();
    }
    // Tears down in the reverse order of use: the manager first, then the surfaces and textures
    // that still need the state cache, then the cache.
    ~StubTargets()
    {
        if (ok)
        {
            framebuffers.reset();
            DestroyRenderSurfaceGLES(api, *state, backColor);
            DestroyRenderSurfaceGLES(api, *state, backDepth);
            // The range the tests in this file take their texture ids from; ids a test did not use
            // are passed as well.
            for (TextureID id = 600; id < 610; ++id)
                DeleteTextureGLES(api, *state, id);
        }
        state.reset();
        // Comes last because the deletions above may still reach the stubs.
        s_StubLog = nullptr;
    }
    // Gives the GL name behind a texture id, or 0 when no record exists. Tests compare it with the
    // name that an attach call received.
    GLuint TextureOf(TextureID id) const
    {
        const TextureRecordGLES* record = TextureIdMapGLES::Get(id);
        return record != nullptr ? record->texture : 0;
    }

    LogCapture capture;
    StubDriverLog log;
    StubDriverGLES driver;
    // Init receives its address, so it is declared before the call layer and destroyed after it.
    GraphicsCaps caps;
    ApiGLES api;
    ContextRecordGLES record;
    int level = 0;
    bool ok = false;
    std::unique_ptr<DeviceStateGLES> state;
    std::unique_ptr<FrameBufferGLES> framebuffers;
    RenderSurfaceGLES backColor, backDepth;
};

const char* const kRenderToTexture = "GL_EXT_multisampled_render_to_texture";
const char* const kRenderToTextureFunction = "glFramebufferTexture2DMultisampleEXT";

// One surface and one driver setup, with the single attach call they should lead to. The extension
// and its exported function are separate columns because the multisampled path needs both.
struct StubAttachCase
{
    const char* what;
    bool extension;
    bool exported;
    int samples;
    uint32_t flags;
    const char* function;
    GLenum textureTarget;
    // The samples passed to the attach call, not those of the surface: 0 wherever the plain
    // function is expected.
    GLsizei attachedSamples;
};

// The test framework finds this by argument lookup and prints the description instead of the raw
// bytes of the struct.
void PrintTo(const StubAttachCase& row, std::ostream* out)
{
    *out << row.what;
}

class MultisampledRenderToTextureTest : public testing::TestWithParam<StubAttachCase>
{
};

// Each row starts a new scripted driver, since extensions are read only when the call layer is
// initialised.
TEST_P(MultisampledRenderToTextureTest, AColourTextureAttachesWithTheSamplesWhereTheDriverResolvesItself)
{
    const StubAttachCase& row = GetParam();
    std::vector<std::string> extensions;
    if (row.extension)
        extensions.push_back(kRenderToTexture);
    std::vector<std::string> exported;
    if (row.exported)
        exported.push_back(kRenderToTextureFunction);
    StubTargets t(3, extensions, exported);
    ASSERT_TRUE(t.ok) << t.capture.Text();
    RenderSurfaceGLES color = MakeStubSurface(600, row.samples, true, row.flags);
    CreateColorSurfaceGLES(t.api, color, kFormatRGBA8_UNorm);
    // TextureOf returns 0 for an unknown id. Without this check, a texture that was never created
    // could match an attach call that also passed 0.
    ASSERT_NE(0u, t.TextureOf(600));
    t.log.attachments.clear();
    t.framebuffers->GetFramebuffer(StubSetupOf(&color, nullptr));
    // Exactly one call, so an implementation that attached plainly first and then again with
    // samples would fail.
    ASSERT_EQ(1u, t.log.attachments.size()) << row.what;
    const StubAttachCall& call = t.log.attachments[0];
    EXPECT_EQ(row.function, call.function) << row.what;
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER), call.target) << row.what;
    EXPECT_EQ(GLenum(GL_COLOR_ATTACHMENT0), call.attachment) << row.what;
    EXPECT_EQ(row.textureTarget, call.textureTarget) << row.what;
    EXPECT_EQ(t.TextureOf(600), call.texture) << row.what;
    EXPECT_EQ(0, call.level) << row.what;
    EXPECT_EQ(row.attachedSamples, call.samples) << row.what;
    t.framebuffers->DestroySurface(&color);
}

// The multisampled call needs the extension, its function, more than one sample and a texture that
// is not itself multisampled. The first two rows meet all of these, with and without the implicit
// resolve flag; each of the others breaks one and expects the plain call with 0 samples.
INSTANTIATE_TEST_SUITE_P(
    Rows, MultisampledRenderToTextureTest,
    testing::Values(
        StubAttachCase{"4 samples, resolved by the driver", true, true, 4, kSurfaceGLESImplicitResolve,
                   kRenderToTextureFunction, GL_TEXTURE_2D, 4},
        StubAttachCase{"2 samples", true, true, 2, 0, kRenderToTextureFunction, GL_TEXTURE_2D, 2},
        StubAttachCase{"one sample attaches plainly", true, true, 1, 0, "glFramebufferTexture2D", GL_TEXTURE_2D, 0},
        StubAttachCase{"a multisampled texture attaches as one", true, true, 4, kSurfaceGLESMultisampleTexture,
                   "glFramebufferTexture2D", GL_TEXTURE_2D_MULTISAMPLE, 0},
        StubAttachCase{"no extension, no implicit resolve", false, true, 4, 0, "glFramebufferTexture2D", GL_TEXTURE_2D, 0},
        StubAttachCase{"the extension without its function", true, false, 4, 0, "glFramebufferTexture2D",
                   GL_TEXTURE_2D, 0}));

// Both surfaces ask for 8 samples and the setup for mip level 2, so two clamps are checked at
// once: samples to 4 and level to 0.
TEST(MultisampledRenderToTexture, ADepthTextureAndItsStencilAttachWithTheSamplesAtTheClampedLevel)
{
    StubTargets t(3, {kRenderToTexture}, {kRenderToTextureFunction});
    ASSERT_TRUE(t.ok) << t.capture.Text();
    ASSERT_TRUE(t.caps.hasMultisampleAutoResolve);
    RenderSurfaceGLES color = MakeStubSurface(601, 8, true, kSurfaceGLESImplicitResolve);
    RenderSurfaceGLES depth = MakeStubSurface(602, 8, false, kSurfaceGLESImplicitResolve);
    CreateColorSurfaceGLES(t.api, color, kFormatRGBA8_UNorm);
    CreateDepthSurfaceGLES(t.api, depth, kFormatD24_UNorm_S8_UInt);
    // Creating the surface writes the clamped count back into it, and this is the count the attach
    // calls must pass on.
    EXPECT_EQ(4, color.samples) << "clamped to the driver's maximum";
    t.log.attachments.clear();
    GfxRenderTargetSetup setup = StubSetupOf(&color, &depth);
    setup.mipLevel = 2;
    t.framebuffers->GetFramebuffer(setup);
    // Packed depth and stencil live in one texture, which is attached twice, once for each
    // attachment point. With colour that makes three calls.
    ASSERT_EQ(3u, t.log.attachments.size());
    const GLenum points[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const GLuint textures[3] = {t.TextureOf(601), t.TextureOf(602), t.TextureOf(602)};
    for (int i = 0; i < 3; ++i)
    {
        const StubAttachCall& call = t.log.attachments[size_t(i)];
        EXPECT_EQ(kRenderToTextureFunction, call.function) << i;
        EXPECT_EQ(points[i], call.attachment) << i;
        EXPECT_EQ(textures[i], call.texture) << i;
        EXPECT_EQ(4, call.samples) << i;
        EXPECT_EQ(0, call.level) << "a texture of one level renders into level 0";
    }
    t.framebuffers->DestroySurface(&color);
    t.framebuffers->DestroySurface(&depth);
}

// The multisampled multiview call needs its own extension. With only the basic one, a surface of 4
// samples is still attached, but without samples.
TEST(MultisampledRenderToTexture, MultiviewArraysAttachAllViewsWithTheSamplesWhereTheDriverCan)
{
    // The order matters: a row takes the first one or two names, so a count of 1 means basic
    // multiview alone.
    const std::vector<std::string> multiview = {"GL_OVR_multiview", "GL_OVR_multiview_multisampled_render_to_texture"};
    // Exported for all rows, so the third row shows that the extension decides and not the mere
    // presence of the function.
    const std::vector<std::string> functions = {"glFramebufferTextureMultiviewOVR",
                                                "glFramebufferTextureMultisampleMultiviewOVR"};
    struct Row
    {
        size_t extensions;
        int samples;
        const char* function;
        GLsizei attachedSamples;
    };
    const Row rows[] = {
        {2, 4, "glFramebufferTextureMultisampleMultiviewOVR", 4},
        {2, 1, "glFramebufferTextureMultiviewOVR", 0},
        {1, 4, "glFramebufferTextureMultiviewOVR", 0},
    };
    // The stub set is local to the loop body, so it is destroyed before the next pass builds
    // another one and takes over the global log pointer.
    for (const Row& row : rows)
    {
        StubTargets t(3, std::vector<std::string>(multiview.begin(), multiview.begin() + long(row.extensions)),
                      functions);
        ASSERT_TRUE(t.ok) << t.capture.Text();
        RenderSurfaceGLES color = MakeStubSurface(605, row.samples, true, kSurfaceGLESMultiview);
        // Dimension 5 with a depth of 2 is an array of two layers, one for each view.
        color.dimension = 5;
        color.depth = 2;
        CreateColorSurfaceGLES(t.api, color, kFormatRGBA8_UNorm);
        t.log.attachments.clear();
        GfxRenderTargetSetup setup = StubSetupOf(&color, nullptr);
        // A slice of -1 asks for all layers rather than a single one.
        setup.depthSlice = -1;
        t.framebuffers->GetFramebuffer(setup);
        ASSERT_EQ(1u, t.log.attachments.size()) << row.function;
        const StubAttachCall& call = t.log.attachments[0];
        EXPECT_EQ(row.function, call.function);
        // The multiview path attaches through the draw target, unlike the 2D attach in the earlier
        // test, which uses the combined one.
        EXPECT_EQ(GLenum(GL_DRAW_FRAMEBUFFER), call.target);
        EXPECT_EQ(t.TextureOf(605), call.texture);
        EXPECT_EQ(row.attachedSamples, call.samples) << row.function;
        EXPECT_EQ(2, call.views) << "both views from view 0";
        t.framebuffers->DestroySurface(&color);
    }
}

// Both passes mark the contents as not needed and differ only in the implicit resolve flag. With
// it, discarding the attachment could also lose the texture contents that the driver resolves
// into, so no discard may happen.
TEST(MultisampledRenderToTexture, ContentsResolvedByTheDriverAreNotDiscardedOnATargetChange)
{
    StubTargets t(3, {kRenderToTexture}, {kRenderToTextureFunction});
    ASSERT_TRUE(t.ok) << t.capture.Text();
    for (const uint32_t flags : {uint32_t(kSurfaceGLESImplicitResolve), uint32_t(0)})
    {
        RenderSurfaceGLES color = MakeStubSurface(603, 4, true, flags);
        CreateColorSurfaceGLES(t.api, color, kFormatRGBA8_UNorm);
        GfxRenderTargetSetup setup = StubSetupOf(&color, nullptr);
        // Loading the contents keeps the bind itself from discarding anything, so the store action
        // alone is under test.
        setup.colorLoadAction[0] = kLoadActionLoad;
        setup.colorStoreAction[0] = kStoreActionDontCare;
        t.framebuffers->SetRenderTargets(setup);
        t.framebuffers->FlushPendingState(true);
        t.log.discards.clear();
        t.framebuffers->SetRenderTargets(t.framebuffers->GetDefaultSetup());
        if (flags != 0)
            EXPECT_TRUE(t.log.discards.empty()) << "the resolve into the texture keeps the contents";
        else
        {
            ASSERT_EQ(1u, t.log.discards.size());
            EXPECT_EQ(std::vector<GLenum>{GL_COLOR_ATTACHMENT0}, t.log.discards[0].second);
        }
        // Binds the back buffer before the surface is destroyed, so the destruction does not hit
        // the active target.
        t.framebuffers->FlushPendingState(true);
        t.framebuffers->DestroySurface(&color);
    }
}

// Walks one manager through the places where contents are dropped: the start of a frame on two
// kinds of back buffer, an explicit discard and a change of target. The binding left by each step
// matters to the next.
TEST(DiscardFramebufferES2, TheDiscardExtensionCarriesEveryInvalidation)
{
    StubTargets t(2, {"GL_EXT_discard_framebuffer"}, {"glDiscardFramebufferEXT"});
    ASSERT_TRUE(t.ok) << t.capture.Text();
    ASSERT_EQ(kGLES20, t.level);
    ASSERT_TRUE(t.caps.glesCaps.hasFramebufferInvalidate);
    // The call layer keeps one slot for invalidation. At this level the slot is filled from the
    // extension's function, so the manager needs no separate path.
    EXPECT_EQ("glDiscardFramebufferEXT", GLCallRecorder::SourceName(t.api.gl, kGLEntry_glInvalidateFramebuffer));

    // The frame's start on a back buffer of our own: its three attachments.
    t.framebuffers->BeginFrame();
    t.framebuffers->FlushPendingState(false);
    ASSERT_EQ(1u, t.log.discards.size());
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER), t.log.discards[0].first);
    EXPECT_EQ((std::vector<GLenum>{GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}),
              t.log.discards[0].second);

    // On the system framebuffer the buffers go by their own names.
    t.framebuffers->SetDefaultFramebuffer(&t.backColor, &t.backDepth, ContextObjectGLES{0, t.api.GetContext()});
    // Switching the back buffer may have recorded calls of its own, which are not under test.
    t.log.discards.clear();
    t.framebuffers->BeginFrame();
    t.framebuffers->FlushPendingState(false);
    ASSERT_EQ(1u, t.log.discards.size());
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER), t.log.discards[0].first);
    // OpenGL names the buffers of framebuffer 0 as GL_COLOR, GL_DEPTH and GL_STENCIL; attachment
    // names are valid only for framebuffer objects.
    EXPECT_EQ((std::vector<GLenum>{GL_COLOR, GL_DEPTH, GL_STENCIL}), t.log.discards[0].second);

    // A render texture not kept past its use: its attachment is discarded at the change.
    RenderSurfaceGLES color = MakeStubSurface(604, 1, true);
    RenderSurfaceGLES depth = MakeStubSurface(0, 1, false);
    CreateColorSurfaceGLES(t.api, color, kFormatRGBA8_UNorm);
    CreateDepthSurfaceGLES(t.api, depth, kFormatD24_UNorm_S8_UInt);
    GfxRenderTargetSetup setup = StubSetupOf(&color, &depth);
    // Without a load of the old contents, the flush could discard them and mix load-time with
    // store-time behaviour.
    setup.colorLoadAction[0] = setup.depthLoadAction = kLoadActionLoad;
    setup.colorStoreAction[0] = kStoreActionDontCare;
    setup.depthStoreAction = kStoreActionDontCare;
    t.framebuffers->SetRenderTargets(setup);
    t.framebuffers->FlushPendingState(true);
    t.log.discards.clear();

    // Depth and stencil of the bound render texture only when asked regardless of the binding.
    t.framebuffers->DiscardBackBufferDepthStencil(true);
    EXPECT_TRUE(t.log.discards.empty()) << "the back buffer is not bound";
    t.framebuffers->DiscardBackBufferDepthStencil(false);
    ASSERT_EQ(1u, t.log.discards.size());
    EXPECT_EQ((std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}), t.log.discards[0].second);
    t.log.discards.clear();

    // The request itself discards, before any flush, because the old target is still bound at this
    // point.
    t.framebuffers->SetRenderTargets(t.framebuffers->GetDefaultSetup());
    ASSERT_EQ(1u, t.log.discards.size());
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER), t.log.discards[0].first);
    EXPECT_EQ((std::vector<GLenum>{GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}),
              t.log.discards[0].second);
    // Only after this flush is the back buffer really bound, which the next call with true depends
    // on.
    t.framebuffers->FlushPendingState(true);
    t.log.discards.clear();
    t.framebuffers->DiscardBackBufferDepthStencil(true);
    ASSERT_EQ(1u, t.log.discards.size());
    // The bound framebuffer is now number 0, so the same request uses the plain buffer names
    // instead of attachment names.
    EXPECT_EQ((std::vector<GLenum>{GL_DEPTH, GL_STENCIL}), t.log.discards[0].second);

    EXPECT_EQ(0, t.driver.recorder.Count("glInvalidateFramebuffer")) << "no OpenGL ES 3 function at level 1";
    t.framebuffers->DestroySurface(&color);
    t.framebuffers->DestroySurface(&depth);
}

// Takes the same steps that discard in the test above and expects none of them to reach the
// driver.
TEST(DiscardFramebufferES2, WithoutTheExtensionNothingIsDiscardedEvenWhereTheDriverHasTheCoreFunction)
{
    // The stub exports glInvalidateFramebuffer too; at level 1 it must not be called by that name.
    for (const char* extension : {"", "GL_ARB_invalidate_subdata"})
    {
        std::vector<std::string> extensions;
        if (extension[0] != '\0')
            extensions.push_back(extension);
        StubTargets t(2, extensions, {});
        ASSERT_TRUE(t.ok) << t.capture.Text();
        // The slot stays null, so the manager and the call layer must check for support before
        // calling through it.
        EXPECT_EQ(nullptr, t.api.gl.glInvalidateFramebuffer) << extension;
        t.framebuffers->BeginFrame();
        t.framebuffers->FlushPendingState(false);
        t.framebuffers->DiscardBackBufferDepthStencil(false);
        EXPECT_TRUE(t.log.discards.empty()) << extension;
        EXPECT_EQ(0, t.driver.recorder.Count("glInvalidateFramebuffer")) << extension;
        // The wrapper reports false instead of calling the null pointer. The temporary vector
        // lives until the end of the full expression, so its data is valid during the call.
        EXPECT_FALSE(t.api.InvalidateFramebuffer(1, std::vector<GLenum>{GL_COLOR}.data())) << extension;
    }
}

// The driver setup, the store action and the calls expected from one resolve. At most one of the
// two resolve counts is 1; both are 0 where the target ends up with a single sample.
struct StubResolveCase
{
    // Also used as the name of the generated test, so it may contain only letters, digits and
    // underscores.
    const char* what;
    int major;
    bool extension;
    // Applied to both colour and depth, so a row keeps either everything or nothing.
    int storeAction;
    int appleResolves;
    int blits;
    // Invalidations: depth and stencil before the resolve, then everything not kept.
    std::vector<std::vector<GLenum>> discards;
};

// Prints the row's name in failure messages in place of its bytes.
void PrintTo(const StubResolveCase& row, std::ostream* out)
{
    *out << row.what;
}

class MultisampleResolveTest : public testing::TestWithParam<StubResolveCase>
{
};

// A multisampled colour target with depth resolved into a texture: through the OpenGL ES 2.0
// multisample extension, or the framebuffer blit at OpenGL ES 3; the target's attachments whose
// contents are not kept are invalidated around it.
TEST_P(MultisampleResolveTest, TheSamplesResolveByTheLevelsWayAndWhatIsNotKeptIsInvalidated)
{
    const StubResolveCase& row = GetParam();
    std::vector<std::string> extensions = {"GL_EXT_discard_framebuffer"};
    // The core functions are exported at both levels, so a level 1 row with a blit count of 0
    // shows that the level, and not a missing function, rules the blit out.
    std::vector<std::string> exported = {"glDiscardFramebufferEXT", "glInvalidateFramebuffer", "glBlitFramebuffer"};
    if (row.extension)
    {
        extensions.push_back("GL_APPLE_framebuffer_multisample");
        exported.push_back("glResolveMultisampleFramebufferAPPLE");
        exported.push_back("glRenderbufferStorageMultisampleAPPLE");
    }
    // The limit of 4 is set explicitly, so that the expected sample count below does not depend on
    // the stub's own value.
    StubTargets t(row.major, extensions, exported, 4);
    ASSERT_TRUE(t.ok) << t.capture.Text();
    RenderSurfaceGLES samples = MakeStubSurface(0, 4, true);
    RenderSurfaceGLES depth = MakeStubSurface(0, 4, false);
    RenderSurfaceGLES resolved = MakeStubSurface(605, 1, true);
    CreateColorSurfaceGLES(t.api, samples, kFormatRGBA8_UNorm);
    CreateDepthSurfaceGLES(t.api, depth, kFormatD24_UNorm_S8_UInt);
    CreateColorSurfaceGLES(t.api, resolved, kFormatRGBA8_UNorm);
    // The condition groups as (extension or level 2) ? 4 : 1. Without either there is no
    // multisampled storage, and the surface falls back to one sample.
    ASSERT_EQ(row.extension || row.major >= 3 ? 4 : 1, int(samples.samples));
    GfxRenderTargetSetup setup = StubSetupOf(&samples, &depth);
    setup.colorLoadAction[0] = setup.depthLoadAction = kLoadActionLoad;
    setup.colorStoreAction[0] = setup.depthStoreAction = row.storeAction;
    t.framebuffers->SetRenderTargets(setup);
    t.framebuffers->FlushPendingState(true);
    // Both bindings are noted after the flush, because a resolve has to bind its source and
    // destination and must then restore them.
    const ContextObjectGLES bound = t.api.GetFramebufferBinding(0);
    const ContextObjectGLES read = t.api.GetFramebufferBinding(1);
    // The log and the recorder are separate and are both emptied, so that what follows belongs to
    // the resolve alone.
    t.log.discards.clear();
    t.driver.recorder.Reset();

    // The destination comes first and the multisampled source second.
    t.framebuffers->ResolveColorSurface(resolved, samples);
    EXPECT_EQ(row.appleResolves, t.driver.recorder.Count("glResolveMultisampleFramebufferAPPLE"));
    EXPECT_EQ(row.blits, t.driver.recorder.Count("glBlitFramebuffer"));
    std::vector<std::vector<GLenum>> discards;
    for (const auto& discard : t.log.discards)
        discards.push_back(discard.second);
    // Compares the order as well as the contents. Depth and stencil are not needed for a colour
    // resolve and go before it, while colour can be dropped only once its samples have been read.
    EXPECT_EQ(row.discards, discards);
    EXPECT_EQ(bound, t.api.GetFramebufferBinding(0)) << "the target is bound again for drawing";
    EXPECT_EQ(read, t.api.GetFramebufferBinding(1)) << "the read binding is put back";

    // Moves off the multisampled target before its surfaces are destroyed.
    t.framebuffers->SetRenderTargets(t.framebuffers->GetDefaultSetup());
    t.framebuffers->FlushPendingState(true);
    t.framebuffers->DestroySurface(&samples);
    t.framebuffers->DestroySurface(&depth);
    t.framebuffers->DestroySurface(&resolved);
}

// The order inside these lists matters, because they are compared element by element with the
// recorded calls.
const std::vector<GLenum> kStubDepthStencil = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
const std::vector<GLenum> kStubAllAttachments = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};

// Contents not kept give two discards around the resolve, and kept contents give none, whichever
// way the level resolves. The row without the extension has one sample, so it expects no resolve,
// no blit and no discard even though its contents are not kept. The function at the end names each
// test after its row.
INSTANTIATE_TEST_SUITE_P(
    Levels, MultisampleResolveTest,
    testing::Values(
        StubResolveCase{"es2_extension_not_kept", 2, true, kStoreActionDontCare, 1, 0, {kStubDepthStencil, kStubAllAttachments}},
        StubResolveCase{"es2_extension_kept", 2, true, kStoreActionStore, 1, 0, {}},
        StubResolveCase{"es2_without_extension", 2, false, kStoreActionDontCare, 0, 0, {}},
        StubResolveCase{"es3_not_kept", 3, false, kStoreActionDontCare, 0, 1, {kStubDepthStencil, kStubAllAttachments}},
        StubResolveCase{"es3_kept", 3, false, kStoreActionStore, 0, 1, {}}),
    [](const testing::TestParamInfo<StubResolveCase>& info) { return std::string(info.param.what); });
} // namespace

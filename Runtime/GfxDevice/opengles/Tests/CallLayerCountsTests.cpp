// The call layer and the device state cache on a real context, counting the GL calls that go
// out: redundant binds and states cost nothing, objects of another context are not bound, and
// what the device cannot do is refused with its message.
#include <gtest/gtest.h>
#include <algorithm>
#include <thread>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Gives each test its own GLES 3.2 context, log capture and call recorder, so capabilities that
// one test alters do not reach the next. Calls go through to the driver, which lets tests compare
// the recorded calls with the state the driver reports.
class CountedContextTest : public testing::Test
{
protected:
    CountedContextTest() : m_Recorder(GLCallRecorder::kRealDriver), m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES32) {}
    // The check sits here because a fatal failure in SetUp keeps the test body from running, which
    // an assertion in the constructor cannot do. The reset drops the calls made while the context
    // was set up, so tests count from zero.
    void SetUp() override
    {
        ASSERT_TRUE(m_GLES.ok) << m_Capture.Text();
        m_Recorder.Reset();
    }

    // Members are built in this order and destroyed in reverse: the capture and the recorder exist
    // before the context is created and outlive it. SetUp relies on this to print what was logged
    // during creation.
    LogCapture m_Capture;
    GLCallRecorder m_Recorder;
    RealContextGLES m_GLES;
    // Refers into m_GLES and must stay declared after it.
    ApiGLES& api = m_GLES.api;
};

TEST_F(CountedContextTest, ATextureBoundTwiceCostsOneActiveTextureAndOneBind)
{
    GLuint texture = api.GenTexture();
    m_Recorder.Reset();
    // The first bind selects unit 3 and binds; the second finds the same name in the shadow and
    // sends neither call.
    api.BindTexture(3, texture, GL_TEXTURE_2D);
    api.BindTexture(3, texture, GL_TEXTURE_2D);
    EXPECT_EQ(1, m_Recorder.Count("glActiveTexture"));
    EXPECT_EQ(1, m_Recorder.Count("glBindTexture"));
    api.DeleteTexture(texture);
    // Deleting overwrites the caller's variable with an all-ones name, so the old name cannot be
    // used again by accident.
    EXPECT_EQ(static_cast<GLuint>(-1), texture);
    EXPECT_EQ(0u, api.GetBoundTexture(3)) << "a deleted texture is unbound everywhere";
}

TEST_F(CountedContextTest, AFramebufferOfAnotherContextIsBoundAsAnInvalidName)
{
    // The returned object carries its context along with its name. Framebuffers are not shared
    // between contexts, so the name alone would not tell whose object it is.
    const ContextObjectGLES mine = api.CreateFramebuffer();
    EAGLContext* other = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(nullptr, other);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(other));
    ContextRecordGLES otherRecord;
    // Points the call layer at a record for the second context, so the bindings shadowed for the
    // first one are not taken for this one's.
    api.ResetState(otherRecord);
    m_Recorder.Reset();
    api.BindFramebuffer(0, mine);
    // A bind still goes out. Leaving it out would keep the previous framebuffer bound, and later
    // draws would land there.
    EXPECT_EQ(1, m_Recorder.Count("glBindFramebuffer"));
    // Not the other context's object, which this context may know under the same name.
    EXPECT_EQ(-1, api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING));
    EXPECT_EQ(mine, api.GetFramebufferBinding(0)) << "the shadow records what was asked";

    // The fixture's context is made current again first, so the context being destroyed is not the
    // one in use.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(m_GLES.context));
    EAGLContext::Destroy(other);
}

TEST_F(CountedContextTest, AFramebufferOfThisContextBindsOnceAndIsForgottenWhenDeleted)
{
    ContextObjectGLES framebuffer = api.CreateFramebuffer();
    m_Recorder.Reset();
    api.BindFramebuffer(0, framebuffer);
    api.BindFramebuffer(0, framebuffer);
    EXPECT_EQ(1, m_Recorder.Count("glBindFramebuffer"));
    EXPECT_EQ(static_cast<GLint>(framebuffer.name), api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING));
    // The framebuffer is still bound when it is deleted, so the call is also given framebuffer 0
    // of this context. The shadow must then show 0 and not the deleted name.
    api.DeleteFramebuffer(framebuffer, ContextObjectGLES{0, api.GetContext()});
    EXPECT_EQ(static_cast<GLuint>(-1), framebuffer.name);
    EXPECT_EQ(0u, api.GetFramebufferBinding(0).name);
}

TEST_F(CountedContextTest, A32BitIndexedDrawWithout32BitIndicesIsSkipped)
{
    // The capability is switched off by hand, since the real driver may well have it. The refusal
    // has to come before the first GL call, as the total of zero checks.
    m_GLES.caps.has32BitIndexBuffer = false;
    m_Recorder.Reset();
    api.DrawElements(0, 0, 3, 0, 1, kIndexFormat32);
    EXPECT_TRUE(m_Capture.Contains("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call"));
    EXPECT_EQ(0, m_Recorder.TotalCount());
}

TEST_F(CountedContextTest, ClearWithNoFlagsIssuesNothingAndAlphaOnlyWrapsTheMasks)
{
    const float color[4] = {0, 0, 0, 1};
    api.Clear(0, color, false, 1.0f, 0);
    EXPECT_EQ(0, m_Recorder.TotalCount());
    // glClear obeys the colour mask, so an alpha-only clear narrows the mask first and sets it
    // again afterwards. Four calls result: mask first, clear third, mask last.
    api.Clear(GL_COLOR_BUFFER_BIT, color, true, 1.0f, 0);
    const std::vector<std::string> calls = m_Recorder.Calls();
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ("glColorMask", calls.front());
    EXPECT_EQ("glClear", calls[2]);
    EXPECT_EQ("glColorMask", calls.back());
}

TEST_F(CountedContextTest, DeletingABufferUnbindsItsUniformSlot)
{
    GLuint buffer = api.CreateBuffer(kBufferUniform, 256, nullptr, GL_DYNAMIC_DRAW);
    api.BindUniformBuffer(5, buffer);
    api.DeleteBuffer(buffer);
    // Both sides are checked, the shadow here and the driver's indexed binding below. bound starts
    // at -1, so a query that wrote nothing could not pass for 0.
    EXPECT_EQ(0u, api.GetUniformBufferBinding(5));
    GLint bound = -1;
    api.gl.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 5, &bound);
    EXPECT_EQ(0, bound);
}

TEST_F(CountedContextTest, StateObjectsSetTwiceIssueNothingTheSecondTime)
{
    DeviceStateGLES state(api);
    state.Invalidate();
    // The descriptions use the engine's own numbers, and the driver queries below show what they
    // map to: source factor 5 to GL_SRC_ALPHA, depth function 2 to GL_LESS, stencil function 3 to
    // GL_EQUAL and cull mode 1 to GL_FRONT.
    GfxBlendState blend;
    blend.renderTarget[0].srcBlend = 5;
    blend.renderTarget[0].dstBlend = 10;
    GfxDepthState depth;
    depth.depthFunc = 2;
    GfxStencilState stencil;
    stencil.enabled = 1;
    stencil.func[0] = stencil.func[1] = 3;
    GfxRasterState raster;
    raster.cullMode = 1;
    raster.depthBias = 2;
    const DeviceBlendStateGLES* blendRecord = state.CreateBlendState(blend);
    // Equal descriptions return the same pointer, so records can be compared by address.
    EXPECT_EQ(blendRecord, state.CreateBlendState(blend)) << "one record per description";
    const DeviceDepthStateGLES* depthRecord = state.CreateDepthState(depth);
    const DeviceStencilStateGLES* stencilRecord = state.CreateStencilState(stencil);
    const DeviceRasterStateGLES* rasterRecord = state.CreateRasterState(raster);
    // Nothing was reset since SetUp, so the zero covers the constructor and Invalidate as well as
    // the four create calls.
    EXPECT_EQ(0, m_Recorder.TotalCount()) << "creating touches no GL";

    state.SetBlendState(blendRecord);
    state.SetDepthState(depthRecord);
    // The reference value is passed beside the record and is not part of it, so one record serves
    // many references.
    state.SetStencilState(stencilRecord, 7);
    state.SetRasterState(rasterRecord);
    EXPECT_GT(m_Recorder.TotalCount(), 0);
    EXPECT_EQ(GL_SRC_ALPHA, api.GetInteger(GL_BLEND_SRC_RGB));
    EXPECT_EQ(GL_LESS, api.GetInteger(GL_DEPTH_FUNC));
    EXPECT_EQ(GL_EQUAL, api.GetInteger(GL_STENCIL_FUNC));
    EXPECT_TRUE(api.IsEnabled(kCapStencilTest));
    EXPECT_EQ(GL_FRONT, api.GetInteger(GL_CULL_FACE_MODE));

    m_Recorder.Reset();
    state.SetBlendState(blendRecord);
    state.SetDepthState(depthRecord);
    state.SetStencilState(stencilRecord, 7);
    state.SetRasterState(rasterRecord);
    EXPECT_EQ(0, m_Recorder.TotalCount());
    // The record is the same as before and only the reference goes from 7 to 8. A cache that
    // compared records alone would miss this.
    state.SetStencilState(stencilRecord, 8);
    EXPECT_GT(m_Recorder.TotalCount(), 0) << "a new reference is a change";
}

TEST_F(CountedContextTest, AnyBlendStateWithoutTarget0WritesSelectsTheNoColourWriteState)
{
    DeviceStateGLES state(api);
    state.Invalidate();
    GfxBlendState blend;
    // A source factor other than the default gives the description a reason to blend, so the
    // disabled blending below can only come from the empty write mask.
    blend.renderTarget[0].srcBlend = 5;
    blend.renderTarget[0].writeMask = 0;
    state.SetBlendState(state.CreateBlendState(blend));
    // GetBlendState returns the state that took effect, which here is not the one passed in.
    EXPECT_FALSE(state.GetBlendState()->blendEnabled);
    EXPECT_EQ(0, state.GetBlendState()->sourceState.renderTarget[0].writeMask);
    EXPECT_FALSE(api.IsEnabled(kCapBlend));
    // Starting from ones keeps a query that wrote nothing from passing as an empty mask.
    GLint mask[4] = {1, 1, 1, 1};
    api.gl.glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(0, mask[0] + mask[1] + mask[2] + mask[3]);
}

TEST_F(CountedContextTest, SeparateBlendingSetsEachDrawBufferFromItsOwnRecord)
{
    ASSERT_TRUE(api.GetCaps().hasSeparateMRTBlend);
    DeviceStateGLES state(api);
    state.Invalidate();
    GfxBlendState separate;
    separate.separateMRTBlend = 1;
    separate.renderTarget[0].srcBlend = 5;  // source alpha
    separate.renderTarget[0].dstBlend = 10; // one minus source alpha
    separate.renderTarget[2].dstBlend = 1;  // additive
    separate.renderTarget[2].writeMask = 8;
    // Invalidate left the cache without knowledge, so the next set has to send the state of each
    // buffer.
    m_Recorder.Reset();
    state.SetBlendState(state.CreateBlendState(separate));
    // The device's limit is capped at 8 buffers, and at least 3 are needed for the records used
    // here.
    const int buffers = std::min(8, api.GetCaps().maxRenderTargets);
    ASSERT_GE(buffers, 3);
    // Buffers whose record was left at its defaults get a mask call too, so the count equals the
    // number of buffers.
    EXPECT_EQ(buffers, m_Recorder.Count("glColorMaski"));
    EXPECT_EQ(0, m_Recorder.Count("glBlendFuncSeparate")) << "no call for all buffers at once";
    EXPECT_TRUE(api.IsEnabled(kCapBlend));
    struct Case
    {
        GLuint buffer;
        GLint src, dst;
    };
    // Buffer 1 was left untouched and shows the defaults, one and zero. Buffer 2 changed only its
    // destination, so its source factor is still one.
    const Case separateCases[] = {{0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {1, GL_ONE, GL_ZERO}, {2, GL_ONE, GL_ONE}};
    for (const Case& c : separateCases)
    {
        GLint src = -1, dst = -1;
        api.gl.glGetIntegeri_v(GL_BLEND_SRC_RGB, c.buffer, &src);
        api.gl.glGetIntegeri_v(GL_BLEND_DST_RGB, c.buffer, &dst);
        EXPECT_EQ(c.src, src) << "buffer " << c.buffer;
        EXPECT_EQ(c.dst, dst) << "buffer " << c.buffer;
    }

    // Without the flag target 0's record covers every buffer, whatever the other records hold.
    GfxBlendState shared = separate;
    // The records stay as they were and only the flag changes. Buffer 2 must now lose its additive
    // destination and take target 0's factor.
    shared.separateMRTBlend = 0;
    state.SetBlendState(state.CreateBlendState(shared));
    for (GLuint buffer = 0; buffer < 3; ++buffer)
    {
        GLint dst = -1;
        api.gl.glGetIntegeri_v(GL_BLEND_DST_RGB, buffer, &dst);
        EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, dst) << "buffer " << buffer;
    }
    GLint mask[4] = {};
    api.gl.glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(4, mask[0] + mask[1] + mask[2] + mask[3]) << "target 2's mask does not apply";
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
}

TEST_F(CountedContextTest, ADisabledDepthCompareNeverTurnsTheDepthTestOff)
{
    DeviceStateGLES state(api);
    state.Invalidate();
    GfxDepthState depth;
    // Function 0 becomes GL_ALWAYS with the test left on. GL writes no depth while the depth test
    // is disabled, so turning it off would also lose the writes that depthWrite asks for.
    depth.depthFunc = 0;
    depth.depthWrite = 1;
    state.SetDepthState(state.CreateDepthState(depth));
    EXPECT_EQ(0, m_Recorder.Count("glDisable"));
    EXPECT_EQ(GL_ALWAYS, api.GetInteger(GL_DEPTH_FUNC));
    // A proxy depth surface turns every depth state into no writes and an always-passing test.
    state.SetProxySurfaces(false, true);
    GfxDepthState writes;
    // Without the proxy surface this function would give GL_LESS, as in the state object test
    // above.
    writes.depthFunc = 2;
    state.SetDepthState(state.CreateDepthState(writes));
    EXPECT_EQ(GL_ALWAYS, api.GetInteger(GL_DEPTH_FUNC));
    EXPECT_EQ(GL_FALSE, api.GetInteger(GL_DEPTH_WRITEMASK));
}

TEST_F(CountedContextTest, AGlobalDepthBiasAddsToTheStatesBiasTruncated)
{
    DeviceStateGLES state(api);
    state.Invalidate();
    GfxRasterState raster;
    raster.depthBias = 1;
    // The global bias is set before the state, so it is part of the sum when the state is applied:
    // 1 + 0.5 = 1.5, truncated to 1.
    state.SetGlobalDepthBias(0.5f, 0.0f);
    state.SetRasterState(state.CreateRasterState(raster));
    // The current record holds the summed bias, and the driver's offset units agree with it.
    EXPECT_EQ(1, state.GetRasterState()->sourceState.depthBias);
    EXPECT_EQ(1, api.GetInteger(GL_POLYGON_OFFSET_UNITS));
    // A bias other than zero needs the polygon offset capability on, or the driver would ignore
    // the units.
    EXPECT_TRUE(api.IsEnabled(kCapPolygonOffsetFill));
}

TEST_F(CountedContextTest, TextureUnit64IsRefused)
{
    DeviceStateGLES state(api);
    state.Invalidate();
    m_Recorder.Reset();
    // The unit is checked before anything is sent: the message is logged and no call goes out.
    state.SetTexture(1, GL_TEXTURE_2D, 64, -1);
    EXPECT_TRUE(m_Capture.Contains("OpenGL Error: Invalid texture unit!")) << m_Capture.Text();
    EXPECT_EQ(0, m_Recorder.TotalCount());
}

TEST_F(CountedContextTest, AForgottenTextureNameIsBoundAgain)
{
    DeviceStateGLES state(api);
    state.Invalidate();
    GLuint texture = api.GenTexture();
    state.SetTexture(texture, GL_TEXTURE_2D, 2, -1);
    m_Recorder.Reset();
    state.SetTexture(texture, GL_TEXTURE_2D, 2, -1);
    EXPECT_EQ(0, m_Recorder.Count("glBindTexture"));
    // The name is remembered in two places, the device state and the call layer's bindings, and
    // has to leave both. GL may hand out a deleted name again, and a remembered one would then
    // suppress the bind of the new texture.
    state.ForgetTextureName(texture);
    api.UnbindTextureEverywhere(texture);
    // Unbinding may itself issue a bind, so the count starts afresh before the call under test.
    m_Recorder.Reset();
    state.SetTexture(texture, GL_TEXTURE_2D, 2, -1);
    EXPECT_EQ(1, m_Recorder.Count("glBindTexture"));
    api.DeleteTexture(texture);
}

TEST_F(CountedContextTest, TheWindingFlagsDecideTheFrontFace)
{
    // The front face is counter-clockwise when exactly one of the two flags is set, and clockwise
    // when they are equal.
    struct Row
    {
        bool winding;
        bool backface;
        GLint frontFace;
    };
    // In this order each row changes one flag.
    const Row rows[] = {{true, false, GL_CCW}, {true, true, GL_CW}, {false, true, GL_CCW}, {false, false, GL_CW}};
    DeviceStateGLES state(api);
    for (const Row& row : rows)
    {
        state.SetWindingFlip(row.winding);
        state.SetBackfaceFlip(row.backface);
        EXPECT_EQ(row.frontFace, api.GetInteger(GL_FRONT_FACE)) << row.winding << row.backface;
        // The same two values are set once more after the reset, so a glFrontFace counted here
        // could only be a redundant one.
        m_Recorder.Reset();
        state.SetWindingFlip(row.winding);
        state.SetBackfaceFlip(row.backface);
        EXPECT_EQ(0, m_Recorder.Count("glFrontFace")) << "setting a flag to its value does nothing";
    }
}

TEST_F(CountedContextTest, AnOperationFromAThreadWithoutTheContextIsReported)
{
#if defined(NDEBUG)
    GTEST_SKIP() << "optimised builds do not check the calling thread's context";
#endif
    // A context is current per thread, so a new thread has none. The join makes sure that the
    // message is logged before the capture is read.
    std::thread([this] { api.Enable(kCapScissorTest); }).join();
    EXPECT_TRUE(m_Capture.Contains("called on a thread where the device's context is not current")) << m_Capture.Text();
}
} // namespace

namespace
{
TEST_F(CountedContextTest, AClearWritesWhateverTheMasksWere)
{
    GLuint color = api.CreateRenderbuffer(1, kFormatRGBA8_UNorm, 4, 4);
    GLuint depthStencil = api.CreateRenderbuffer(1, 92, 4, 4);
    ContextObjectGLES framebuffer = api.CreateFramebuffer();
    // Target 0 is the draw binding that the clear writes to. Target 1 is bound as well because
    // glReadPixels takes its pixels from the read framebuffer.
    api.BindFramebuffer(0, framebuffer);
    api.BindFramebuffer(1, framebuffer);
    api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), api.gl.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER));

    DeviceStateGLES state(api);
    state.Invalidate();
    // Colour, depth and stencil writes are all turned off first. glClear obeys the write masks, so
    // the clear would have no effect if it did not open them itself.
    GfxBlendState noWrites;
    noWrites.renderTarget[0].writeMask = 0;
    state.SetBlendState(state.CreateBlendState(noWrites));
    GfxDepthState noDepthWrites;
    noDepthWrites.depthWrite = 0;
    state.SetDepthState(state.CreateDepthState(noDepthWrites));
    GfxStencilState noStencilWrites;
    noStencilWrites.writeMask = 0;
    state.SetStencilState(state.CreateStencilState(noStencilWrites), 0);

    const float green[4] = {0, 1, 0, 1};
    state.ClearCurrentFramebuffer(true, true, true, green, 0x5A, 1, 0.25f);
    uint8_t pixel[4] = {};
    api.gl.glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(0, pixel[0]);
    // Green was cleared to 1.0, which an 8-bit channel stores as 255. The pixel array started at
    // zero, so this value must come from the framebuffer.
    EXPECT_EQ(255, pixel[1]);
    // The clear leaves states with full write masks as the current ones, and the cache must say
    // so. If it still named the states without writes, setting those again would be skipped as
    // redundant while the driver kept writing.
    EXPECT_EQ(15, state.GetBlendState()->sourceState.renderTarget[0].writeMask);
    EXPECT_EQ(1, state.GetDepthState()->sourceState.depthWrite);
    EXPECT_EQ(255, state.GetStencilState()->sourceState.writeMask);
    EXPECT_EQ(255, api.GetInteger(GL_STENCIL_WRITEMASK));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());

    // The read binding is released by hand, and the deletion below is given the default
    // framebuffer. The renderbuffers go last, once nothing is attached to them.
    api.BindFramebuffer(1, ContextObjectGLES{0, api.GetContext()});
    api.DeleteFramebuffer(framebuffer, m_GLES.record.defaultFramebuffer);
    api.DeleteRenderbuffer(color);
    api.DeleteRenderbuffer(depthStencil);
}

TEST_F(CountedContextTest, TheBlendBarrierWaitsOnlyWithoutCoherentAdvancedBlending)
{
    DeviceStateGLES state(api);
    // The capabilities are set by hand, so the three cases run whatever the driver supports.
    m_GLES.caps.hasBlendAdvanced = true;
    m_GLES.caps.hasBlendAdvancedCoherent = true;
    state.BlendBarrier();
    EXPECT_EQ(0, m_Recorder.Count("glBlendBarrier"));
    m_GLES.caps.hasBlendAdvancedCoherent = false;
    state.BlendBarrier();
    // A driver without the entry point gets no call even where the barrier would be needed, so the
    // expected count depends on the function pointer.
    EXPECT_EQ(api.gl.glBlendBarrier != nullptr ? 1 : 0, m_Recorder.Count("glBlendBarrier"));
    m_GLES.caps.hasBlendAdvanced = false;
    state.BlendBarrier();
    // The count has run on since SetUp. It may hold the one call from the case before, and this
    // case must not add a second.
    EXPECT_LE(m_Recorder.Count("glBlendBarrier"), 1);
}
} // namespace

namespace
{
TEST_F(CountedContextTest, VertexInputsFollowTheLayoutAndStopAtTheLimit)
{
    GLuint buffer = api.CreateBuffer(kBufferArray, 256, nullptr, GL_STATIC_DRAW);
    // Stream 0 interleaves position at byte 0, normal at 12 and colour at 24. Colour takes 4
    // bytes, which makes the stride 28. The texture coordinate names stream 1, while the streams
    // array has a single entry.
    VertexChannelsInfo layout = {};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 24, 2, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{1, 0, 0, 2};
    const VertexStreamGLES streams[1] = {{buffer, 28}};
    const VertexStreamGLES fallback = {buffer, 8};
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                          (1u << kShaderChannelTexCoord0);
    // Inputs take locations in channel order: position 0, normal 1, colour 2, texture coordinate
    // 3. A limit of 3 leaves room for locations 0 to 2, so the texture coordinate is dropped with
    // a warning.
    m_GLES.caps.glesCaps.maxVertexAttributes = 3;
    BindVertexAttributesGLES(api, mask, layout, streams, nullptr, 1, 2, &fallback);
    EXPECT_TRUE(m_Capture.Contains("OpenGL warning: Trying to bind too many vertex attributes (got 3 max is 3).\n"))
        << m_Capture.Text();
    GLint value = 0;
    api.gl.glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
    EXPECT_EQ(4, value) << "colour at location 2";
    // Colour is stored as bytes, so it has to be normalised to reach the shader as 0 to 1.
    api.gl.glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
    EXPECT_EQ(GL_TRUE, value);
    api.gl.glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &value);
    EXPECT_EQ(28, value);

    // The same layout again sets only the location the limit left out before.
    m_Recorder.Reset();
    m_Capture.Clear();
    // With the limit raised, location 3 fits. The other three are unchanged and must not be sent
    // again.
    m_GLES.caps.glesCaps.maxVertexAttributes = 15;
    BindVertexAttributesGLES(api, mask, layout, streams, nullptr, 1, 2, &fallback);
    EXPECT_EQ(0, m_Recorder.Count("glBindBuffer")) << "the buffer stays bound";
    EXPECT_EQ(1, m_Recorder.Count("glVertexAttribPointer")) << "only the newly allowed location 3";
    api.DeleteBuffer(buffer);
}
} // namespace

namespace
{
// Stands outside the fixture because it needs a desktop core context. The capture and the recorder
// are again declared before the context.
TEST(CountedDesktopContext, OneDrawBufferAtADesktopLevelUsesTheSingleCall)
{
    LogCapture capture;
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    RealContextGLES gles(kEAGLRenderingAPIOpenGLCore, kGL45);
    ASSERT_TRUE(gles.ok) << capture.Text();
    ApiGLES& api = gles.api;
    GLuint color[2] = {api.CreateRenderbuffer(1, kFormatRGBA8_UNorm, 4, 4), api.CreateRenderbuffer(1, kFormatRGBA8_UNorm, 4, 4)};
    ContextObjectGLES framebuffer = api.CreateFramebuffer();
    api.BindFramebuffer(0, framebuffer);
    api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color[0]);
    api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, color[1]);
    recorder.Reset();
    // A lone second attachment tells the two calls apart: OpenGL ES accepts only attachment 0 or
    // none in the first slot of glDrawBuffers, and has no glDrawBuffer.
    const GLenum one = GL_COLOR_ATTACHMENT1;
    api.DrawBuffers(1, &one);
    EXPECT_EQ(1, recorder.Count("glDrawBuffer"));
    EXPECT_EQ(0, recorder.Count("glDrawBuffers"));
    const GLenum two[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    api.DrawBuffers(2, two);
    // The recorder was not reset after the single-buffer case, so this one call belongs to the
    // pair.
    EXPECT_EQ(1, recorder.Count("glDrawBuffers"));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
    // Desktop contexts keep cube maps seamless.
    EXPECT_TRUE(api.IsEnabled(kCapTextureCubeMapSeamless));
    api.DeleteFramebuffer(framebuffer, gles.record.defaultFramebuffer);
    api.DeleteRenderbuffer(color[0]);
    api.DeleteRenderbuffer(color[1]);
}
} // namespace

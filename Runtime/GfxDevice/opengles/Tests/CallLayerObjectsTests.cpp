// Objects through the call layer on a real context: blits between framebuffers, the target of a
// bare texture name, sampling parameters and labels.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Runs ApiGLES against a real ES 3.2 context and compares what it reports with what GL itself
// answers. SetUp stops a test whose context did not start and prints the log gathered so far. The
// tests then create objects through the api, reset the recorder where calls are to be counted, and
// delete what they made.
class ObjectsContextTest : public testing::Test
{
protected:
    ObjectsContextTest() : m_Recorder(GLCallRecorder::kRealDriver), m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES32) {}
    void SetUp() override { ASSERT_TRUE(m_GLES.ok) << m_Capture.Text(); }

    // Hands back two objects that the caller must delete: the framebuffer as the result and its
    // color storage through the reference. The new framebuffer stays bound for drawing, so a clear
    // straight after the call lands in it.
    ContextObjectGLES ColorFramebuffer(GLuint& renderbuffer, int samples, int size)
    {
        renderbuffer = api.CreateRenderbuffer(samples, kFormatRGBA8_UNorm, size, size);
        ContextObjectGLES framebuffer = api.CreateFramebuffer();
        api.BindFramebuffer(0, framebuffer);
        api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), api.gl.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER));
        return framebuffer;
    }

    // Members are built in this order: the capture comes first so that it holds the log of the
    // context's start, and the api reference comes after the object it refers to.
    LogCapture m_Capture;
    GLCallRecorder m_Recorder;
    RealContextGLES m_GLES;
    ApiGLES& api = m_GLES.api;
};

TEST_F(ObjectsContextTest, ABlitCopiesPixelsAndPutsTheBindingsBack)
{
    // OpenGL ES refuses a multisampled blit whose rectangles differ, so 4 samples at 8x8 cannot go
    // straight to 4x4. The single-sample middle has the source's size and gives the blit a place
    // to resolve first.
    for (int samples : {1, 4})
    {
        GLuint sourceColor = 0;
        GLuint destinationColor = 0;
        GLuint middleColor = 0;
        ContextObjectGLES source = ColorFramebuffer(sourceColor, samples, 8);
        const float red[4] = {1, 0, 0, 1};
        // Has to come before the next ColorFramebuffer call, which binds another framebuffer for
        // drawing.
        api.Clear(GL_COLOR_BUFFER_BIT, red, false, 1.0f, 0);
        ContextObjectGLES destination = ColorFramebuffer(destinationColor, 1, 4);
        ContextObjectGLES middle = ColorFramebuffer(middleColor, 1, 8);
        api.BindFramebuffer(0, m_GLES.record.defaultFramebuffer);

        const GLint from[4] = {0, 0, 8, 8};
        const GLint to[4] = {0, 0, 4, 4};
        api.BlitFramebuffer(source, 3, destination, middle, from, to, 0);
        EXPECT_EQ(m_GLES.record.defaultFramebuffer, api.GetFramebufferBinding(0));
        EXPECT_EQ(0, api.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING));
        EXPECT_EQ(0, api.GetInteger(GL_READ_FRAMEBUFFER_BINDING));

        api.BindFramebuffer(1, destination);
        uint8_t pixel[4] = {};
        // The source is red all over, so a scaled pixel is still 255, 0, 0. The array starts at
        // zero, so a read that writes nothing fails the check on red.
        api.gl.glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(255, pixel[0]) << samples << " samples";
        EXPECT_EQ(0, pixel[2]) << samples << " samples";
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError()) << samples << " samples";
        // The destination is still bound for reading after the readback, so that binding returns
        // to framebuffer 0 before the objects are deleted.
        api.BindFramebuffer(1, ContextObjectGLES{0, api.GetContext()});
        for (ContextObjectGLES* framebuffer : {&source, &destination, &middle})
            api.DeleteFramebuffer(*framebuffer, m_GLES.record.defaultFramebuffer);
        for (GLuint* renderbuffer : {&sourceColor, &destinationColor, &middleColor})
            api.DeleteRenderbuffer(*renderbuffer);
    }
}

TEST_F(ObjectsContextTest, AnOnlyCandidateTargetIsAnsweredWithoutAGLCall)
{
    // The name has not been bound to a target yet, so the cube answer can come only from the
    // dimension's single candidate. The recorder is reset afterwards to leave GenTexture's own
    // calls out of the count.
    GLuint texture = api.GenTexture();
    m_Recorder.Reset();
    EXPECT_EQ(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP), api.GetTextureTarget(kTexDimCube, texture));
    EXPECT_EQ(0, m_Recorder.TotalCount());
    LogCapture capture;
    EXPECT_EQ(0u, api.GetTextureTarget(8, texture));
    EXPECT_TRUE(capture.Contains("has no target"));
    api.DeleteTexture(texture);
}

TEST_F(ObjectsContextTest, SeveralCandidateTargetsAreToldApartByAProbe)
{
    // With a second candidate the dimension alone no longer decides. A GL texture keeps the target
    // it was first bound to, which is what lets the two textures be told apart.
    api.AddTextureTargetCandidate(kTexDim2D, GL_TEXTURE_2D_MULTISAMPLE);
    GLuint plain = api.GenTexture();
    api.CreateTexture(plain, GL_TEXTURE_2D, kFormatRGBA8_UNorm, 1, 1, 4, 4, 1);
    GLuint multisampled = api.GenTexture();
    api.CreateTexture(multisampled, GL_TEXTURE_2D_MULTISAMPLE, kFormatRGBA8_UNorm, 1, 4, 4, 4, 1);
    const GLuint boundBefore = api.GetBoundTexture(0);
    // Asking for both textures catches an answer that simply takes the first or the last
    // candidate.
    EXPECT_EQ(static_cast<GLenum>(GL_TEXTURE_2D_MULTISAMPLE), api.GetTextureTarget(kTexDim2D, multisampled));
    EXPECT_EQ(static_cast<GLenum>(GL_TEXTURE_2D), api.GetTextureTarget(kTexDim2D, plain));
    EXPECT_EQ(boundBefore, api.GetBoundTexture(0)) << "the unit's binding is put back";
    api.DeleteTexture(plain);
    api.DeleteTexture(multisampled);
}

TEST_F(ObjectsContextTest, SamplingFollowsTheSettingsAndTheFormat)
{
    GLuint texture = api.GenTexture();
    api.CreateTexture(texture, GL_TEXTURE_2D, kFormatRGBA8_UNorm, 3, 1, 8, 8, 1);
    // Sampling is set and read back by target, not by texture name, so the texture must be bound
    // first.
    api.BindTexture(0, texture, GL_TEXTURE_2D);
    GfxTextureSamplerSettings settings;
    settings.filterMode = 2;
    settings.wrapU = 1;
    settings.wrapV = 2;
    settings.hasMips = 1;
    api.SetTextureSampling(GL_TEXTURE_2D, settings, kFormatRGBA8_UNorm);
    GLint value = 0;
    api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, value);
    api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(GL_CLAMP_TO_EDGE, value);
    api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(GL_MIRRORED_REPEAT, value);
    // A format that cannot be filtered is sampled by points.
    api.SetTextureSampling(GL_TEXTURE_2D, settings, 37);
    // The settings still ask for filter mode 2, so GL_NEAREST here comes from the format argument
    // alone.
    api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(GL_NEAREST, value);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
    api.DeleteTexture(texture);
}

TEST_F(ObjectsContextTest, ShadersThatFailLogAndAreDeleted)
{
    GLuint shader = api.CreateShader(4, "#version 300 es\nthis is not a shader\n");
    // CheckShader takes the name by reference and overwrites it with -1 on failure, so there is
    // nothing left for the test to delete.
    EXPECT_FALSE(api.CheckShader(shader));
    EXPECT_EQ(static_cast<GLuint>(-1), shader);
    EXPECT_TRUE(m_Capture.Contains("ERROR")) << m_Capture.Text();

    GLuint vertex = api.CreateShader(0, "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n");
    GLuint fragment = api.CreateShader(
        4, "#version 300 es\nprecision mediump float;\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n");
    ASSERT_TRUE(api.CheckShader(vertex));
    ASSERT_TRUE(api.CheckShader(fragment));
    // Stage numbers match the argument positions: 0 is the vertex shader, 4 the fragment shader,
    // and the zeros between are stages without a shader.
    GLuint program = api.CreateProgram(vertex, 0, 0, 0, fragment);
    api.LinkProgram(program);
    ASSERT_TRUE(api.CheckProgram(program));
    api.BindProgram(program, false);
    m_Recorder.Reset();
    // Binding the program that is already current must not reach the driver.
    api.BindProgram(program, false);
    EXPECT_EQ(0, m_Recorder.Count("glUseProgram"));
    // GL keeps a deleted program alive while it is current, so deletion also has to clear the
    // current program, both in the api's answer and in the driver.
    api.DeleteProgram(program);
    EXPECT_EQ(0u, api.GetCurrentProgram());
    EXPECT_EQ(0, api.GetInteger(GL_CURRENT_PROGRAM));
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
}

TEST_F(ObjectsContextTest, LabelsRoundTripWhereTheDriverHasThem)
{
    GLuint buffer = api.CreateBuffer(kBufferArray, 16, nullptr, GL_STATIC_DRAW);
    api.SetObjectLabel(0, buffer, "vertices");
    char text[32] = {};
    GLsizei length = 0;
    // The label is set above whether or not the driver supports labels; without support, the query
    // has to return false.
    if (m_GLES.caps.glesCaps.hasDebugLabels)
    {
        ASSERT_TRUE(api.GetObjectLabel(0, buffer, sizeof(text), &length, text));
        EXPECT_STREQ("vertices", text);
    }
    else
    {
        EXPECT_FALSE(api.GetObjectLabel(0, buffer, sizeof(text), &length, text));
    }
    api.DeleteBuffer(buffer);
}
} // namespace

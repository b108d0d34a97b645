// Mesa answers an OpenGL ES 2 request with an ES 3.2 context, so every ES 3 function exists:
// at level 1 the back end must still call nothing beyond OpenGL ES 2.0 and the extensions the
// driver reports.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Every function of OpenGL ES 2.0.
const char* const kES20Functions = " "
    "glActiveTexture glAttachShader glBindAttribLocation glBindBuffer glBindFramebuffer glBindRenderbuffer "
    "glBindTexture glBlendColor glBlendEquation glBlendEquationSeparate glBlendFunc glBlendFuncSeparate "
    "glBufferData glBufferSubData glCheckFramebufferStatus glClear glClearColor glClearDepthf glClearStencil "
    "glColorMask glCompileShader glCompressedTexImage2D glCompressedTexSubImage2D glCopyTexImage2D "
    "glCopyTexSubImage2D glCreateProgram glCreateShader glCullFace glDeleteBuffers glDeleteFramebuffers "
    "glDeleteProgram glDeleteRenderbuffers glDeleteShader glDeleteTextures glDepthFunc glDepthMask glDepthRangef "
    "glDetachShader glDisable glDisableVertexAttribArray glDrawArrays glDrawElements glEnable "
    "glEnableVertexAttribArray glFinish glFlush glFramebufferRenderbuffer glFramebufferTexture2D glFrontFace "
    "glGenBuffers glGenFramebuffers glGenRenderbuffers glGenTextures glGenerateMipmap glGetActiveAttrib "
    "glGetActiveUniform glGetAttachedShaders glGetAttribLocation glGetBooleanv glGetBufferParameteriv glGetError "
    "glGetFloatv glGetFramebufferAttachmentParameteriv glGetIntegerv glGetProgramInfoLog glGetProgramiv "
    "glGetRenderbufferParameteriv glGetShaderInfoLog glGetShaderPrecisionFormat glGetShaderSource glGetShaderiv "
    "glGetString glGetTexParameterfv glGetTexParameteriv glGetUniformLocation glGetUniformfv glGetUniformiv "
    "glGetVertexAttribPointerv glGetVertexAttribfv glGetVertexAttribiv glHint glIsBuffer glIsEnabled "
    "glIsFramebuffer glIsProgram glIsRenderbuffer glIsShader glIsTexture glLineWidth glLinkProgram glPixelStorei "
    "glPolygonOffset glReadPixels glReleaseShaderCompiler glRenderbufferStorage glSampleCoverage glScissor "
    "glShaderBinary glShaderSource glStencilFunc glStencilFuncSeparate glStencilMask glStencilMaskSeparate "
    "glStencilOp glStencilOpSeparate glTexImage2D glTexParameterf glTexParameterfv glTexParameteri "
    "glTexParameteriv glTexSubImage2D glUniform1f glUniform1fv glUniform1i glUniform1iv glUniform2f glUniform2fv "
    "glUniform2i glUniform2iv glUniform3f glUniform3fv glUniform3i glUniform3iv glUniform4f glUniform4fv "
    "glUniform4i glUniform4iv glUniformMatrix2fv glUniformMatrix3fv glUniformMatrix4fv glUseProgram "
    "glValidateProgram glVertexAttrib1f glVertexAttrib1fv glVertexAttrib2f glVertexAttrib2fv glVertexAttrib3f "
    "glVertexAttrib3fv glVertexAttrib4f glVertexAttrib4fv glVertexAttribPointer glViewport "
    ;

// The spaces around the name make this a whole-word search: glClearDepth does not match inside
// glClearDepthf. It relies on the list starting and ending with a space and on single spaces
// between the names, also where two of its string pieces join.
bool IsES20Function(const std::string& name)
{
    return std::string(kES20Functions).find(" " + name + " ") != std::string::npos;
}

// A suffixed function is allowed when the driver reports an extension of that vendor.
bool IsFromReportedExtension(const std::string& name)
{
    static const char* const kSuffixes[] = {"OES", "EXT", "KHR", "NV", "IMG", "APPLE", "ARB"};
    for (const char* suffix : kSuffixes)
    {
        const std::string tail(suffix);
        // The length test comes first, so the subtraction in the comparison cannot wrap below
        // zero. A name that consists of the suffix alone is skipped as well.
        if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        // For example glDrawBuffersEXT ends in EXT, so a reported extension whose name starts with
        // "GL_EXT_" is looked for.
        const std::string prefix = "GL_" + tail + "_";
        for (int i = 0; i < kGLExtensionCountGLES; ++i)
        {
            // One reported extension of the vendor is enough; whether it is the one that defines
            // the function is not checked. The answer depends on the driver, so a context has to
            // exist before this is asked.
            if (HasExtensionGLES(static_cast<GLExtensionGLES>(i)) &&
                std::string(GetExtensionNameGLES(i)).compare(0, prefix.size(), prefix) == 0)
                return true;
        }
    }
    // Names without a vendor suffix end up here, so a core function of ES 3 such as
    // glGenVertexArrays is not excused by any extension.
    return false;
}

TEST(Level1Calls, NothingBeyondES20AndTheReportedExtensionsIsCalled)
{
    LogCapture capture;
    // Declared before the context, so it already exists while the context is set up and is
    // destroyed after it.
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES2, kGLES20);
    ASSERT_TRUE(gles.ok) << capture.Text();
    // At a higher level calls beyond ES 2.0 would be legitimate, so the check at the end has a
    // meaning only at this one.
    ASSERT_EQ(kGLES20, gles.level);
    ApiGLES& api = gles.api;

    // A frame's worth of work through the call layer and the state cache.
    DeviceStateGLES state(api);
    state.Invalidate();
    GLuint texture = api.GenTexture();
    api.CreateTexture(texture, GL_TEXTURE_2D, kFormatRGBA8_UNorm, 3, 1, 16, 16, 1);
    state.SetTexture(texture, GL_TEXTURE_2D, 0, 5);
    GfxBlendState blend;
    blend.renderTarget[0].srcBlend = 5;
    blend.renderTarget[0].dstBlend = 10;
    state.SetBlendState(state.CreateBlendState(blend));
    GfxDepthState depth;
    state.SetDepthState(state.CreateDepthState(depth));
    GfxStencilState stencil;
    stencil.enabled = 1;
    state.SetStencilState(state.CreateStencilState(stencil), 1);
    GfxRasterState raster;
    raster.depthClip = 0;
    raster.cullMode = 0;
    state.SetRasterState(state.CreateRasterState(raster));
    state.SetWindingFlip(true);
    GLuint vertices = api.CreateBuffer(kBufferArray, 64, nullptr, GL_STATIC_DRAW);
    GLuint indices = api.CreateBuffer(kBufferElementArray, 12, nullptr, GL_STATIC_DRAW);
    // The literal supplies exactly the 16 bytes that are copied, well inside the 64 of the buffer.
    api.BufferSubData(vertices, kBufferArray, 0, 16, "0123456789abcdef");
    api.SetVertexAttrib(0, vertices, 0, 3, 12, 0);
    // Buffer 0 here, unlike the attribute above, so the path for an attribute without a vertex
    // buffer runs too.
    api.SetVertexAttrib(1, 0, 2, 4, 0, 4);
    api.BindElementArrayBuffer(indices);
    api.DrawElements(0, 0, 3, 2, 4, kIndexFormat16);
    api.DrawArrays(1, 0, 4, 2);
    const float color[4] = {0, 0, 0, 0};
    api.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, color, true, 1.0f, 0);
    GLuint renderbuffer = api.CreateRenderbuffer(4, kFormatRGBA8_UNorm, 8, 8);
    ContextObjectGLES framebuffer = api.CreateFramebuffer();
    api.BindFramebuffer(0, framebuffer);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    // glDrawBuffers is a core function only from ES 3.0 on. At this level the request passes if it
    // makes no such call or uses a suffixed variant from a reported extension.
    api.DrawBuffers(1, &attachment);
    // The framebuffer is still bound when it is deleted. OpenGL itself would then fall back to
    // framebuffer 0, which need not be the default one of this context, so the recorded default is
    // passed along.
    api.DeleteFramebuffer(framebuffer, gles.record.defaultFramebuffer);
    api.DeleteRenderbuffer(renderbuffer);
    api.DeleteBuffer(vertices);
    api.DeleteBuffer(indices);
    // The texture was set through the state cache above. OpenGL may hand out a deleted name again,
    // so the cache has to drop it before the deletion, or a new texture of the same name could be
    // mistaken for this one.
    state.ForgetTextureName(texture);
    api.DeleteTexture(texture);
    api.Submit(0);

    // An empty recording would pass the check below without proving anything, so a minimum number
    // of calls is required first.
    ASSERT_GT(recorder.TotalCount(), 20);
    // A set, so a function called many times appears once in the message, in alphabetical order.
    std::set<std::string> outside;
    for (const std::string& call : recorder.Calls())
    {
        // Functions are judged by name alone; the arguments of the calls play no part.
        if (!IsES20Function(call) && !IsFromReportedExtension(call))
            outside.insert(call);
    }
    std::string list;
    for (const std::string& name : outside)
        list += " " + name;
    // Names all the offending functions in one failure instead of stopping at the first.
    EXPECT_TRUE(outside.empty()) << "called beyond OpenGL ES 2.0:" << list;
}
} // namespace

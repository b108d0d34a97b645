#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESContextCheck.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

ContextObjectGLES ApiGLES::CreateFramebuffer()
{
    GLES_CHECK_CONTEXT("CreateFramebuffer");
    GLuint name = 0;
    gl.glGenFramebuffers(1, &name);
    return ContextObjectGLES{name, m_Context};
}

void ApiGLES::BindFramebuffer(int slot, ContextObjectGLES framebuffer)
{
    GLES_CHECK_CONTEXT("BindFramebuffer");
    FAIL_IF(slot != 0 && slot != 1, "OpenGL ES: framebuffer slot %d out of range", slot);
    ContextObjectGLES& bound = m_Framebuffers[slot];
    if (bound == framebuffer || (framebuffer.name == 0 && bound.name == 0))
        return;
    const GLenum target = m_Formats->GetFramebufferTarget(slot);
    // Another context's framebuffer would be some other object here: bind a name the driver
    // refuses instead.
    const GLuint name = framebuffer.name != 0 && framebuffer.context != m_Context ? static_cast<GLuint>(-1) : framebuffer.name;
    gl.glBindFramebuffer(target, name);
    if (target == GL_FRAMEBUFFER)
        m_Framebuffers[0] = m_Framebuffers[1] = framebuffer;
    else
        bound = framebuffer;
}

ContextObjectGLES ApiGLES::GetFramebufferBinding(int slot) const
{
    return slot == 1 ? m_Framebuffers[1] : m_Framebuffers[0];
}

void ApiGLES::DeleteFramebuffer(ContextObjectGLES& framebuffer, ContextObjectGLES fallback)
{
    GLES_CHECK_CONTEXT("DeleteFramebuffer");
    if (framebuffer.name == 0 || framebuffer.name == static_cast<GLuint>(-1))
        return;
    const ContextObjectGLES replacement = fallback == framebuffer ? ContextObjectGLES{0, m_Context} : fallback;
    for (int slot = 0; slot < 2; ++slot)
    {
        if (m_Framebuffers[slot] == framebuffer)
            BindFramebuffer(slot, replacement);
    }
    const GLuint name = framebuffer.context == m_Context ? framebuffer.name : static_cast<GLuint>(-1);
    gl.glDeleteFramebuffers(1, &name);
    framebuffer = ContextObjectGLES{static_cast<GLuint>(-1), nullptr};
}

void ApiGLES::DrawBuffers(GLsizei count, const GLenum* attachments)
{
    GLES_CHECK_CONTEXT("DrawBuffers");
    FAIL_IF(attachments == nullptr || count < 1, "OpenGL ES: DrawBuffers without attachments");
    if (gl.glDrawBuffers == nullptr)
    {
        // Without multiple draw buffers the first colour attachment is the only one drawn.
        FAIL_IF(count > 1 || attachments[0] != GL_COLOR_ATTACHMENT0,
                "OpenGL ES: the driver has no multiple draw buffers (%d attachments asked)", count);
        return;
    }
    if (count > 1 || IsESLevelGLES(m_Caps->gles.contextLevel) || gl.glDrawBuffer == nullptr)
        gl.glDrawBuffers(count, attachments);
    else
        gl.glDrawBuffer(attachments[0]);
}

GLuint ApiGLES::CreateRenderbuffer(int samples, int format, GLsizei width, GLsizei height)
{
    GLES_CHECK_CONTEXT("CreateRenderbuffer");
    GLuint name = 0;
    gl.glGenRenderbuffers(1, &name);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    const GLenum internal = m_Formats->GetFormatDesc(format).internalFormat;
    if (samples > 1 && m_Caps->hasMultiSample && gl.glRenderbufferStorageMultisample != nullptr)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void ApiGLES::DeleteRenderbuffer(GLuint& renderbuffer)
{
    GLES_CHECK_CONTEXT("DeleteRenderbuffer");
    if (renderbuffer == 0 || renderbuffer == static_cast<GLuint>(-1))
        return;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = static_cast<GLuint>(-1);
}

ContextObjectGLES ApiGLES::CreateVertexArray()
{
    GLES_CHECK_CONTEXT("CreateVertexArray");
    GLuint name = 0;
    if (gl.glGenVertexArrays != nullptr)
        gl.glGenVertexArrays(1, &name);
    return ContextObjectGLES{name, m_Context};
}

void ApiGLES::BindVertexArray(ContextObjectGLES vertexArray)
{
    GLES_CHECK_CONTEXT("BindVertexArray");
    if (UseCache() && m_VertexArray == vertexArray)
        return;
    const GLuint name = vertexArray.name != 0 && vertexArray.context != m_Context ? static_cast<GLuint>(-1) : vertexArray.name;
    gl.glBindVertexArray(name);
    m_VertexArray = vertexArray;
    // A vertex array carries its own element buffer and attributes.
    m_Buffers[kBufferElementArray] = static_cast<GLuint>(-1);
    m_VertexArrayChanged = true;
}

bool ApiGLES::IsVertexArray(ContextObjectGLES vertexArray)
{
    GLES_CHECK_CONTEXT("IsVertexArray");
    if (vertexArray.name == 0 || vertexArray.context != m_Context || gl.glIsVertexArray == nullptr)
        return false;
    return gl.glIsVertexArray(vertexArray.name) == GL_TRUE;
}

bool ApiGLES::TakeVertexArrayChanged()
{
    const bool changed = m_VertexArrayChanged;
    m_VertexArrayChanged = false;
    return changed;
}

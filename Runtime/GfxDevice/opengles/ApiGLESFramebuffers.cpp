/*
 * Creates, binds, deletes and blits framebuffers, along with renderbuffers and vertex arrays.
 * Framebuffers and vertex arrays belong to one context, so their handles pair the GL name with the
 * context that made it, and binding compares that with m_Context. m_Framebuffers[0] records the
 * draw binding and m_Framebuffers[1] the read one; the deleting and blitting code goes through
 * BindFramebuffer to keep them in step with the driver. Several methods check for an optional
 * driver feature first, and without it return early, report failure or take a plainer call.
 */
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
    // Name 0 is the default framebuffer whichever context the handle carries, so two zero names
    // count as equal.
    if (bound == framebuffer || (framebuffer.name == 0 && bound.name == 0))
        return;
    const GLenum target = m_Formats->GetFramebufferTarget(slot);
    // Another context's framebuffer would be some other object here: bind a name the driver
    // refuses instead.
    const GLuint name = framebuffer.name != 0 && framebuffer.context != m_Context ? static_cast<GLuint>(-1) : framebuffer.name;
    gl.glBindFramebuffer(target, name);
    // GL_FRAMEBUFFER sets the draw and read bindings at once, so both records must follow.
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
    // The fallback may be the very framebuffer being deleted; then 0 takes its place, so that
    // neither slot keeps a dead handle.
    const ContextObjectGLES replacement = fallback == framebuffer ? ContextObjectGLES{0, m_Context} : fallback;
    for (int slot = 0; slot < 2; ++slot)
    {
        if (m_Framebuffers[slot] == framebuffer)
            BindFramebuffer(slot, replacement);
    }
    // In another context the same name could be a different, live framebuffer. GL ignores unknown
    // names on deletion, so -1 deletes nothing; the caller's handle is reset either way.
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
    // glDrawBuffer belongs to desktop GL, so it serves a single attachment there; ES contexts take
    // the array call even for one.
    if (count > 1 || IsESLevelGLES(m_Caps->glesCaps.contextLevel) || gl.glDrawBuffer == nullptr)
        gl.glDrawBuffers(count, attachments);
    else
        gl.glDrawBuffer(attachments[0]);
}

bool ApiGLES::InvalidateFramebuffer(GLsizei count, const GLenum* attachments)
{
    GLES_CHECK_CONTEXT("InvalidateFramebuffer");
    if (count < 1 || attachments == nullptr || gl.glInvalidateFramebuffer == nullptr)
        return false;
    gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    return true;
}

// On false nothing was attached, and the caller has to set up the attachment some other way. Below
// 2 samples there is nothing to resolve, so that counts as a refusal too.
bool ApiGLES::FramebufferTexture2DMultisample(GLenum target, GLenum attachment, GLuint texture, GLint level,
                                              GLsizei samples)
{
    GLES_CHECK_CONTEXT("FramebufferTexture2DMultisample");
    if (samples < 2 || !m_Caps->hasMultisampleAutoResolve || gl.glFramebufferTexture2DMultisample == nullptr)
        return false;
    gl.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, texture, level, samples);
    return true;
}

GLuint ApiGLES::CreateRenderbuffer(int samples, int format, GLsizei width, GLsizei height)
{
    GLES_CHECK_CONTEXT("CreateRenderbuffer");
    GLuint name = 0;
    gl.glGenRenderbuffers(1, &name);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    const GLenum internal = m_Formats->GetFormatDesc(format).internalFormat;
    // Falls back to single-sampled storage without telling the caller: 4 samples asked on a device
    // without hasMultiSample give a plain renderbuffer.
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
    // The -1 just stored matches no real buffer name, so the next BindElementArrayBuffer reaches
    // the driver, even for 0.
    m_VertexArrayChanged = true;
    ++m_AttributeChanges;
}

bool ApiGLES::IsVertexArray(ContextObjectGLES vertexArray)
{
    GLES_CHECK_CONTEXT("IsVertexArray");
    if (vertexArray.name == 0 || vertexArray.context != m_Context || gl.glIsVertexArray == nullptr)
        return false;
    return gl.glIsVertexArray(vertexArray.name) == GL_TRUE;
}

// Reading clears the flag, so a second reader would miss the change; both BindVertexArray and
// BindElementArrayBuffer raise it.
bool ApiGLES::TakeVertexArrayChanged()
{
    const bool changed = m_VertexArrayChanged;
    m_VertexArrayChanged = false;
    return changed;
}

// Rectangles are {x0, y0, x1, y1} edges, not sizes. The caller's bindings are saved and restored.
// The intermediate framebuffer is used only when a multisampled source must be scaled without
// hasScaledResolve; it must then be single-sampled and large enough for the source rectangle.
void ApiGLES::BlitFramebuffer(ContextObjectGLES source, int readBuffer, ContextObjectGLES destination,
                              ContextObjectGLES intermediate, const GLint sourceRect[4], const GLint destinationRect[4],
                              int maskKind)
{
    GLES_CHECK_CONTEXT("BlitFramebuffer");
    FAIL_IF(gl.glBlitFramebuffer == nullptr, "OpenGL ES: the driver has no framebuffer blits");
    FAIL_IF(sourceRect == nullptr || destinationRect == nullptr, "OpenGL ES: a blit without rectangles");
    const GLbitfield mask = GetBlitMaskGLES(maskKind);
    FAIL_IF(mask == 0, "OpenGL ES: blit mask kind %d out of range", maskKind);
    const ContextObjectGLES savedDraw = m_Framebuffers[0];
    const ContextObjectGLES savedRead = m_Framebuffers[1];

    // GL_SAMPLES describes the draw framebuffer, so the source is bound there first, just for the
    // query.
    BindFramebuffer(0, source);
    const GLint samples = GetInteger(GL_SAMPLES);
    BindFramebuffer(1, source);
    // The source's own read buffer, put back afterwards.
    const GLint savedReadBuffer = GetInteger(GL_READ_BUFFER);
    bool readBufferChanged = false;
    // Value 1 leaves the source's current read buffer alone. The default framebuffer has no colour
    // attachments, hence GL_BACK for it.
    if (readBuffer != 1 && gl.glReadBuffer != nullptr)
    {
        gl.glReadBuffer(source.name == 0 ? GL_BACK : GetReadBufferGLES(readBuffer));
        readBufferChanged = true;
    }
    // Differences are signed: {0, 0, 64, 64} to {0, 64, 64, 0} compares 64 with -64, so a flip
    // counts as a change of size and gets the filter for scaling.
    const bool sameSize = sourceRect[2] - sourceRect[0] == destinationRect[2] - destinationRect[0] &&
                          sourceRect[3] - sourceRect[1] == destinationRect[3] - destinationRect[1];
    const bool multisampled = samples > 1;
    GLenum filter = sameSize ? GL_NEAREST : GL_LINEAR;
    if (multisampled && !sameSize)
        filter = GL_SCALED_RESOLVE_FASTEST_EXT;
    if (multisampled && !sameSize && !m_Caps->glesCaps.hasScaledResolve)
    {
        // Resolve at the source's size first, then scale.
        const GLint resolved[4] = {0, 0, sourceRect[2] - sourceRect[0], sourceRect[3] - sourceRect[1]};
        // GL cannot scale while resolving without the extension, so two blits are needed. A source
        // of {100, 50, 740, 410} resolves into {0, 0, 640, 360}, and that rectangle is then the
        // input of the scaled blit.
        BindFramebuffer(0, intermediate);
        gl.glBlitFramebuffer(sourceRect[0], sourceRect[1], sourceRect[2], sourceRect[3], resolved[0], resolved[1],
                             resolved[2], resolved[3], mask, GL_NEAREST);
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(resolved[0], resolved[1], resolved[2], resolved[3], destinationRect[0], destinationRect[1],
                             destinationRect[2], destinationRect[3], mask, GL_LINEAR);
    }
    else
    {
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(sourceRect[0], sourceRect[1], sourceRect[2], sourceRect[3], destinationRect[0],
                             destinationRect[1], destinationRect[2], destinationRect[3], mask, filter);
    }
    if (readBufferChanged)
    {
        // glReadBuffer changes the framebuffer bound for reading, and after a two-step blit that
        // is the intermediate one, so the source has to come back first.
        BindFramebuffer(1, source);
        gl.glReadBuffer(static_cast<GLenum>(savedReadBuffer));
    }
    BindFramebuffer(1, savedRead);
    BindFramebuffer(0, savedDraw);
}

void ApiGLES::BlitFramebufferSimple(ContextObjectGLES source, int readBuffer, ContextObjectGLES destination,
                                    GLint width, GLint height, int maskKind)
{
    if (!m_Caps->glesCaps.hasBlitFramebuffer)
        return;
    const GLint rect[4] = {0, 0, width, height};
    // Equal rectangles never need scaling, so the intermediate step can't be reached and
    // destination merely fills that argument.
    BlitFramebuffer(source, readBuffer, destination, destination, rect, rect, maskKind);
}

// Values describe the framebuffer bound at the time of the call. The sample queries are gated
// because a driver without the feature may reject them.
ApiGLES::FramebufferBits ApiGLES::GetFramebufferBits()
{
    GLES_CHECK_CONTEXT("GetFramebufferBits");
    FramebufferBits bits;
    bits.red = GetInteger(GL_RED_BITS);
    bits.green = GetInteger(GL_GREEN_BITS);
    bits.blue = GetInteger(GL_BLUE_BITS);
    bits.alpha = GetInteger(GL_ALPHA_BITS);
    bits.depth = GetInteger(GL_DEPTH_BITS);
    bits.stencil = GetInteger(GL_STENCIL_BITS);
    if (m_Caps->hasMultiSample)
    {
        bits.samples = GetInteger(GL_SAMPLES);
        bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (m_Caps->glesCaps.hasCoverageSample)
    {
        bits.coverageSamples = GetInteger(0x8ED4);  // GL_COVERAGE_SAMPLES_NV
        bits.coverageBuffers = GetInteger(0x8ED3);  // GL_COVERAGE_BUFFERS_NV
    }
    return bits;
}

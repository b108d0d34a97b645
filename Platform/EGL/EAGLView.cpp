/*
 * Gives an EGL context an offscreen framebuffer with a colour renderbuffer and, on request, a
 * depth-stencil one, and reads its pixels back as RGBA rows from the top. The GL calls go through
 * a table of entry points loaded on first use. The view's GL names belong to the context that was
 * current at Create, so that context must be current again for reading and for the names to be
 * deleted. Bindings changed while building or reading are undone by a scope object.
 */
#include "Platform/EGL/EAGLView.h"
#include <GLES3/gl3.h>
#include <algorithm>
#include "Platform/EGL/EAGLContext.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The few GL functions a view needs, found through the driver (the platform layer links no GL
// library).
struct ViewFunctionsGL
{
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLGETINTEGERVPROC getIntegerv;
    PFNGLREADPIXELSPROC readPixels;
    PFNGLPIXELSTOREIPROC pixelStorei;

    // Looks up every entry before testing, and one missing pointer fails the whole table, so code
    // holding the table needs no check per call.
    bool Load()
    {
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(GetGLProcAddressEGL("glGenFramebuffers"));
        deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(GetGLProcAddressEGL("glDeleteFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(GetGLProcAddressEGL("glBindFramebuffer"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(GetGLProcAddressEGL("glGenRenderbuffers"));
        deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(GetGLProcAddressEGL("glDeleteRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(GetGLProcAddressEGL("glBindRenderbuffer"));
        renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(GetGLProcAddressEGL("glRenderbufferStorage"));
        framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(GetGLProcAddressEGL("glFramebufferRenderbuffer"));
        checkFramebufferStatus =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(GetGLProcAddressEGL("glCheckFramebufferStatus"));
        getIntegerv = reinterpret_cast<PFNGLGETINTEGERVPROC>(GetGLProcAddressEGL("glGetIntegerv"));
        readPixels = reinterpret_cast<PFNGLREADPIXELSPROC>(GetGLProcAddressEGL("glReadPixels"));
        pixelStorei = reinterpret_cast<PFNGLPIXELSTOREIPROC>(GetGLProcAddressEGL("glPixelStorei"));
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
               bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus &&
               getIntegerv && readPixels && pixelStorei;
    }
};

const ViewFunctionsGL* Functions()
{
    // Both statics are set up once, on the first call; a failed load is remembered too and not
    // tried again.
    static ViewFunctionsGL s_Functions;
    static const bool s_Loaded = s_Functions.Load();
    return s_Loaded ? &s_Functions : nullptr;
}

// Restores the caller's framebuffer binding on the way out.
class FramebufferBindingScope
{
public:
    // The queries here and the restore in the destructor act on the current context, so the same
    // one must be current at both ends of the scope.
    explicit FramebufferBindingScope(const ViewFunctionsGL& gl) : m_GL(gl)
    {
        m_GL.getIntegerv(GL_FRAMEBUFFER_BINDING, &m_Previous);
        m_GL.getIntegerv(GL_RENDERBUFFER_BINDING, &m_PreviousRenderbuffer);
    }
    ~FramebufferBindingScope()
    {
        m_GL.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_Previous));
        m_GL.bindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(m_PreviousRenderbuffer));
    }

private:
    const ViewFunctionsGL& m_GL;
    GLint m_Previous = 0;
    GLint m_PreviousRenderbuffer = 0;
};
} // namespace

EAGLView::~EAGLView()
{
    Release();
}

bool EAGLView::Create(int width, int height, bool withDepthStencil)
{
    // Comes before the scope records the bindings: deleting a bound framebuffer resets its binding
    // to 0, whereas a name saved earlier would be bound again after its deletion. A call that then
    // fails a check below leaves the view empty.
    Release();
    EAGLContext* context = EAGLContext::GetCurrentContext();
    FAIL_IF_V(context == nullptr, false, "EAGLView: no context is current on this thread");
    FAIL_IF_V(width < 1 || height < 1 || width > 16384 || height > 16384, false, "EAGLView: size %dx%d out of range",
              width, height);
    const ViewFunctionsGL* gl = Functions();
    FAIL_IF_V(gl == nullptr, false, "EAGLView: the driver lacks the framebuffer functions");

    FramebufferBindingScope keep(*gl);
    // Set ahead of the GL objects because Release returns early on a null context, and the failure
    // path below relies on it to delete them.
    m_Context = context;
    m_Width = width;
    m_Height = height;
    gl->genFramebuffers(1, &m_Framebuffer);
    gl->bindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    gl->genRenderbuffers(1, &m_Color);
    gl->bindRenderbuffer(GL_RENDERBUFFER, m_Color);
    gl->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
    if (withDepthStencil)
    {
        gl->genRenderbuffers(1, &m_DepthStencil);
        gl->bindRenderbuffer(GL_RENDERBUFFER, m_DepthStencil);
        gl->renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        // One packed buffer, 24 bits of depth and 8 of stencil, serves both attachment points, so
        // there is a single name to delete.
        gl->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
        gl->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
    }
    const GLenum status = gl->checkFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        TEVRA_LOG_ERROR("EAGLView: the %dx%d framebuffer is not complete (status 0x%x)", width, height, status);
        Release();
        return false;
    }
    return true;
}

void EAGLView::Release()
{
    if (m_Context == nullptr)
        return;
    const ViewFunctionsGL* gl = Functions();
    // Names are only numbers within their context: under another, the same number could be some
    // other object. Without the right context the deletes are skipped and only the fields are
    // cleared.
    if (gl != nullptr && EAGLContext::GetCurrentContext() == m_Context)
    {
        if (m_Framebuffer != 0)
            gl->deleteFramebuffers(1, &m_Framebuffer);
        if (m_Color != 0)
            gl->deleteRenderbuffers(1, &m_Color);
        if (m_DepthStencil != 0)
            gl->deleteRenderbuffers(1, &m_DepthStencil);
    }
    m_Context = nullptr;
    m_Framebuffer = m_Color = m_DepthStencil = 0;
    m_Width = m_Height = 0;
}

bool EAGLView::ReadPixels(std::vector<uint8_t>& out) const
{
    FAIL_IF_V(m_Framebuffer == 0, false, "EAGLView: nothing to read, the view has no framebuffer");
    FAIL_IF_V(EAGLContext::GetCurrentContext() != m_Context, false,
              "EAGLView: the view's context is not current on this thread");
    // Not tested for null: Create sets m_Framebuffer only once the table has loaded, and the table
    // stays loaded.
    const ViewFunctionsGL* gl = Functions();
    FramebufferBindingScope keep(*gl);
    gl->bindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    GLint packAlignment = 4;
    gl->getIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Rows must be tightly packed to fit the buffer. With width 3 a row is 12 bytes, but an
    // alignment of 8 set by the caller would start rows 16 bytes apart and run past the end.
    gl->pixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t rowBytes = static_cast<size_t>(m_Width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(m_Height));
    gl->readPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    gl->pixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // GL reads from the bottom row up; images run top row first.
    out.resize(bottomUp.size());
    // With height 3, row 0 is copied from source row 2, row 1 from row 1 and row 2 from row 0.
    for (int row = 0; row < m_Height; ++row)
        std::copy_n(bottomUp.data() + rowBytes * static_cast<size_t>(m_Height - 1 - row), rowBytes,
                    out.data() + rowBytes * static_cast<size_t>(row));
    return true;
}

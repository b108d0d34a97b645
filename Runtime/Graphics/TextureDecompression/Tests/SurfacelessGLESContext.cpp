#include "Runtime/Graphics/TextureDecompression/Tests/SurfacelessGLESContext.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>

SurfacelessGLESContext::SurfacelessGLESContext()
{
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    {
        m_Failure = "no surfaceless EGL display";
        return;
    }
    m_Display = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglBindAPI(EGL_OPENGL_ES_API) || !eglChooseConfig(display, configAttributes, &config, 1, &configCount) ||
        configCount < 1)
    {
        m_Failure = "no OpenGL ES 3 configuration on the surfaceless display";
        return;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        m_Failure = "no OpenGL ES 3 context";
        return;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        eglDestroyContext(display, context);
        m_Failure = "the OpenGL ES 3 context cannot be made current without a surface";
        return;
    }
    m_Context = context;
}

SurfacelessGLESContext::~SurfacelessGLESContext()
{
    if (m_Display == nullptr)
        return;
    if (m_Context != nullptr)
    {
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
    }
    // The display stays initialised for the life of the process: terminating it unloads Mesa's
    // driver, and what the driver leaves allocated then shows as leaks without symbols.
    eglReleaseThread();
}

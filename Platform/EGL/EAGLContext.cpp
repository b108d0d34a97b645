#include "Platform/EGL/EAGLContext.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct DisplayEGL
{
    EGLDisplay display = EGL_NO_DISPLAY;
    bool available = false;
    // Why the display could not be opened (empty while it is available).
    char problem[160] = {};
};

// Records the reason and logs it.
void DisplayFailed(DisplayEGL& display, const char* format, unsigned code = 0)
{
    snprintf(display.problem, sizeof(display.problem), format, code);
    TEVRA_LOG_ERROR("EGL: %s", display.problem);
}

DisplayEGL& Display()
{
    static DisplayEGL s_Display;
    static std::once_flag s_Once;
    std::call_once(s_Once,
                   []
                   {
                       // Mesa's software rasteriser even where a GPU's render node exists: what is
                       // drawn must not depend on the machine (a caller's own choice is kept).
                       setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
                       const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
                       if (clientExtensions == nullptr || strstr(clientExtensions, "EGL_MESA_platform_surfaceless") == nullptr)
                       {
                           DisplayFailed(s_Display, "the driver has no surfaceless platform (EGL_MESA_platform_surfaceless)");
                           return;
                       }
                       auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                           eglGetProcAddress("eglGetPlatformDisplayEXT"));
                       if (getPlatformDisplay == nullptr)
                       {
                           DisplayFailed(s_Display, "eglGetPlatformDisplayEXT is missing");
                           return;
                       }
                       EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
                       EGLint major = 0;
                       EGLint minor = 0;
                       if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
                       {
                           DisplayFailed(s_Display, "the surfaceless display could not be initialised (error 0x%x)",
                                         unsigned(eglGetError()));
                           return;
                       }
                       s_Display.display = display;
                       s_Display.available = true;
                   });
    return s_Display;
}

thread_local EAGLContext* t_Current = nullptr;

EGLenum BoundAPIOf(int api)
{
    return api == kEAGLRenderingAPIOpenGLCore ? EGL_OPENGL_API : EGL_OPENGL_ES_API;
}

bool LoadLibrary(const char* name)
{
    if (dlopen(name, RTLD_NOW | RTLD_GLOBAL) != nullptr)
        return true;
    TEVRA_LOG_ERROR("EGL: cannot load %s: %s", name, dlerror());
    return false;
}
} // namespace

bool IsDisplayAvailableEGL()
{
    return Display().available;
}

const char* GetDisplayProblemEGL()
{
    return Display().problem;
}

bool LoadGLLibrariesEGL(bool desktop)
{
    // Loaded once each and kept for the life of the process: function pointers taken from them
    // must stay valid.
    static const bool s_ES = LoadLibrary("libGLESv2.so.2");
    if (!desktop)
        return s_ES;
    static const bool s_Desktop = LoadLibrary("libOpenGL.so.0");
    return s_ES && s_Desktop;
}

void* GetGLProcAddressEGL(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

EAGLContext* EAGLContext::Create(int api, EAGLContext* share)
{
    FAIL_IF_V(api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3 && api != kEAGLRenderingAPIOpenGLCore,
              nullptr, "EGL: unknown rendering API %d", api);
    const DisplayEGL& display = Display();
    FAIL_IF_V(!display.available, nullptr, "EGL: no display to make a context on");
    FAIL_IF_V(share != nullptr && share->m_API != api, nullptr, "EGL: a context shares only with one of its own API");
    if (!LoadGLLibrariesEGL(api == kEAGLRenderingAPIOpenGLCore))
        return nullptr;

    EGLint es[] = {EGL_CONTEXT_MAJOR_VERSION, api == kEAGLRenderingAPIOpenGLES2 ? 2 : 3, EGL_NONE};
    // The newest core profile the driver offers: ask for 4.5, then step down.
    static const EGLint kCoreVersions[][2] = {{4, 5}, {4, 3}, {4, 1}, {3, 3}, {3, 2}};
    EGLContext context = EGL_NO_CONTEXT;
    const EGLContext shared = share != nullptr ? static_cast<EGLContext>(share->m_Context) : EGL_NO_CONTEXT;
    if (!eglBindAPI(BoundAPIOf(api)))
    {
        TEVRA_LOG_ERROR("EGL: the driver has no %s API", api == kEAGLRenderingAPIOpenGLCore ? "OpenGL" : "OpenGL ES");
        return nullptr;
    }
    if (api == kEAGLRenderingAPIOpenGLCore)
    {
        for (const EGLint* version : kCoreVersions)
        {
            const EGLint core[] = {EGL_CONTEXT_MAJOR_VERSION, version[0], EGL_CONTEXT_MINOR_VERSION, version[1],
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
            context = eglCreateContext(display.display, EGL_NO_CONFIG_KHR, shared, core);
            if (context != EGL_NO_CONTEXT)
                break;
        }
    }
    else
    {
        context = eglCreateContext(display.display, EGL_NO_CONFIG_KHR, shared, es);
    }
    // Read before the API is bound again: a successful call clears the error.
    const EGLint createError = context == EGL_NO_CONTEXT ? eglGetError() : EGL_SUCCESS;
    // Later calls on this thread talk to the API of its current context again.
    if (t_Current != nullptr)
        eglBindAPI(BoundAPIOf(t_Current->m_API));
    FAIL_IF_V(context == EGL_NO_CONTEXT, nullptr, "EGL: the driver refused a context for API %d (error 0x%x)", api,
              createError);
    // System memory, as the platform's own objects are: the shell's display contexts go with
    // their connections, after the engine's memory manager has shut down.
    EAGLContext* made = new (std::nothrow) EAGLContext(api, context);
    if (made == nullptr)
    {
        eglDestroyContext(display.display, context);
        TEVRA_LOG_ERROR("EGL: no memory for a context record");
    }
    return made;
}

void EAGLContext::Destroy(EAGLContext* context)
{
    if (context == nullptr)
        return;
    if (t_Current == context)
        SetCurrentContext(nullptr);
    eglDestroyContext(Display().display, static_cast<EGLContext>(context->m_Context));
    delete context;
}

bool EAGLContext::SetCurrentContext(EAGLContext* context)
{
    if (context == t_Current)
        return true;
    const DisplayEGL& display = Display();
    FAIL_IF_V(!display.available, false, "EGL: no display to make a context current on");
    // A thread may hold one context per API; it holds one in all, so the old one is let go first.
    if (t_Current != nullptr)
    {
        eglBindAPI(BoundAPIOf(t_Current->m_API));
        eglMakeCurrent(display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_Current = nullptr;
    }
    if (context == nullptr)
        return true;
    eglBindAPI(BoundAPIOf(context->m_API));
    FAIL_IF_V(!eglMakeCurrent(display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->m_Context)),
              false, "EGL: the context could not be made current on this thread (error 0x%x)", eglGetError());
    t_Current = context;
    return true;
}

EAGLContext* EAGLContext::GetCurrentContext()
{
    return t_Current;
}

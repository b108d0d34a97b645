#pragma once
// OpenGL ES contexts on one headless display: Mesa's surfaceless EGL platform on its software
// rasteriser (llvmpipe: no window system, no GPU, the same pixels on every machine; the display
// sets LIBGL_ALWAYS_SOFTWARE unless the environment already says otherwise). A context is made for an API (2: OpenGL ES 2, 3: OpenGL ES 3, or a
// core desktop OpenGL context for the desktop levels) and is current on at most one thread; each
// thread has its own current context.
//
//   EAGLContext* context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
//   EAGLContext::SetCurrentContext(context);
//   ...GL calls through the entry points found with GetGLProcAddressEGL...
//   EAGLContext::SetCurrentContext(nullptr);
//   EAGLContext::Destroy(context);
//
// No context is ever drawn to a window: what a context renders goes into framebuffers it owns
// (EAGLView gives one a colour renderbuffer that can be read back).
#include <cstdint>

enum EAGLRenderingAPI
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
    // A core-profile desktop OpenGL context (the newest version the driver offers).
    kEAGLRenderingAPIOpenGLCore = 4,
};

class EAGLContext
{
public:
    // Null (logged) when the display cannot be opened or the driver refuses the API. A context
    // made with share shares its objects. Loads the API's GL library into the process first, so
    // that its functions can be looked up by name.
    static EAGLContext* Create(int api, EAGLContext* share = nullptr);
    // Clears it from the calling thread first when it is current there; null is accepted.
    static void Destroy(EAGLContext* context);

    // Makes context current on the calling thread (null: none); false (logged) when the driver
    // refuses, for example because another thread holds it.
    static bool SetCurrentContext(EAGLContext* context);
    // The calling thread's current context, or null.
    static EAGLContext* GetCurrentContext();

    int GetAPI() const { return m_API; }
    bool IsDesktop() const { return m_API == kEAGLRenderingAPIOpenGLCore; }
    // The EGL context handle (for tests and the driver's own calls).
    void* GetNativeContext() const { return m_Context; }

    // Made only by Create and ended only by Destroy.
    EAGLContext(int api, void* context) : m_API(api), m_Context(context) {}
    ~EAGLContext() = default;
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

private:

    int m_API;
    void* m_Context;
};

// Loads libGLESv2 (and, for desktop, libOpenGL) into the process with global visibility, so
// that the engine finds their functions by name in the running process. Idempotent; false
// (logged) when the library is missing.
bool LoadGLLibrariesEGL(bool desktop);
// The driver's address for a GL function name (eglGetProcAddress). Under the vendor-neutral
// loader this answers a dispatch stub for any name, known or not, so it is only worth asking
// for functions of an extension the driver reports.
void* GetGLProcAddressEGL(const char* name);
// Whether the headless display could be opened (opens it on first use).
bool IsDisplayAvailableEGL();
// Why the display could not be opened (opens it on first use); empty when it is available.
const char* GetDisplayProblemEGL();

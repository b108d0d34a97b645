#include "Runtime/Graphics/TextureDecompression/Tests/SurfacelessGLESContext.h"
#include "Platform/EGL/EAGLContext.h"

// The display itself stays open for the life of the process (the platform layer never
// terminates it): terminating it would unload Mesa's driver, and what the driver leaves
// allocated would then show as leaks without symbols.
SurfacelessGLESContext::SurfacelessGLESContext()
{
    if (!IsDisplayAvailableEGL())
    {
        m_Failure = "no surfaceless EGL display";
        return;
    }
    m_Context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    if (m_Context == nullptr)
    {
        m_Failure = "no OpenGL ES 3 context";
        return;
    }
    if (!EAGLContext::SetCurrentContext(m_Context))
    {
        m_Failure = "the OpenGL ES 3 context cannot be made current";
        return;
    }
    m_Current = true;
}

SurfacelessGLESContext::~SurfacelessGLESContext()
{
    // Clears it from this thread first.
    EAGLContext::Destroy(m_Context);
}

#pragma once
// Test support: an OpenGL ES 3 context of the platform's headless display (Mesa's surfaceless
// EGL platform on llvmpipe), current on the creating thread for its lifetime. Tests that need
// one skip when none can be had.
#include <string>

class EAGLContext;

class SurfacelessGLESContext
{
public:
    SurfacelessGLESContext();
    ~SurfacelessGLESContext();
    SurfacelessGLESContext(const SurfacelessGLESContext&) = delete;
    SurfacelessGLESContext& operator=(const SurfacelessGLESContext&) = delete;

    bool IsCurrent() const { return m_Current; }
    // Why no context could be made.
    const std::string& Failure() const { return m_Failure; }

private:
    EAGLContext* m_Context = nullptr;
    bool m_Current = false;
    std::string m_Failure;
};

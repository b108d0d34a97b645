#pragma once
// Test support: an OpenGL ES 3 context on Mesa's surfaceless EGL platform (llvmpipe), current
// on the creating thread for its lifetime. Tests that need one skip when none can be had.
#include <string>

class SurfacelessGLESContext
{
public:
    SurfacelessGLESContext();
    ~SurfacelessGLESContext();
    SurfacelessGLESContext(const SurfacelessGLESContext&) = delete;
    SurfacelessGLESContext& operator=(const SurfacelessGLESContext&) = delete;

    bool IsCurrent() const { return m_Context != nullptr; }
    // Why no context could be made.
    const std::string& Failure() const { return m_Failure; }

private:
    void* m_Display = nullptr;
    void* m_Context = nullptr;
    std::string m_Failure;
};

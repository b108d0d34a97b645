#include "Classes/GLESEngineEntries.h"
#include "Classes/Tevra/GlesHelper.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"

bool TevraCreateGLBackBuffer(uint32_t framebuffer, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // No device runs on a worker thread in this build, so the thread-ownership bracket around
    // the registration is empty.
    return RegisterBackBufferGLES(framebuffer, color, depth);
}

bool TevraGLHasExtension(const char* name)
{
    return HasExtensionGLES(name);
}

void TevraGLBindFramebuffer(int slot, uint32_t framebuffer)
{
    BindFramebufferGLES(slot, framebuffer);
    // The device's call layer binds in GL once an OpenGL ES device owns the state; until then
    // the shell's own functions do, so the shell's framebuffers are really bound.
    BindShellFramebufferGLES(slot, framebuffer);
}

void TevraGLInvalidateTextureUnit(uint32_t texture)
{
    ForgetTextureGLES(texture);
}

void TevraGLContextMadeCurrent(void* context)
{
    SetCurrentContextGLES(context);
}

#include "Classes/GLESEngineEntries.h"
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
}

void TevraGLInvalidateTextureUnit(uint32_t texture)
{
    ForgetTextureGLES(texture);
}

void TevraGLContextMadeCurrent(void* context)
{
    SetCurrentContextGLES(context);
}

#include "Runtime/GfxDevice/ReloadGraphicsResources.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Draws into the back buffer again: what was bound before the loss names surfaces that are gone.
void ActivateBackBuffer()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    if (color == nullptr)
        return;
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = device.GetBackBufferDepthSurface();
    device.SetRenderTargets(setup);
}
} // namespace

void ReloadGraphicsResources(uint32_t flags)
{
    if ((flags & kReloadTextures) != 0)
        Texture::ReloadAllTextures(true, false, true);
    if ((flags & kReloadShaders) != 0)
        TEVRA_LOG_WARNING("Cannot reload shaders on this platform");
    if ((flags & kReloadRenderTextures) != 0)
        ActivateBackBuffer();
}

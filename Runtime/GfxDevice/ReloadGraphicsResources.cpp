#include "Runtime/GfxDevice/ReloadGraphicsResources.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
void ReloadTextures()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Texture>(), textures, true);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        texture->UnloadFromGfxDevice();
        texture->UploadToGfxDevice();
    }
}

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
        ReloadTextures();
    if ((flags & kReloadShaders) != 0)
        TEVRA_LOG_WARNING("Cannot reload shaders on this platform");
    if ((flags & kReloadRenderTextures) != 0)
        ActivateBackBuffer();
}

#include "Runtime/GfxDevice/ReloadGraphicsResources.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"

void ReloadGraphicsResources(uint32_t flags)
{
    if ((flags & kReloadTextures) != 0)
        Texture::ReloadAllTextures(true, false, true);
    if ((flags & kReloadShaders) != 0)
        TEVRA_LOG_WARNING("Cannot reload shaders on this platform");
    if ((flags & kReloadRenderTextures) != 0)
        RenderTexture::ReleaseAll();
}

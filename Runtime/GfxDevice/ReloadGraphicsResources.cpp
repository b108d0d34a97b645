#include "Runtime/GfxDevice/ReloadGraphicsResources.h"
#include "Runtime/Logging/LogAssert.h"

void ReloadGraphicsResources(uint32_t flags)
{
    // Textures hold no GPU data yet, and there are no render textures or render targets to reset:
    // the texture steps have nothing to visit (STANDINS.md).
    if ((flags & kReloadShaders) != 0)
        TEVRA_LOG_WARNING("Cannot reload shaders on this platform");
}

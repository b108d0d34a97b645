#include "Runtime/GfxDevice/metal/MetalShellServices.h"

namespace
{
const MetalShellServices kNoServices = {
    []() -> MTLDevice* { return nullptr; },
    []() -> MTLFrameworkBundle* { return nullptr; },
    []() {},
    []() {},
    []() -> MTLCommandQueue* { return nullptr; },
    []() -> MTLCommandQueue* { return nullptr; },
    []() -> RenderSurfaceBase* { return nullptr; },
    []() -> RenderSurfaceBase* { return nullptr; },
    []() -> MTLTexture* { return nullptr; },
    []() {},
    []() {},
};
const MetalShellServices* s_Services = &kNoServices;
} // namespace

void SetMetalShellServices(const MetalShellServices* services)
{
    s_Services = services != nullptr ? services : &kNoServices;
}

const MetalShellServices& GetMetalShellServices()
{
    return *s_Services;
}

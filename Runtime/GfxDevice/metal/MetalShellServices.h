#pragma once
// What the Metal device asks of the application shell: the MTLDevice and the Metal framework
// bundle it chose, the main display's Metal surface (its command queues, colour and depth
// surfaces and the drawable's texture), and the per-display frame steps and present. The shell
// installs its services when it selects Metal; tests install their own. Without services every
// query answers null and every step does nothing.
#include <cstdint>

class MTLCommandQueue;
class MTLDevice;
class MTLFrameworkBundle;
class MTLTexture;
class RenderSurfaceBase;

struct MetalShellServices
{
    MTLDevice* (*getMetalDevice)();
    MTLFrameworkBundle* (*getMetalBundle)();
    void (*ensureHeapDescriptorSetters)();
    void (*initDisplayRendering)();
    MTLCommandQueue* (*mainDisplayCommandQueue)();
    MTLCommandQueue* (*mainDisplaySecondCommandQueue)();
    RenderSurfaceBase* (*mainDisplayColorSurface)();
    RenderSurfaceBase* (*mainDisplayDepthSurface)();
    // The main display's drawable texture, taking the drawable on first use in a frame; null
    // when the layer gives none.
    MTLTexture* (*acquireMainDrawableTexture)();
    void (*startDisplayFrameRendering)();
    void (*endDisplayFrameRendering)();
};

// Null returns to the empty services. The services must outlive their installation.
void SetMetalShellServices(const MetalShellServices* services);
const MetalShellServices& GetMetalShellServices();

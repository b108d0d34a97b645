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

// The record handed to the shell's present: nine 64-bit values, two 32-bit values, one 64-bit
// value, three 32-bit values, one 64-bit value, eight 32-bit values.
struct TevraFrameStats
{
    uint64_t frameTimes[9];
    int32_t frameValues[2];
    uint64_t gpuTime;
    int32_t counters[3];
    uint64_t bytes;
    int32_t drawStats[8];
};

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
    // The shell presents the main display's drawable on TevraCurrentMTLCommandBuffer.
    void (*present)(const TevraFrameStats& stats);
    void (*endDisplayFrameRendering)();
};

// Null returns to the empty services. The services must outlive their installation.
void SetMetalShellServices(const MetalShellServices* services);
const MetalShellServices& GetMetalShellServices();

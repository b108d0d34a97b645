#pragma once
// Test support: the pool of temporaries and the global pass context the camera loops draw with,
// which the player's graphics start-up makes. A test on its own device makes those that are not
// there yet, and ends the device with them.
//
//   const FrameServicesGLES services = OpenFrameServicesGLES();   // after the device is installed
//   ...                                                            // frames; shaders destroyed
//   CloseFrameServicesAndDeviceGLES(services);
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Shaders/ShaderPassContext.h"

// Which of the two the test made (and so takes down again).
struct FrameServicesGLES
{
    bool ownPool = false;
    bool ownPassContext = false;
};

inline FrameServicesGLES OpenFrameServicesGLES()
{
    FrameServicesGLES services;
    // The pool of temporaries lives with this device only.
    services.ownPool = !IsRenderBufferPoolOpen() && InitializeRenderBufferManager();
    services.ownPassContext = GetGlobalShaderPassContextPtr() == nullptr && CreateGlobalShaderPassContext();
    return services;
}

// The pass context made here goes; the temporaries the frames gave back to the pool are freed
// before the device goes, and the pool made here after it.
inline void CloseFrameServicesAndDeviceGLES(const FrameServicesGLES& services)
{
    if (services.ownPassContext)
        DeleteGlobalShaderPassContext();
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    DestroyGfxDevice();
    if (services.ownPool)
        CleanupRenderBufferManager();
}

#pragma once
// Recovery after a lost graphics context: what the device rebuilds, by flag.
#include <cstdint>

enum ReloadGraphicsResourcesFlags : uint32_t
{
    kReloadRenderTextures = 1, // back buffer active again; render textures release their GPU data
    kReloadShaders = 2,        // not possible on this platform: reported
    kReloadTextures = 4,       // every loaded texture uploads its data again
    kReloadAll = 7,
};

void ReloadGraphicsResources(uint32_t flags);

// Called at the end of every reload, once the device's resources exist again (registration
// order; each function at most once). Main thread.
typedef void (*GraphicsResourcesRecreatedCallback)();
void RegisterGraphicsResourcesRecreatedCallback(GraphicsResourcesRecreatedCallback callback);
void UnregisterGraphicsResourcesRecreatedCallback(GraphicsResourcesRecreatedCallback callback);

/*
 * Runs the reload steps picked by flag bits, then calls the registered callbacks whatever the
 * flags were, even 0. Registration and reload share one function-local list, with no lock around
 * it.
 */
#include "Runtime/GfxDevice/ReloadGraphicsResources.h"
#include <algorithm>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
dynamic_array<GraphicsResourcesRecreatedCallback>& RecreatedCallbacks()
{
    // Built on first use, so registering from another file's static initializer works.
    static dynamic_array<GraphicsResourcesRecreatedCallback> callbacks(kMemGfxDevice);
    return callbacks;
}
} // namespace

void RegisterGraphicsResourcesRecreatedCallback(GraphicsResourcesRecreatedCallback callback)
{
    dynamic_array<GraphicsResourcesRecreatedCallback>& callbacks = RecreatedCallbacks();
    if (callback != nullptr && std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
        callbacks.push_back(callback);
}

void UnregisterGraphicsResourcesRecreatedCallback(GraphicsResourcesRecreatedCallback callback)
{
    dynamic_array<GraphicsResourcesRecreatedCallback>& callbacks = RecreatedCallbacks();
    // Removing a null or unregistered callback changes nothing.
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
}

void ReloadGraphicsResources(uint32_t flags)
{
    // Bits combine: 5 (4 + 1) reloads textures and releases render textures, without the shader
    // warning.
    if ((flags & kReloadTextures) != 0)
        Texture::ReloadAllTextures(true, false, true);
    if ((flags & kReloadShaders) != 0)
        TEVRA_LOG_WARNING("Cannot reload shaders on this platform");
    if ((flags & kReloadRenderTextures) != 0)
        RenderTexture::ReleaseAll();
    // A copy: a callback may register or unregister others.
    const dynamic_array<GraphicsResourcesRecreatedCallback> callbacks(RecreatedCallbacks(), kMemTempAlloc);
    // A callback unregistered during this loop still runs this time; one added waits for the next
    // reload.
    for (GraphicsResourcesRecreatedCallback callback : callbacks)
        callback();
}

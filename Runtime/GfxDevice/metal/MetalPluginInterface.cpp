// The Metal plug-in interface: both tables filed at engine start-up, each entry answering for the
// current Metal device.
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

namespace
{
// A back buffer rendering into the drawable has it as its colour texture: the main texture of a
// single-sampled back buffer, the resolve texture of a multisampled one. An off-screen back
// buffer answers its own textures.
bool MetalPluginDrawableIsResolve(const RenderSurfaceMetal& surface)
{
    return surface.samples >= 2;
}

// Null here, from a missing callback or one that yields no texture, makes both callers answer the
// surface's own texture instead.
MTLTexture* MetalPluginDrawableTexture()
{
    const MetalShellServices& shell = GetMetalShellServices();
    return shell.acquireMainDrawableTexture != nullptr ? shell.acquireMainDrawableTexture() : nullptr;
}

MTLFrameworkBundle* MetalPluginBundle()
{
    const MetalShellServices& shell = GetMetalShellServices();
    return shell.getMetalBundle != nullptr ? shell.getMetalBundle() : nullptr;
}

// Like the other entries that need the device, this looks it up again on each call instead of
// keeping it, so a table filled before a device exists still answers for the current one.
MTLDevice* MetalPluginDevice()
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    return device != nullptr ? device->GetMTLDevice() : nullptr;
}

MTLCommandBuffer* MetalPluginCommandBuffer()
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    return device != nullptr ? device->GetCommandContext().GetCommandBuffer(true) : nullptr;
}

MTLRenderCommandEncoder* MetalPluginCommandEncoder()
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    return device != nullptr ? device->GetCommandContext().GetRenderEncoder() : nullptr;
}

// Does nothing without a device. An encoder fetched earlier from MetalPluginCommandEncoder belongs
// to the pass that ends here and must not be used afterwards.
void MetalPluginEndCommandEncoder()
{
    // Without keeping the targets: the next engine draw begins a new pass.
    if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
        device->EndCurrentPass(false);
}

MTLRenderPassDescriptor* MetalPluginRenderPassDescriptor()
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    MTLRenderPassDescriptor* descriptor = device != nullptr ? device->GetCommandContext().GetRenderPassDescriptor() : nullptr;
    // Handing out a copy keeps a plug-in's changes to attachments or load actions away from the
    // descriptor the command context holds.
    return descriptor != nullptr ? descriptor->copy() : nullptr;
}

RenderSurfaceBase* MetalPluginSurfaceFromHandle(RenderSurfaceBase* handle)
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    // Without a device the handle comes back unchanged, and a null handle stays null without
    // reaching GetBackBufferProxySource.
    return device != nullptr && handle != nullptr ? device->GetBackBufferProxySource(handle) : handle;
}

MTLTexture* MetalPluginTextureFromSurface(RenderSurfaceBase* base)
{
    if (base == nullptr)
        return nullptr;
    RenderSurfaceMetal& surface = *AsMetalSurface(base);
    // With samples at 1 the drawable is answered, or mainTexture when none can be had. With
    // samples at 4 mainTexture is answered, and the drawable comes from
    // MetalPluginAATextureFromSurface instead.
    if (RendersIntoDrawable(surface) && !MetalPluginDrawableIsResolve(surface))
        if (MTLTexture* drawable = MetalPluginDrawableTexture())
            return drawable;
    return surface.mainTexture;
}

MTLTexture* MetalPluginAATextureFromSurface(RenderSurfaceBase* base)
{
    // Only surfaces with a nonzero colorSurface get past this test, while the stencil getter
    // requires zero, so at most one of the two answers a texture for a given surface.
    if (base == nullptr || base->colorSurface == 0)
        return nullptr;
    RenderSurfaceMetal& surface = *AsMetalSurface(base);
    if (RendersIntoDrawable(surface) && MetalPluginDrawableIsResolve(surface))
        if (MTLTexture* drawable = MetalPluginDrawableTexture())
            return drawable;
    return surface.resolveTexture;
}

MTLTexture* MetalPluginStencilTextureFromSurface(RenderSurfaceBase* base)
{
    if (base == nullptr || base->colorSurface != 0)
        return nullptr;
    return AsMetalSurface(base)->stencilTexture;
}

// The registry is handed the addresses of these tables, so they need static storage to stay valid
// after registration returns.
MetalPluginInterface s_MetalPluginTables[2];
} // namespace

void RegisterMetalPluginInterfaces(void*)
{
    const PluginInterfaceGUID* guids[2] = {&kMetalPluginInterfaceGUID, &kMetalPluginInterfaceV2GUID};
    PluginInterfaceTable* registry = GetPluginInterfaceRegistry();
    for (int i = 0; i < 2; ++i)
    {
        // Both identifiers get the same functions and so behave alike. A table is filled before it
        // is filed, so the registry is never given a partly set one.
        MetalPluginInterface& table = s_MetalPluginTables[i];
        table.MetalBundle = MetalPluginBundle;
        table.MetalDevice = MetalPluginDevice;
        table.CurrentCommandBuffer = MetalPluginCommandBuffer;
        table.CurrentCommandEncoder = MetalPluginCommandEncoder;
        table.EndCurrentCommandEncoder = MetalPluginEndCommandEncoder;
        table.CurrentRenderPassDescriptor = MetalPluginRenderPassDescriptor;
        table.RenderSurfaceFromHandle = MetalPluginSurfaceFromHandle;
        table.TextureFromRenderSurface = MetalPluginTextureFromSurface;
        table.AATextureFromRenderSurface = MetalPluginAATextureFromSurface;
        table.StencilTextureFromRenderSurface = MetalPluginStencilTextureFromSurface;
        if (registry != nullptr)
            registry->AddInterface(guids[i], &table);
    }
}

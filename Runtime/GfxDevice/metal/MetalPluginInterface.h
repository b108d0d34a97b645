#pragma once
// The Metal objects native rendering plug-ins reach through the plug-in interface registry: the
// framework bundle, the device, the current command buffer and render encoder, the end of the
// engine's render pass, a copy of its descriptor, and the Metal textures of render surfaces. The
// table is filed under two identifiers at engine start-up; its entries answer for the Metal device
// that exists (null without one) and run on the thread that owns it.
//
//   auto* metal = static_cast<MetalPluginInterface*>(FindPluginInterface(kMetalPluginInterfaceGUID));
//   MTLRenderCommandEncoder* encoder = metal->CurrentCommandEncoder(); // nil outside a pass
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"

class MTLCommandBuffer;
class MTLDevice;
class MTLFrameworkBundle;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;
class MTLTexture;
class RenderSurfaceBase;

struct MetalPluginInterface
{
    MTLFrameworkBundle* (*MetalBundle)();
    MTLDevice* (*MetalDevice)();
    MTLCommandBuffer* (*CurrentCommandBuffer)();
    MTLRenderCommandEncoder* (*CurrentCommandEncoder)();
    void (*EndCurrentCommandEncoder)();
    // A copy the caller releases.
    MTLRenderPassDescriptor* (*CurrentRenderPassDescriptor)();
    RenderSurfaceBase* (*RenderSurfaceFromHandle)(RenderSurfaceBase* handle);
    MTLTexture* (*TextureFromRenderSurface)(RenderSurfaceBase* surface);
    MTLTexture* (*AATextureFromRenderSurface)(RenderSurfaceBase* surface);
    MTLTexture* (*StencilTextureFromRenderSurface)(RenderSurfaceBase* surface);
};

inline constexpr PluginInterfaceGUID kMetalPluginInterfaceGUID{0x992c8eaea95811e5ULL, 0x9a62c4b5b9876117ULL};
inline constexpr PluginInterfaceGUID kMetalPluginInterfaceV2GUID{0x29f8f3d03833465eULL, 0x92138551c15d823dULL};

// Fills both tables and files them, the first identifier first (a start-up callback of the Metal
// device's source).
void RegisterMetalPluginInterfaces(void* unused);

#pragma once
// Small operations that cameras, image effects and the device back ends share: clearing the
// active target (directly, or through a scissor when the viewport covers part of it), the
// memoryless load/store check of every target setup, and the surface a back-buffer proxy stands
// for. Main thread (or the thread that owns the device calls).
#include <cstdint>

class RenderSurfaceBase;
struct GfxRenderTargetSetup;
struct ColorRGBAf;

namespace GraphicsHelper
{
// flags: bit 0 colour, bit 1 depth, bit 2 stencil.
void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil);
// Whether the viewport starts at the origin and is the active target's size at its mip level.
bool ViewportCoversTarget();
// The depth at which the clear shader's quad is drawn for a clear depth.
float ClearQuadDepth(float depth);
} // namespace GraphicsHelper

// Memoryless colour and depth surfaces neither load nor store: load actions 0 become 2 and
// store actions 0 become 3, each with a warning logged once per process.
void CheckMemorylessLoadStoreActions(GfxRenderTargetSetup& setup);
// The surface a proxy of the back buffer stands for; any other surface (or null) itself.
RenderSurfaceBase* ResolveRenderSurface(RenderSurfaceBase* surface);

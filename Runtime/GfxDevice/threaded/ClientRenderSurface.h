#pragma once
// The threaded client's record of a render surface. The engine allocates, describes and binds
// surfaces on its own thread through these records while the real device's records are made,
// filled and destroyed on the render thread; each client record points at the real device's
// record for the same image once the render thread has made it.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDevice;

// Load states of a client surface, kept for render-target bookkeeping.
enum ClientSurfaceLoadState : uint32_t
{
    kClientSurfaceNothingPending = 0,
    kClientSurfaceCleared = 1,
    kClientSurfaceDrawnInto = 2,
    kClientSurfaceUnboundWithContents = 3,
};

class ClientRenderSurface : public RenderSurfaceBase
{
public:
    // The real device's record; null until the render thread has allocated it.
    RenderSurfaceBase* realSurface;
    // Filled by surface views; copied with the description.
    uint32_t viewWord;
    uint32_t loadState;
};

// The real record behind a client record (null for null).
inline RenderSurfaceBase* RealSurfaceOf(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const ClientRenderSurface*>(surface)->realSurface : nullptr;
}

// A zeroed client record with one sample and a two-dimensional texture, colour or depth.
ClientRenderSurface* NewClientSurfaceRecord(MemLabelId label, bool colorSurface);

// Points the client's two back-buffer records (colour, depth) at the real device's back-buffer
// records (at nothing without a device).
void PointProxiesAtBackBuffer(ClientRenderSurface* const proxies[2], GfxDevice* real);

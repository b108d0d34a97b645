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
    // A view: realSurface is the client record of the surface it stands for, whose real record
    // the render thread may not have made yet when the view is set up.
    uint8_t isView;
};

// The real record behind a client record (null for null); for a view, the real record of the
// surface it stands for.
inline RenderSurfaceBase* RealSurfaceOf(const RenderSurfaceBase* surface)
{
    const ClientRenderSurface* client = static_cast<const ClientRenderSurface*>(surface);
    if (client != nullptr && client->isView != 0)
        client = static_cast<const ClientRenderSurface*>(client->realSurface);
    return client != nullptr ? client->realSurface : nullptr;
}

// A zeroed client record with one sample and a two-dimensional texture, colour or depth.
ClientRenderSurface* NewClientSurfaceRecord(MemLabelId label, bool colorSurface);

// Points the client's two back-buffer records (colour, depth) at the real device's back-buffer
// records (at nothing without a device).
void PointProxiesAtBackBuffer(ClientRenderSurface* const proxies[2], GfxDevice* real);

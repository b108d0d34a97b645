#pragma once
// The threaded client's state object: what the client returns from CreateBlendState and its kin
// at once, before the render thread has made the real device's object. It starts as the device
// state object does (the description it was made from), so callers cannot tell the two apart,
// and holds the real object once the render thread (or the client itself while it forwards)
// has made it.
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"

template <typename DeviceState>
struct ClientStateRecord : DeviceState
{
    const DeviceState* real = nullptr;
};

// The real object behind a client state object (null for null).
template <typename DeviceState>
const DeviceState* RealStateOf(const DeviceState* state)
{
    return state != nullptr ? static_cast<const ClientStateRecord<DeviceState>*>(state)->real : nullptr;
}

#include "Runtime/PluginInterface/GraphicsPluginInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Plugins.h"

namespace
{
// The null device's renderer, reported until a device sends its initialise event.
const int32_t kNullRendererId = 4;

PluginEventIdAllocator s_EventIds;

int32_t QueryRendererId()
{
    // The last initialise event's device type; 0 while no device has announced itself.
    const int32_t type = GetLastPluginDeviceType();
    return type != 0 ? type : kNullRendererId;
}

void AddDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetGfxDeviceEventCallbacks().Register(callback);
}

void RemoveDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetGfxDeviceEventCallbacks().Unregister(callback);
}

int32_t AllocatePluginEventIds(int32_t count)
{
    return s_EventIds.Allocate(count);
}

GraphicsPluginInterface s_Interface = {&QueryRendererId, &AddDeviceEventCallback, &RemoveDeviceEventCallback,
                                       &AllocatePluginEventIds};
} // namespace

int32_t PluginEventIdAllocator::Allocate(int32_t count)
{
    if (count < 0)
    {
        // A negative block would hand later plug-ins IDs that are already taken.
        TEVRA_LOG_ERROR("Plug-in event IDs: refused to allocate a negative count (%d)", count);
        return m_Counter.load(std::memory_order_seq_cst);
    }
    return m_Counter.fetch_add(count, std::memory_order_seq_cst) + count;
}

GraphicsPluginInterface* GetGraphicsPluginInterface()
{
    return &s_Interface;
}

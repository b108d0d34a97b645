#pragma once
// The graphics interface offered to native plug-ins: the running renderer, device events and
// plug-in event IDs.
//
//   auto* graphics = static_cast<GraphicsPluginInterface*>(FindPluginInterface(kGraphicsPluginInterfaceGUID));
//   graphics->AddDeviceEventCallback(&OnDeviceEvent);   // OnDeviceEvent(0) on initialise, (1) on shutdown
//   int32_t lastId = graphics->AllocatePluginEventIds(4); // this plug-in owns lastId - 3 .. lastId
#include <atomic>
#include <cstdint>
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"

typedef void (*PluginDeviceEventCallback)(int32_t eventType);

// The entries' order is fixed: plug-ins index the table.
struct GraphicsPluginInterface
{
    // The renderer of the running device; 4 (the null device) until a device announces itself.
    int32_t (*QueryRendererId)();
    // A full callback list is fatal ("Callback registration failed. Increase kMaxCallback.").
    void (*AddDeviceEventCallback)(PluginDeviceEventCallback callback);
    void (*RemoveDeviceEventCallback)(PluginDeviceEventCallback callback);
    // Reserves count IDs for the plug-in's render events and returns the last of them.
    int32_t (*AllocatePluginEventIds)(int32_t count);
};

inline constexpr PluginInterfaceGUID kGraphicsPluginInterfaceGUID{0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL};

GraphicsPluginInterface* GetGraphicsPluginInterface();

// Hands out blocks of plug-in event IDs above the engine's own (IDs up to 11). Any thread.
class PluginEventIdAllocator
{
public:
    enum
    {
        kFirstCounterValue = 11
    };

    // Adds count to the counter and returns the new value: the last ID of the block.
    int32_t Allocate(int32_t count);

private:
    std::atomic<int32_t> m_Counter{kFirstCounterValue};
};

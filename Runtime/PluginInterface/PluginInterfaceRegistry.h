#pragma once
// The registry through which native plug-ins reach the engine: interfaces (tables of function
// pointers) are filed under 128-bit GUIDs. The engine files its own at start-up; plug-ins may add
// theirs. A plug-in is handed the registry's table and looks interfaces up through it.
//
//   PluginInterfaceTable* table = GetPluginInterfaceRegistry();
//   auto* graphics = static_cast<GraphicsPluginInterface*>(
//       table->FindInterfaceByHalves(kGraphicsPluginInterfaceGUIDHigh, kGraphicsPluginInterfaceGUIDLow));
#include <cstdint>

struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};

// Ordered by the high half, then the low half, both unsigned.
bool operator<(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b);

// The table handed to plug-ins; the order of the entries is fixed.
struct PluginInterfaceTable
{
    void* (*FindInterface)(const PluginInterfaceGUID* guid);
    void (*AddInterface)(const PluginInterfaceGUID* guid, void* pluginInterface);
    void* (*FindInterfaceByHalves)(uint64_t high, uint64_t low);
    void (*AddInterfaceByHalves)(uint64_t high, uint64_t low, void* pluginInterface);
};

// The process's table. The first call creates the registry and files the engine's interfaces.
PluginInterfaceTable* GetPluginInterfaceRegistry();

// The interface filed under the GUID, or null (also for a null GUID).
void* FindPluginInterface(const PluginInterfaceGUID& guid);
// Files the interface when the GUID is free; a GUID already taken keeps its first interface.
// Interfaces are not owned.
void AddPluginInterface(const PluginInterfaceGUID& guid, void* pluginInterface);

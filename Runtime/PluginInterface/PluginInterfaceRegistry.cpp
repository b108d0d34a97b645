/*
 * Maps GUIDs to interface pointers for the engine and for native plug-ins. The first access to the
 * registry builds it and files the engine's own interfaces, so they hold their GUIDs before a
 * plug-in can add anything. Plug-ins come in through a static table of function pointers whose
 * entries forward to FindPluginInterface and AddPluginInterface, so both sides share one map.
 */
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include <map>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/PluginInterface/GraphicsPluginInterface.h"
#include "Runtime/PluginInterface/PluginProfilerCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

// The map treats two GUIDs as the same key when neither is less than the other, so both halves
// must take part: {1, 9} sorts before {2, 0}, and {1, 2} before {1, 9}.
bool operator<(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

namespace
{
typedef std::map<PluginInterfaceGUID, void*, std::less<PluginInterfaceGUID>,
                 stl_allocator<std::pair<const PluginInterfaceGUID, void*>, kMemPermanentId>>
    InterfaceMap;

struct Registry
{
    InterfaceMap interfaces;

    Registry()
    {
        // The engine's own interfaces, filed directly (the plug-in facing functions would
        // recurse into this construction): the profiler's two tables, then the graphics one.
        (void)GetPluginProfilerCallbacks();
        interfaces.insert(std::make_pair(kProfilerCallbacksPluginInterfaceGUID,
                                         static_cast<void*>(GetProfilerCallbacksPluginInterface())));
        interfaces.insert(std::make_pair(kProfilerCallbacksPluginInterface2GUID,
                                         static_cast<void*>(GetProfilerCallbacksPluginInterface2())));
        interfaces.insert(std::make_pair(kGraphicsPluginInterfaceGUID, static_cast<void*>(GetGraphicsPluginInterface())));
    }
};

RuntimeStatic<Registry> s_Registry(kMemPermanent, alignof(Registry), "PluginInterface", "PluginInterfaceRegistry");

// Plug-ins pass the GUID by pointer, so null is answered here, before the reference is formed.
void* TableFindInterface(const PluginInterfaceGUID* guid)
{
    return guid != nullptr ? FindPluginInterface(*guid) : nullptr;
}

void TableAddInterface(const PluginInterfaceGUID* guid, void* pluginInterface)
{
    if (guid != nullptr)
        AddPluginInterface(*guid, pluginInterface);
}

// Takes the GUID as two integers, for callers that would rather not pass a struct; the high half
// comes first, as in PluginInterfaceGUID.
void* TableFindInterfaceByHalves(uint64_t high, uint64_t low)
{
    return FindPluginInterface(PluginInterfaceGUID{high, low});
}

void TableAddInterfaceByHalves(uint64_t high, uint64_t low, void* pluginInterface)
{
    AddPluginInterface(PluginInterfaceGUID{high, low}, pluginInterface);
}

// The initialisers follow the entry order of PluginInterfaceTable; as the two find and the two add
// entries differ in signature, a swap would not compile.
PluginInterfaceTable s_Table = {&TableFindInterface, &TableAddInterface, &TableFindInterfaceByHalves,
                                &TableAddInterfaceByHalves};
} // namespace

PluginInterfaceTable* GetPluginInterfaceRegistry()
{
    (void)*s_Registry;
    // Forces the registry into being, so the engine's interfaces are filed before the table is
    // handed out.
    return &s_Table;
}

void* FindPluginInterface(const PluginInterfaceGUID& guid)
{
    const InterfaceMap& interfaces = s_Registry->interfaces;
    auto found = interfaces.find(guid);
    return found != interfaces.end() ? found->second : nullptr;
}

void AddPluginInterface(const PluginInterfaceGUID& guid, void* pluginInterface)
{
    // std::map::insert leaves an existing entry alone, whereas operator[] would let a plug-in
    // replace an engine interface.
    s_Registry->interfaces.insert(std::make_pair(guid, pluginInterface)); // a taken GUID keeps its first
}

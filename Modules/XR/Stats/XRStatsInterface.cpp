/*
 * Adapts the XRStats store to a table of plain functions that plug-ins find in the interface
 * registry. A static start-up node files the table; each call then goes through XRStats::Get,
 * which creates the store on demand.
 */
#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Modules/XR/Stats/XRStats.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
uint32_t AddStatSource(void* handle)
{
    return XRStats::Get().AddStatSource(handle);
}

uint32_t RegisterStatDefinition(void* handle, const char* name, uint32_t flags)
{
    return XRStats::Get().RegisterStatDefinition(handle, name, flags);
}

uint32_t SetStatFloat(uint32_t statId, float value)
{
    return XRStats::Get().SetStatFloat(statId, value);
}

void AdvanceStatFrame()
{
    // The frame counter is per thread and not in the store; this call just makes sure the store
    // exists.
    XRStats::Get();
    XRStats::AdvanceThreadFrame();
}

uint32_t RemoveStatSource(void* handle)
{
    XRStats& stats = XRStats::Get();
    const uint32_t result = stats.RemoveStatSource(handle);
    // Teardown destroys the object stats refers to, so the result is already held in a local.
    if (result == 0 && stats.GetSourceCount() == 0)
        XRStats::Teardown();
    return result;
}

void RegisterAtStartup(void*)
{
    RegisterXRStatsInterface();
}
StaticCallbackNode s_Node(&RegisterAtStartup, nullptr, kStaticCallbackOrderDefault);
} // namespace

void RegisterXRStatsInterface()
{
    static XRStatsInterface* table = nullptr;
    // Later calls keep the first table.
    if (table != nullptr)
        return;
    table = TEVRA_NEW(XRStatsInterface, kMemVR)();
    table->AddStatSource = &AddStatSource;
    table->RegisterStatDefinition = &RegisterStatDefinition;
    table->SetStatFloat = &SetStatFloat;
    table->AdvanceStatFrame = &AdvanceStatFrame;
    table->RemoveStatSource = &RemoveStatSource;
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRStatsInterfaceGUIDHigh, kXRStatsInterfaceGUIDLow, table);
}

#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
ScriptingManagedProxySupport* s_Registry = nullptr;

void CreateRegistry(void*)
{
    if (s_Registry == nullptr)
        s_Registry = TEVRA_NEW(ScriptingManagedProxySupport, kMemScriptingNativeRuntime)();
}

void DestroyRegistry(void*)
{
    TEVRA_DELETE(s_Registry, kMemScriptingNativeRuntime);
    s_Registry = nullptr;
}

// Before the proxies' own start-up callbacks (order 0), which register into it.
StaticCallbackNode s_RegistryNode(&CreateRegistry, &DestroyRegistry, kStaticCallbackOrderEarly);
} // namespace

ScriptingManagedProxySupport::ScriptingManagedProxySupport() : m_Entries(kMemDynamicArray)
{
    m_Entries.reserve(kReservedEntries);
}

void ScriptingManagedProxySupport::RegisterProxy(ScriptingManagedProxySupport* registry, const char* name,
                                                 ProxyFunction init, ProxyFunction cleanup)
{
    FAIL_IF(registry == nullptr, "The scripting class proxy \"%s\" registers before the proxy registry exists",
            name != nullptr ? name : "");
    registry->m_Entries.push_back(Entry{name != nullptr ? name : "", init, cleanup});
}

void ScriptingManagedProxySupport::RunInitFunctions(ScriptingManagedProxySupport* registry)
{
    if (registry == nullptr)
        return;
    // By index: a function may register a proxy, which can move the storage.
    for (size_t i = 0; i < registry->m_Entries.size(); ++i)
    {
        if (ProxyFunction init = registry->m_Entries[i].init)
            init();
    }
}

void ScriptingManagedProxySupport::RunCleanupFunctions(ScriptingManagedProxySupport* registry)
{
    if (registry == nullptr)
        return;
    for (size_t i = 0; i < registry->m_Entries.size(); ++i)
    {
        if (ProxyFunction cleanup = registry->m_Entries[i].cleanup)
            cleanup();
    }
}

ScriptingManagedProxySupport* GetScriptingManagedProxySupport()
{
    return s_Registry;
}

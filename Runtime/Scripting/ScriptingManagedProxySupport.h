#pragma once
// The registry of scripting class proxies: engine-side holders of one script class handle each,
// filled when the scripting domain is ready (CommonScriptingClasses::Init) and cleared when it
// goes away (CommonScriptingClasses::Cleanup). Every proxy registers once, from a start-up
// callback of its own (order 0); the registry itself is made by an earlier one (order -1).
//
//   static void LookupProxy() { s_Class = Scripting::GetOptionalClass(...); }
//   static void ResetProxy() { s_Class = nullptr; }
//   static void RegisterProxy(void*)
//   {
//       ScriptingManagedProxySupport::RegisterProxy(GetScriptingManagedProxySupport(), "::Scripting::Foo",
//                                                   &LookupProxy, &ResetProxy);
//   }
//   static StaticCallbackNode s_ProxyNode(&RegisterProxy, nullptr, 0);
#include "Runtime/Containers/DynamicArray.h"

class ScriptingManagedProxySupport
{
public:
    typedef void (*ProxyFunction)();

    struct Entry
    {
        const char* name;
        ProxyFunction init;    // null: skipped by RunInitFunctions
        ProxyFunction cleanup; // null: skipped by RunCleanupFunctions
    };

    static constexpr size_t kReservedEntries = 128;

    ScriptingManagedProxySupport();

    // Appends one entry; the array grows past the reserved entries when it must. A null registry
    // (before it is made or after it is destroyed) is refused with an error entry.
    static void RegisterProxy(ScriptingManagedProxySupport* registry, const char* name, ProxyFunction init,
                              ProxyFunction cleanup);
    // Call every non-null function in registration order; the registry is not changed.
    static void RunInitFunctions(ScriptingManagedProxySupport* registry);
    static void RunCleanupFunctions(ScriptingManagedProxySupport* registry);

    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }

private:
    dynamic_array<Entry> m_Entries;
};

// Null before the start-up callback makes it and after the shutdown callback destroys it.
ScriptingManagedProxySupport* GetScriptingManagedProxySupport();

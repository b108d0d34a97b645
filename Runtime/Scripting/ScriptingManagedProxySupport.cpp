/*
 * Keeps one process-wide list of lookup and reset function pairs and runs them on request.
 * Registration appends a pair, and the two walks call the stored functions front to back, so the
 * order of registration is also the order of lookup and of reset. The functions that work on
 * entries take the list as a parameter, while s_List itself changes only in the create and destroy
 * callbacks.
 */
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
ScriptingManagedProxyList* s_List = nullptr;

// Before the proxies' own registration (order 0), which appends to it.
StaticCallbackNode s_ListNode(&CreateScriptingManagedProxyList, &DestroyScriptingManagedProxyList,
                              kStaticCallbackOrderEarly);
} // namespace

ScriptingManagedProxyList::ScriptingManagedProxyList() : m_Entries(kMemScriptingNativeRuntime)
{
    m_Entries.reserve(kReservedEntries);
}

void CreateScriptingManagedProxyList(void*)
{
    // A repeated call keeps the existing list, and with it the entries already registered.
    if (s_List == nullptr)
        s_List = TEVRA_NEW(ScriptingManagedProxyList, kMemScriptingNativeRuntime)();
}

void DestroyScriptingManagedProxyList(void*)
{
    TEVRA_DELETE(s_List, kMemScriptingNativeRuntime);
    s_List = nullptr;
}

ScriptingManagedProxyList* GetScriptingManagedProxyList()
{
    return s_List;
}

void RegisterScriptingManagedProxy(ScriptingManagedProxyList* list, const char* name,
                                   ScriptingManagedProxyFunction lookup, ScriptingManagedProxyFunction reset)
{
    FAIL_IF(list == nullptr, "The scripting class proxy \"%s\" registers before the proxy registry exists",
            name != nullptr ? name : "");
    // A null name is stored as an empty string, so entries added here have a printable name.
    list->Append(ScriptingManagedProxyEntry{name != nullptr ? name : "", lookup, reset});
}

void LookupScriptingManagedProxies(ScriptingManagedProxyList* list)
{
    if (list == nullptr)
        return;
    // By index: a lookup may register a proxy, which can move the storage.
    for (size_t i = 0; i < list->GetEntries().size(); ++i)
    {
        // The size is read again on each pass, so a proxy added by a lookup is itself looked up in
        // the same walk.
        if (ScriptingManagedProxyFunction lookup = list->GetEntries()[i].lookup)
            lookup();
    }
}

void ResetScriptingManagedProxies(ScriptingManagedProxyList* list)
{
    if (list == nullptr)
        return;
    for (size_t i = 0; i < list->GetEntries().size(); ++i)
    {
        if (ScriptingManagedProxyFunction reset = list->GetEntries()[i].reset)
            reset();
    }
}

#pragma once
// The registry of script class proxies: engine-side holders of one script class each
// (ScriptingManagedProxy.h), resolved whenever the scripting classes are built
// (CommonScriptingClasses::Init) and reset whenever they are cleared (CommonScriptingClasses::Cleanup).
// The list is made by a start-up callback of order -1; the proxies register from the start-up
// walk at order 0, so the list exists first.
//
//   RegisterScriptingManagedProxy(GetScriptingManagedProxyList(), "::Scripting::TevraEngine::ObjectProxy",
//                                 &LookupObject, &ResetObject);
//   LookupScriptingManagedProxies(GetScriptingManagedProxyList());
#include "Runtime/Containers/DynamicArray.h"

typedef void (*ScriptingManagedProxyFunction)();

struct ScriptingManagedProxyEntry
{
    const char* name;
    ScriptingManagedProxyFunction lookup; // null: skipped by LookupScriptingManagedProxies
    ScriptingManagedProxyFunction reset;  // null: skipped by ResetScriptingManagedProxies
};

// Entries in registration order; it only grows, and takes a second registration of one proxy as
// a second entry.
class ScriptingManagedProxyList
{
public:
    static constexpr size_t kReservedEntries = 128;

    ScriptingManagedProxyList();

    const dynamic_array<ScriptingManagedProxyEntry>& GetEntries() const { return m_Entries; }
    void Append(const ScriptingManagedProxyEntry& entry) { m_Entries.push_back(entry); }

private:
    dynamic_array<ScriptingManagedProxyEntry> m_Entries;
};

// Null before the start-up callback makes it and after the shutdown callback destroys it.
ScriptingManagedProxyList* GetScriptingManagedProxyList();
// The start-up and shutdown callbacks of the process-wide list (idempotent).
void CreateScriptingManagedProxyList(void* userData);
void DestroyScriptingManagedProxyList(void* userData);

// Appends one entry, growing the array past the reserved entries when it must. A null list
// (before it is made or after it is destroyed) is refused with an error entry.
void RegisterScriptingManagedProxy(ScriptingManagedProxyList* list, const char* name,
                                   ScriptingManagedProxyFunction lookup, ScriptingManagedProxyFunction reset);
// Call every non-null lookup (reset) function in registration order; the list is not changed.
void LookupScriptingManagedProxies(ScriptingManagedProxyList* list);
void ResetScriptingManagedProxies(ScriptingManagedProxyList* list);

/*
 * Maps function names to addresses in two tables: one inside the registry object and one shared by
 * the process. Both go through Store and Lookup, which copy the name into a string key. The shared
 * table is guarded by a spin lock, while the registry's own table has none, so registering there
 * must not overlap with other use of it. The shared table is emptied through a callback that is
 * hooked up from the registry's construction until its destruction.
 */
#include "Runtime/Jobs/NativeJobFunctionRegistry.h"
#include "Runtime/Jobs/ScriptJobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace
{
RuntimeStatic<NativeJobFunctionRegistry> s_Registry(kMemManager, alignof(NativeJobFunctionRegistry), "Managers",
                                                    "NativeJobFunctionRegistry");

ReadWriteSpinLock s_SharedLock;
NativeJobFunctionRegistry::FunctionTable s_SharedFunctions(kMemHashMap);

void ClearSharedFunctionsBeforeDomainUnload()
{
    NativeJobFunctionRegistry::ClearSharedFunctions();
}

// insert leaves an existing entry as it is and reports that in second, so the value is then
// overwritten through the returned iterator. Registering "A" twice leaves one entry with the later
// address.
void Store(NativeJobFunctionRegistry::FunctionTable& table, const char* name, void* function)
{
    core::string key(name, kMemHashMap);
    auto inserted = table.insert(key, function);
    if (!inserted.second)
        inserted.first->second = function;
}

void* Lookup(const NativeJobFunctionRegistry::FunctionTable& table, const char* name)
{
    auto it = table.find(core::string(name, kMemHashMap));
    return it != table.end() ? it->second : nullptr;
}
} // namespace

uint32_t NativeJobFunctionRegistry::NameHash::operator()(const core::string& name) const
{
    // Covers exactly size() bytes with a fixed seed, so equal names give equal hashes.
    return XXH32(name.data(), name.size(), 0);
}

NativeJobFunctionRegistry::NativeJobFunctionRegistry() : m_Functions(kMemHashMap)
{
    // The scripting host connects compiled script code to the functions registered here once it
    // runs; until then the registry only collects them.
    RegisterFunction(kAbortFunctionName, reinterpret_cast<void*>(&AbortCompiledJob));
    GlobalCallbacks::Get().beforeDomainUnload.Register(&ClearSharedFunctionsBeforeDomainUnload);
}

NativeJobFunctionRegistry::~NativeJobFunctionRegistry()
{
    // Unhooked first, so that the event no longer calls in once the registry is gone.
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(&ClearSharedFunctionsBeforeDomainUnload);
    // The shared table is not a member and would otherwise keep its entries after the registry's
    // end.
    ClearSharedFunctions();
}

void NativeJobFunctionRegistry::RegisterFunction(const char* name, void* function)
{
    FAIL_IF(name == nullptr || name[0] == '\0', "A native job function needs a name");
    Store(m_Functions, name, function);
}

void* NativeJobFunctionRegistry::FindFunction(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    return Lookup(m_Functions, name);
}

void NativeJobFunctionRegistry::RegisterSharedFunction(const char* name, void* function)
{
    FAIL_IF(name == nullptr || name[0] == '\0', "A native job function needs a name");
    ReadWriteSpinLock::AutoWriteLock lock(s_SharedLock);
    Store(s_SharedFunctions, name, function);
}

void* NativeJobFunctionRegistry::FindSharedFunction(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The lock covers the lookup alone. The address is returned after it is dropped, so a later
    // clear removes the entry but does not affect an address already handed out.
    ReadWriteSpinLock::AutoReadLock lock(s_SharedLock);
    return Lookup(s_SharedFunctions, name);
}

size_t NativeJobFunctionRegistry::GetSharedFunctionCount()
{
    ReadWriteSpinLock::AutoReadLock lock(s_SharedLock);
    return s_SharedFunctions.size();
}

void NativeJobFunctionRegistry::ClearSharedFunctions()
{
    ReadWriteSpinLock::AutoWriteLock lock(s_SharedLock);
    s_SharedFunctions.clear();
}

NativeJobFunctionRegistry& GetNativeJobFunctionRegistry()
{
    return *s_Registry.Get();
}

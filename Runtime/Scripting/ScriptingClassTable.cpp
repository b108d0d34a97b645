#include "Runtime/Scripting/ScriptingClassTable.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
const void* Resolve(const char* assembly, const ScriptingClassEntry& entry)
{
    switch (entry.kind)
    {
        case kRequiredClassEntry: return Scripting::GetRequiredClass(assembly, entry.namespaze, entry.className);
        case kOptionalClassEntry: return Scripting::GetOptionalClass(assembly, entry.namespaze, entry.className);
        case kRequiredMethodEntry:
            return Scripting::GetRequiredMethod(assembly, entry.namespaze, entry.className, entry.methodName);
        case kOptionalMethodEntry:
            return Scripting::GetOptionalMethod(assembly, entry.namespaze, entry.className, entry.methodName);
    }
    return nullptr;
}
} // namespace

void* AllocateScriptingClassTable(const ScriptingClassTableDesc& desc)
{
    const size_t size = desc.count * sizeof(void*);
    void* record = TEVRA_MALLOC_ALIGNED(kMemScriptManager, size != 0 ? size : sizeof(void*), alignof(void*));
    memset(record, 0, size != 0 ? size : sizeof(void*));
    return record;
}

void ResolveScriptingClassTable(const ScriptingClassTableDesc& desc, void* record)
{
    unsigned char* handles = static_cast<unsigned char*>(record);
    for (size_t i = 0; i < desc.count; ++i)
    {
        const void* handle = Resolve(desc.assembly, desc.entries[i]);
        memcpy(handles + i * sizeof(void*), &handle, sizeof(void*));
    }
}

void FreeScriptingClassTable(void* record)
{
    if (record != nullptr)
        TEVRA_FREE(kMemScriptManager, record);
}

bool CanBuildScriptingClassTables()
{
    // A manager on its way out has cleared its tables for good: one built now would outlive it.
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr && !manager->IsBeingDestroyed();
}

bool CheckScriptingClassTableMethod(ScriptingMethodPtr method, const char* className, const char* methodName)
{
    FAIL_IF_V(method == nullptr, false,
              "Unable to invoke %s.%s: the script method was not found when the scripting classes were built",
              className, methodName);
    return true;
}

ScriptingObjectPtr InvokeWithExceptionSlot(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = SCRIPTING_NULL;
    if (exception != nullptr)
        invocation.logException = false;
    else
        exception = &local;
    return invocation.Invoke(exception);
}

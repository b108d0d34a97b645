/*
 * Schedules, cancels and queries named script calls by handing the delayed-call manager one shared
 * callback, with a heap copy of the method name as its data. The callback looks the method up by
 * that name only when the call comes due. Its address together with the behaviour's instance ID
 * picks these calls out again later, and a name comparison narrows them to one method.
 */
#include "Runtime/Scripting/ScriptingDelayedCalls.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
const MemLabelId kNameLabel{kMemScriptingId};

char* CopyName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(TEVRA_MALLOC(kNameLabel, size));
    memcpy(copy, name, size);
    return copy;
}

void FreeName(void* name)
{
    if (name != nullptr)
        TEVRA_FREE(kNameLabel, name);
}

// Runs when a call is due. A missing behaviour, script instance, name or method ends it quietly
// with the same result, 1, as a call that ran.
int CallNamedMethod(Object* behaviour, void* userData)
{
    const char* name = static_cast<const char*>(userData);
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetCachedScriptingObject() : SCRIPTING_NULL;
    if (instance == nullptr || name == nullptr)
        return 1;
    ScriptingMethodPtr method = Scripting::FindMethodInHierarchy(Scripting::GetObjectClass(instance), name,
                                                                 Scripting::kFindMethodParameterless);
    if (method == nullptr)
        return 1;
    ScriptingInvocation invocation(instance, method);
    // Invoke hands this ID to the exception log. Being an ID and not a pointer, it does not dangle
    // if the script destroys the behaviour.
    invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
    return 1;
}

// Null equals only null, which also keeps strcmp from getting one. "Scan" matches "Scan" but not
// "Scan2".
bool NameMatches(void* userData, void* cancelData)
{
    const char* name = static_cast<const char*>(userData);
    const char* wanted = static_cast<const char*>(cancelData);
    if (name == nullptr || wanted == nullptr)
        return name == wanted;
    return strcmp(name, wanted) == 0;
}
} // namespace

namespace Scripting
{
void InvokeDelayed(Object& behaviour, const char* methodName, float delay, float repeatRate)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    // Checked before CopyName runs, so that a failure here leaves no copy behind.
    FAIL_IF(manager == nullptr, "Cannot invoke a method later without a DelayedCallManager");
    // The manager gets FreeName along with the copy, since the caller's string may be gone by the
    // time the call is due.
    manager->CallDelayed(&CallNamedMethod, behaviour.GetInstanceID(), delay, CopyName(methodName), repeatRate,
                         &FreeName, DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
}

void CancelInvoke(Object& behaviour, const char* methodName)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &CallNamedMethod, &NameMatches,
                                   const_cast<char*>(methodName));
}

bool IsInvoking(Object& behaviour, const char* methodName)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    return manager != nullptr && manager->HasDelayedCall(behaviour.GetInstanceID(), &CallNamedMethod, &NameMatches,
                                                         const_cast<char*>(methodName));
}

void CancelInvokeAll(Object& behaviour)
{
    // Without a name comparison the callback and the ID alone decide, so calls of every name go.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &CallNamedMethod);
}

bool IsInvokingAll(Object& behaviour)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    return manager != nullptr && manager->HasDelayedCall(behaviour.GetInstanceID(), &CallNamedMethod);
}
} // namespace Scripting

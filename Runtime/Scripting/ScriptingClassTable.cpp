#include "Runtime/Scripting/ScriptingClassTable.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/VerboseConsole.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// Script classes of engine subsystems that this build does not contain (STANDINS.md keeps the
// register): the animator (its state and transition infos, state-machine behaviours and their
// shared attribute, override-controller notifications) and the human animation stream with its
// avatar description values. The engine's script assembly legitimately lacks them, so a build of
// the tables that misses them has found no fault; their misses go to the verbose console only.
// Everything else the tables require still logs its error, and so does every entry of an
// assembly that is not loaded.
struct AbsentSubsystemClass
{
    const char* assembly;
    const char* namespaze;
    const char* className;
};
constexpr const char* kAnimationAssembly = "TevraEngine.AnimationModule.dll";
constexpr AbsentSubsystemClass kAbsentSubsystemClasses[] = {
    {kAnimationAssembly, "TevraEngine", "AnimatorOverrideController"},
    {kAnimationAssembly, "TevraEngine", "AnimatorStateInfo"},
    {kAnimationAssembly, "TevraEngine", "AnimatorTransitionInfo"},
    {kAnimationAssembly, "TevraEngine", "SharedBetweenAnimatorsAttribute"},
    {kAnimationAssembly, "TevraEngine", "StateMachineBehaviour"},
    {kAnimationAssembly, "TevraEngine.Experimental.Animations", "AnimationHumanStream"},
    {kAnimationAssembly, "TevraEngine.Experimental.Animations", "AnimationStream"},
    {kAnimationAssembly, "TevraEngine", "HumanBone"},
    {kAnimationAssembly, "TevraEngine", "SkeletonBone"},
};

bool IsAssemblyLoaded(const char* assembly)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return false;
    for (const core::string& name : manager->GetAssemblyNames())
    {
        if (name == assembly)
            return true;
    }
    return false;
}

bool IsOfAbsentSubsystem(const char* assembly, const ScriptingClassEntry& entry)
{
    for (const AbsentSubsystemClass& absent : kAbsentSubsystemClasses)
    {
        if (strcmp(absent.assembly, assembly) == 0 && strcmp(absent.namespaze, entry.namespaze) == 0 &&
            strcmp(absent.className, entry.className) == 0)
            return true;
    }
    return false;
}

// A required entry whose class is missing from its loaded assembly, for a subsystem this build
// lacks: null, said only on the verbose console, in the words of the required lookups. A class
// that is there but lacks a method the table names is a real fault and is reported as one.
bool IsQuietMiss(const char* assembly, const ScriptingClassEntry& entry)
{
    if ((entry.kind != kRequiredClassEntry && entry.kind != kRequiredMethodEntry) ||
        !IsOfAbsentSubsystem(assembly, entry))
        return false;
    if (!IsAssemblyLoaded(assembly) || Scripting::GetOptionalClass(assembly, entry.namespaze, entry.className) != nullptr)
        return false;
    if (!IsVerboseConsole())
        return true;
    if (entry.kind == kRequiredClassEntry)
        ConsolePrintf("Unable to find type [%s]%s.%s\n", assembly, entry.namespaze, entry.className);
    else
        ConsolePrintf("Unable to find method %s in [%s]%s.%s\n", entry.methodName, assembly, entry.namespaze,
                      entry.className);
    return true;
}

const void* Resolve(const char* assembly, const ScriptingClassEntry& entry)
{
    if (IsQuietMiss(assembly, entry))
        return nullptr;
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

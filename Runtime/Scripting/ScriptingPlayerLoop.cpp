#include "Runtime/Scripting/ScriptingPlayerLoop.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Phases and systems are classes of the core module, systems nested in their phase.
ScriptingClassPtr FindSystemClass(const char* qualifiedName)
{
    return Scripting::GetOptionalClass("TevraEngine.CoreModule.dll", "TevraEngine.Experimental.PlayerLoop",
                                       qualifiedName);
}

void InvokeDelegate(ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    if (target == SCRIPTING_NULL || method == nullptr)
        return;
    ScriptingInvocation invocation(target, method);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
}

// The runtime starts before the core module's assemblies load, so the classes are looked up
// again once they have: a tree built before the load (or by an earlier run of the runtime) would
// otherwise keep the classes it found missing then.
void LookUpPlayerLoopClassesAfterAssemblyLoad()
{
    SetPlayerLoopScripting(PlayerLoopScripting{&FindSystemClass, &InvokeDelegate});
}
} // namespace

void InstallPlayerLoopScripting()
{
    SetPlayerLoopScripting(PlayerLoopScripting{&FindSystemClass, &InvokeDelegate});
    CallbackArray& loaded = GlobalCallbacks::Get().scriptingAssembliesLoaded;
    if (!loaded.Contains(&LookUpPlayerLoopClassesAfterAssemblyLoad))
        loaded.Register(&LookUpPlayerLoopClassesAfterAssemblyLoad);
}

void RemovePlayerLoopScripting()
{
    GlobalCallbacks::Get().scriptingAssembliesLoaded.Unregister(&LookUpPlayerLoopClassesAfterAssemblyLoad);
    SetPlayerLoopScripting(PlayerLoopScripting{nullptr, nullptr});
}

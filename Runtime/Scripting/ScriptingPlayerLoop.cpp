#include "Runtime/Scripting/ScriptingPlayerLoop.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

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
} // namespace

void InstallPlayerLoopScripting()
{
    SetPlayerLoopScripting(PlayerLoopScripting{&FindSystemClass, &InvokeDelegate});
}

void RemovePlayerLoopScripting()
{
    SetPlayerLoopScripting(PlayerLoopScripting{nullptr, nullptr});
}

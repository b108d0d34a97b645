#include "Modules/AI/Scripting/NavMeshScriptCalls.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

void CallNavMeshPreUpdate()
{
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingMethodPtr method = Scripting::GetMethodFromName("TevraEngine.AIModule.dll", "TevraEngine.AI", "NavMesh",
                                                             "Internal_CallOnNavMeshPreUpdate");
    if (method == nullptr)
        return;
    // An exception of the handler is logged by the invocation; the update goes on.
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

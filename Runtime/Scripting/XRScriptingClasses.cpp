#include "Runtime/Scripting/XRScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
const ScriptingClassEntry kEntries[] = {TEVRA_XR_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.XRModule.dll", kEntries, std::size(kEntries)};
static_assert(sizeof(XRScriptingClasses) == 80 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 80, "one entry per handle");

XRScriptingClasses* s_XRScriptingClasses = nullptr;
} // namespace

const XRScriptingClasses& GetXRScriptingClasses()
{
    if (s_XRScriptingClasses == nullptr)
    {
        static const XRScriptingClasses s_Unloaded = {};
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreateXRScriptingClasses();
        RegisterScriptingClassesCallbacks(&CreateXRScriptingClasses, &DestroyXRScriptingClasses);
    }
    return *s_XRScriptingClasses;
}

void CreateXRScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_XRScriptingClasses);
}

void DestroyXRScriptingClasses()
{
    DestroyScriptingClassTable(s_XRScriptingClasses);
}

const ScriptingClassTableDesc& GetXRScriptingClassesTable()
{
    return kTable;
}

namespace Scripting::TevraEngine::Internal_SubsystemDescriptorsProxy
{
void Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetXRScriptingClasses().internal_SubsystemDescriptorsInternal_ClearManagedDescriptors;
    if (!CheckScriptingClassTableMethod(method, "TevraEngine.Internal_SubsystemDescriptors",
                                        "Internal_ClearManagedDescriptors"))
        return;
    ScriptingInvocation invocation(method);
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Internal_SubsystemDescriptorsProxy

namespace Scripting::TevraEngine::Internal_SubsystemInstancesProxy
{
void Internal_ClearManagedInstances(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetXRScriptingClasses().internal_SubsystemInstancesInternal_ClearManagedInstances;
    if (!CheckScriptingClassTableMethod(method, "TevraEngine.Internal_SubsystemInstances",
                                        "Internal_ClearManagedInstances"))
        return;
    ScriptingInvocation invocation(method);
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Internal_SubsystemInstancesProxy

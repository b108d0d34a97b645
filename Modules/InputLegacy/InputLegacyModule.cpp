#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Modules/InputLegacy/InputLegacyBindings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// The module requires no components of its own.
const ModuleRegistrationInfo s_InputLegacyModule = {nullptr, 0};
bool s_StepInstalled = false;

void InputLegacySecondPhase() {}

// The script method the step calls, looked up once per build of the scripting classes rather
// than by name every frame.
ScriptingMethodPtr s_DoSendMouseEvents = nullptr;
bool s_ScriptMethodsResolved = false;

void ResolveInputLegacyScriptMethods()
{
    ScriptingClassPtr klass =
        Scripting::GetClassFromName("TevraEngine.InputLegacyModule.dll", "TevraEngine", "SendMouseEvents");
    s_DoSendMouseEvents = klass != nullptr ? Scripting::GetMethodByName(klass, "DoSendMouseEvents", 1) : nullptr;
    s_ScriptMethodsResolved = true;
}

void ClearInputLegacyScriptMethods()
{
    s_DoSendMouseEvents = nullptr;
    s_ScriptMethodsResolved = false;
}

ScriptingMethodPtr GetDoSendMouseEvents()
{
    if (!s_ScriptMethodsResolved)
    {
        ResolveInputLegacyScriptMethods();
        RegisterScriptingClassesCallbacks(&ResolveInputLegacyScriptMethods, &ClearInputLegacyScriptMethods);
    }
    return s_DoSendMouseEvents;
}
} // namespace

void RegisterModule_InputLegacy()
{
    ModuleRegistry& registry = GetModuleRegistry();
    if (registry.ContainsModule(&s_InputLegacyModule))
        return;
    registry.AddModuleRecord(&s_InputLegacyModule);
    registry.GetInitializePhase().Register(&InputLegacyModuleInitialize);
    registry.GetSecondPhase().Register(&InputLegacySecondPhase);
    registry.GetCleanupPhase().Register(&InputLegacyModuleCleanup);
    RegisterInputLegacyBindings();
}

void InputLegacyModuleInitialize()
{
    if (s_StepInstalled)
        return;
    SetPlayerLoopSystemFunction("PreUpdate/SendMouseEvents", &SendMouseEventsStep);
    s_StepInstalled = true;
}

void InputLegacyModuleCleanup()
{
    s_StepInstalled = false;
}

bool IsSendMouseEventsStepInstalled()
{
    return s_StepInstalled;
}

void SendMouseEventsStep()
{
    if (!IsWorldPlayingThisFrame())
        return;
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr || !build->usesOnMouseEvents)
        return;
    ScriptingMethodPtr method = GetDoSendMouseEvents();
    if (method == nullptr)
        return;
    // An exception that escapes is logged (and ends the player) by the invocation.
    ScriptingInvocation invocation(method);
    invocation.AddInt(1);
    invocation.Invoke();
}

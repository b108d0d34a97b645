#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Modules/InputLegacy/InputLegacyBindings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/InputLegacyScriptingClasses.h"

namespace
{
// The module requires no components of its own.
const ModuleRegistrationInfo s_InputLegacyModule = {nullptr, 0};
bool s_StepInstalled = false;

void InputLegacySecondPhase() {}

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
    // A method the scripts lack was reported when the scripting classes were built; the step
    // does not repeat that every frame.
    if (GetInputLegacyScriptingClasses().sendMouseEventsDoSendMouseEvents == nullptr)
        return;
    // An exception that escapes is logged (and ends the player) by the invocation.
    Scripting::TevraEngine::SendMouseEventsProxy::DoSendMouseEvents(1);
}

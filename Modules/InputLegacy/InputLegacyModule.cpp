#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Modules/InputLegacy/InputLegacyBindings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/InputLegacyScriptingClasses.h"

namespace
{
// The module's (empty) component-requirement table is listed with the engine's modules; this
// registration adds its phases and internal calls, once.
bool s_Registered = false;
bool s_StepInstalled = false;

void InputLegacySecondPhase() {}

} // namespace

void RegisterModule_InputLegacy()
{
    if (s_Registered)
        return;
    s_Registered = true;
    ModuleRegistry& registry = GetModuleRegistry();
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

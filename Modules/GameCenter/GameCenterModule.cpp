#include "Modules/GameCenter/GameCenterModule.h"
#include "Modules/GameCenter/GameCenterBindings.h"
#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
bool s_Registered = false;
bool s_Initialized = false;

void GameCenterSecondPhase() {}

// The module joins the engine at the static start-up walk: its internal calls are registered
// with every other one.
void StartGameCenterModule(void*)
{
    RegisterGameCenterModule();
}
StaticCallbackNode s_StartNode(&StartGameCenterModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void RegisterGameCenterModule()
{
    if (s_Registered)
        return;
    s_Registered = true;
    ModuleRegistry& registry = GetModuleRegistry();
    registry.GetInitializePhase().Register(&GameCenterModuleInitialize);
    registry.GetSecondPhase().Register(&GameCenterSecondPhase);
    registry.GetCleanupPhase().Register(&GameCenterModuleCleanup);
    RegisterGameCenterBindings();
}

void GameCenterModuleInitialize()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    SetPlayerLoopSystemFunction("PostLateUpdate/ExecuteGameCenterCallbacks", &ExecuteGameCenterCallbacks);
}

void GameCenterModuleCleanup()
{
    s_Initialized = false;
    // Their callback objects are held by handles, which must go before the scripting runtime.
    ClearGameCenterCallbacks();
}

bool IsGameCenterModuleInitialized()
{
    return s_Initialized;
}

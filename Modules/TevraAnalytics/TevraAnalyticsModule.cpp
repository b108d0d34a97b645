#include "Modules/TevraAnalytics/TevraAnalyticsModule.h"
#include "Modules/TevraAnalytics/AnalyticsSessionService.h"
#include "Modules/TevraAnalytics/RemoteSettingsScriptingTraits.h"
#include "Modules/TevraAnalytics/TevraAnalytics.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
constexpr const char* kAnalyticsModuleLoopSystem = "EarlyUpdate/AnalyticsCoreStatsUpdate";

const ModuleRegistrationInfo s_ConnectModuleRecord = {nullptr, 0};
const ModuleRegistrationInfo s_AnalyticsModuleRecord = {nullptr, 0};
bool s_ConnectModuleRegistered = false;
bool s_ConnectModuleInitialized = false;
bool s_AnalyticsModuleRegistered = false;
bool s_AnalyticsModuleInitialized = false;

void AnalyticsModuleFrameUpdate()
{
    if (TevraEngine::Analytics::TevraAnalytics* service = TevraEngine::Analytics::GetAnalyticsService())
        service->FrameUpdate();
}

// The connect settings are a global game manager; the module only records its state.
void ConnectModuleInitialize()
{
    s_ConnectModuleInitialized = true;
}

void ConnectModuleCleanup()
{
    s_ConnectModuleInitialized = false;
}

void RegisterConnectModule(void*)
{
    if (s_ConnectModuleRegistered)
        return;
    s_ConnectModuleRegistered = true;
    ModuleRegistry& registry = GetModuleRegistry();
    registry.AddModuleRecord(&s_ConnectModuleRecord);
    registry.GetInitializePhase().Register(&ConnectModuleInitialize);
    registry.GetCleanupPhase().Register(&ConnectModuleCleanup);
}

void RegisterAnalyticsModule(void*)
{
    if (s_AnalyticsModuleRegistered)
        return;
    s_AnalyticsModuleRegistered = true;
    ModuleRegistry& registry = GetModuleRegistry();
    registry.AddModuleRecord(&s_AnalyticsModuleRecord);
    registry.GetInitializePhase().Register(&AnalyticsModuleInitialize);
    registry.GetCleanupPhase().Register(&AnalyticsModuleCleanup);
}

StaticCallbackNode s_ConnectModuleNode(&RegisterConnectModule, nullptr, kStaticCallbackOrderDefault);
StaticCallbackNode s_AnalyticsModuleNode(&RegisterAnalyticsModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void AnalyticsModuleInitialize()
{
    if (s_AnalyticsModuleInitialized)
        return;
    s_AnalyticsModuleInitialized = true;
    RegisterRemoteSettingsTransferKind();
    TevraEngine::Analytics::CreateSessionService();
    TevraEngine::Analytics::CreateAnalyticsService();
    SetPlayerLoopSystemFunction(kAnalyticsModuleLoopSystem, &AnalyticsModuleFrameUpdate);
}

void AnalyticsModuleCleanup()
{
    if (!s_AnalyticsModuleInitialized)
        return;
    s_AnalyticsModuleInitialized = false;
    SetPlayerLoopSystemFunction(kAnalyticsModuleLoopSystem, nullptr);
    TevraEngine::Analytics::DestroyAnalyticsService();
    TevraEngine::Analytics::DestroySessionService();
    UnregisterRemoteSettingsTransferKind();
}

#include "Modules/TevraAnalytics/TevraAnalyticsModule.h"
#include "Modules/TevraAnalytics/RemoteSettingsScriptingTraits.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
const ModuleRegistrationInfo s_AnalyticsModuleRecord = {nullptr, 0};
bool s_AnalyticsModuleRegistered = false;
bool s_AnalyticsModuleInitialized = false;

void RegisterAnalyticsModule(void*)
{
    if (s_AnalyticsModuleRegistered)
        return;
    s_AnalyticsModuleRegistered = true;
    ModuleRegistry& registry = GetModuleRegistry();
    registry.AddModuleRecord(&s_AnalyticsModuleRecord);
    registry.GetInitializePhase().Register(&InitializeAnalyticsModule);
    registry.GetCleanupPhase().Register(&CleanupAnalyticsModule);
}

StaticCallbackNode s_AnalyticsModuleNode(&RegisterAnalyticsModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void InitializeAnalyticsModule()
{
    if (s_AnalyticsModuleInitialized)
        return;
    s_AnalyticsModuleInitialized = true;
    RegisterRemoteSettingsTransferKind();
}

void CleanupAnalyticsModule()
{
    if (!s_AnalyticsModuleInitialized)
        return;
    s_AnalyticsModuleInitialized = false;
    UnregisterRemoteSettingsTransferKind();
}

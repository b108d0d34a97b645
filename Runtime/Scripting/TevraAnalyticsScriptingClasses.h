#pragma once
// The handles on the analytics module's script classes and callbacks
// ("TevraEngine.TevraAnalyticsModule.dll"): the session state notice and the remote settings
// notices.
//
// The record is rebuilt with the scripting classes, so readers take it from the accessor each
// time they need it.
#include "Runtime/Scripting/ScriptingClassTable.h"

// Entries in record order: kind, namespace, class, method, record field.
// clang-format off
#define TEVRA_TEVRA_ANALYTICS_SCRIPTING_CLASSES(X) \
    X(kRequiredClassEntry, "TevraEngine.Analytics", "AnalyticsSessionInfo", nullptr, analyticsSessionInfo) \
    X(kRequiredMethodEntry, "TevraEngine.Analytics", "AnalyticsSessionInfo", "CallSessionStateChanged", analyticsSessionInfoCallSessionStateChanged) \
    X(kRequiredClassEntry, "TevraEngine.Analytics", "AnalyticsSessionState", nullptr, analyticsSessionState) \
    X(kRequiredClassEntry, "TevraEngine.Analytics", "ContinuousEvent", nullptr, continuousEvent) \
    X(kRequiredMethodEntry, "TevraEngine", "RemoteConfigSettings", "RemoteConfigSettingsUpdated", remoteConfigSettingsRemoteConfigSettingsUpdated) \
    X(kRequiredClassEntry, "TevraEngine", "RemoteConfigSettingsHelper/Tag", nullptr, remoteConfigSettingsHelperTag) \
    X(kRequiredMethodEntry, "TevraEngine", "RemoteSettings", "RemoteSettingsBeforeFetchFromServer", remoteSettingsRemoteSettingsBeforeFetchFromServer) \
    X(kRequiredMethodEntry, "TevraEngine", "RemoteSettings", "RemoteSettingsUpdateCompleted", remoteSettingsRemoteSettingsUpdateCompleted) \
    X(kRequiredMethodEntry, "TevraEngine", "RemoteSettings", "RemoteSettingsUpdated", remoteSettingsRemoteSettingsUpdated)
// clang-format on

struct TevraAnalyticsScriptingClasses
{
    TEVRA_TEVRA_ANALYTICS_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_FIELD)
};

// The record, built on first use (its create and destroy functions then join the scripting
// classes' build and clear callbacks). Before the scripting manager exists an all-null record is
// returned and nothing is built or reported.
const TevraAnalyticsScriptingClasses& GetTevraAnalyticsScriptingClasses();
void CreateTevraAnalyticsScriptingClasses();
void DestroyTevraAnalyticsScriptingClasses();
// The entries, for what inspects the table as a whole.
const ScriptingClassTableDesc& GetTevraAnalyticsScriptingClassesTable();

// Calls into the analytics scripts' notices (a method missing from the table is refused with an
// error and gives a null result). Each returns the script method's result. A given exception
// slot receives a script exception unlogged; without one the invocation logs it.
namespace Scripting::TevraEngine::Analytics::AnalyticsSessionInfoProxy
{
ScriptingObjectPtr CallSessionStateChanged(int32_t sessionState, int64_t sessionId, int64_t sessionElapsedTime,
                                           bool sessionChanged, ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Analytics::AnalyticsSessionInfoProxy

namespace Scripting::TevraEngine::RemoteSettingsProxy
{
ScriptingObjectPtr RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged,
                                                 int32_t serverResponse, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr RemoteSettingsUpdated(bool wasLastUpdatedFromServer, ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::RemoteSettingsProxy

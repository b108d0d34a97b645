#include "Runtime/Scripting/TevraAnalyticsScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
const ScriptingClassEntry kEntries[] = {TEVRA_TEVRA_ANALYTICS_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.TevraAnalyticsModule.dll", kEntries, std::size(kEntries)};
static_assert(sizeof(TevraAnalyticsScriptingClasses) == 9 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 9, "one entry per handle");

TevraAnalyticsScriptingClasses* s_TevraAnalyticsScriptingClasses = nullptr;
} // namespace

const TevraAnalyticsScriptingClasses& GetTevraAnalyticsScriptingClasses()
{
    if (s_TevraAnalyticsScriptingClasses == nullptr)
    {
        static const TevraAnalyticsScriptingClasses s_Unloaded = {};
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreateTevraAnalyticsScriptingClasses();
        RegisterScriptingClassesCallbacks(&CreateTevraAnalyticsScriptingClasses,
                                          &DestroyTevraAnalyticsScriptingClasses);
    }
    return *s_TevraAnalyticsScriptingClasses;
}

void CreateTevraAnalyticsScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_TevraAnalyticsScriptingClasses);
}

void DestroyTevraAnalyticsScriptingClasses()
{
    DestroyScriptingClassTable(s_TevraAnalyticsScriptingClasses);
}

const ScriptingClassTableDesc& GetTevraAnalyticsScriptingClassesTable()
{
    return kTable;
}

namespace Scripting::TevraEngine::Analytics::AnalyticsSessionInfoProxy
{
ScriptingObjectPtr CallSessionStateChanged(int32_t sessionState, int64_t sessionId, int64_t sessionElapsedTime,
                                           bool sessionChanged, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetTevraAnalyticsScriptingClasses().analyticsSessionInfoCallSessionStateChanged;
    if (!CheckScriptingClassTableMethod(method, "TevraEngine.Analytics.AnalyticsSessionInfo",
                                        "CallSessionStateChanged"))
        return SCRIPTING_NULL;
    ScriptingInvocation invocation(method);
    invocation.AddEnum(sessionState);
    invocation.AddInt64(sessionId);
    invocation.AddInt64(sessionElapsedTime);
    invocation.AddBoolean(sessionChanged);
    return InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Analytics::AnalyticsSessionInfoProxy

namespace Scripting::TevraEngine::RemoteSettingsProxy
{
ScriptingObjectPtr RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetTevraAnalyticsScriptingClasses().remoteSettingsRemoteSettingsBeforeFetchFromServer;
    if (!CheckScriptingClassTableMethod(method, "TevraEngine.RemoteSettings", "RemoteSettingsBeforeFetchFromServer"))
        return SCRIPTING_NULL;
    ScriptingInvocation invocation(method);
    return InvokeWithExceptionSlot(invocation, exception);
}

ScriptingObjectPtr RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged,
                                                 int32_t serverResponse, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetTevraAnalyticsScriptingClasses().remoteSettingsRemoteSettingsUpdateCompleted;
    if (!CheckScriptingClassTableMethod(method, "TevraEngine.RemoteSettings", "RemoteSettingsUpdateCompleted"))
        return SCRIPTING_NULL;
    ScriptingInvocation invocation(method);
    invocation.AddBoolean(wasUpdatedFromServer);
    invocation.AddBoolean(settingsChanged);
    invocation.AddInt(serverResponse);
    return InvokeWithExceptionSlot(invocation, exception);
}

ScriptingObjectPtr RemoteSettingsUpdated(bool wasLastUpdatedFromServer, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetTevraAnalyticsScriptingClasses().remoteSettingsRemoteSettingsUpdated;
    if (!CheckScriptingClassTableMethod(method, "TevraEngine.RemoteSettings", "RemoteSettingsUpdated"))
        return SCRIPTING_NULL;
    ScriptingInvocation invocation(method);
    invocation.AddBoolean(wasLastUpdatedFromServer);
    return InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::RemoteSettingsProxy

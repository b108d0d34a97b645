/*
 * Passes notices from the engine on to script handlers through static events: session changes
 * through AnalyticsSessionInfo, remote settings through RemoteSettings. Each entry point first
 * tests its event for handlers, then raises it on the same call with the arguments it was given,
 * except that RemoteSettingsUpdated drops its flag. The class definitions register the methods
 * under the names the engine calls them by, so renaming a method also changes what the engine must
 * look up.
 */
#include "ScriptApi/TevraAnalyticsModule/AnalyticsNotices.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/TevraAnalyticsModule/TevraAnalyticsModuleImage.h"

namespace TevraEngine::Analytics
{
// The events start empty (no static constructor: one that cleared them would drop subscriptions
// made before it ran).
osk::Event<int32_t, int64_t, int64_t, bool> AnalyticsSessionInfo::sessionStateChanged;

OSK_DEFINE_ENUM(AnalyticsSessionState, kTevraAnalyticsModuleImageName, "TevraEngine.Analytics")
{
    OSK_ENUM_VALUE(kSessionStopped);
    OSK_ENUM_VALUE(kSessionStarted);
    OSK_ENUM_VALUE(kSessionPaused);
    OSK_ENUM_VALUE(kSessionResumed);
}

// The state is passed on as a plain number without a range check: kSessionPaused reaches the
// handlers as 2, and a number the enum does not name would reach them just the same.
void AnalyticsSessionInfo::CallSessionStateChanged(int32_t sessionState, int64_t sessionId,
                                                   int64_t sessionElapsedTime, bool sessionChanged)
{
    if (sessionStateChanged.HasHandlers())
        sessionStateChanged.Raise(sessionState, sessionId, sessionElapsedTime, sessionChanged);
}

OSK_DEFINE_CLASS(AnalyticsSessionInfo, kTevraAnalyticsModuleImageName, "TevraEngine.Analytics")
{
    d.StaticClass();
    OSK_FIELD(sessionStateChanged, osk::kPrivate);
    OSK_METHOD(CallSessionStateChanged, osk::kPrivate, "sessionState", "sessionId", "sessionElapsedTime",
               "sessionChanged");
}
} // namespace TevraEngine::Analytics

namespace TevraEngine
{
osk::Event<> RemoteSettings::Updated;
osk::Event<> RemoteSettings::BeforeFetchFromServer;
osk::Event<bool, bool, int32_t> RemoteSettings::Completed;

// The flag is unnamed because nothing reads it: true and false raise the same parameterless event.
void RemoteSettings::RemoteSettingsUpdated(bool)
{
    if (Updated.HasHandlers())
        Updated.Raise();
}

void RemoteSettings::RemoteSettingsBeforeFetchFromServer()
{
    if (BeforeFetchFromServer.HasHandlers())
        BeforeFetchFromServer.Raise();
}

// The first two arguments are both bool, so swapping them would still compile; the order must
// match in the event, this call and the registered parameter names.
void RemoteSettings::RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged,
                                                   int32_t serverResponse)
{
    if (Completed.HasHandlers())
        Completed.Raise(wasUpdatedFromServer, settingsChanged, serverResponse);
}

OSK_DEFINE_CLASS(RemoteSettings, kTevraAnalyticsModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_FIELD(Updated, osk::kPrivate);
    OSK_FIELD(BeforeFetchFromServer, osk::kPrivate);
    OSK_FIELD(Completed, osk::kPrivate);
    OSK_METHOD(RemoteSettingsUpdated, osk::kPrivate, "wasLastUpdatedFromServer");
    OSK_METHOD(RemoteSettingsBeforeFetchFromServer, osk::kPrivate);
    OSK_METHOD(RemoteSettingsUpdateCompleted, osk::kPrivate, "wasUpdatedFromServer", "settingsChanged",
               "serverResponse");
}
} // namespace TevraEngine

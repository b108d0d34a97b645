#pragma once
// The script ends of the analytics service's notices, called by the engine by name on the
// thread the service calls from. Each calls its handlers, in subscription order, when there are
// any.
//
//   TevraEngine.Analytics.AnalyticsSessionInfo: the session state, ID, elapsed time and whether
//     the session changed.
//   TevraEngine.RemoteSettings: settings updated, about to fetch, update completed.
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine::Analytics
{
// The session states the notice carries (as 32-bit values).
enum class AnalyticsSessionState : int32_t
{
    kSessionStopped = 0,
    kSessionStarted = 1,
    kSessionPaused = 2,
    kSessionResumed = 3,
};
OSK_ENUM(AnalyticsSessionState);

struct AnalyticsSessionInfo : osk::Object
{
    OSK_CLASS(osk::Object);

    // Handlers of (state, session ID, elapsed time, session changed).
    static osk::Event<int32_t, int64_t, int64_t, bool> sessionStateChanged;

    static void CallSessionStateChanged(int32_t sessionState, int64_t sessionId, int64_t sessionElapsedTime,
                                        bool sessionChanged);
};
} // namespace TevraEngine::Analytics

namespace TevraEngine
{
struct RemoteSettings : osk::Object
{
    OSK_CLASS(osk::Object);

    static osk::Event<> Updated;               // parameterless handlers
    static osk::Event<> BeforeFetchFromServer; // parameterless handlers
    static osk::Event<bool, bool, int32_t> Completed;

    // The updated handlers take no argument; wasLastUpdatedFromServer is not passed on.
    static void RemoteSettingsUpdated(bool wasLastUpdatedFromServer);
    static void RemoteSettingsBeforeFetchFromServer();
    static void RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse);
};
} // namespace TevraEngine

#pragma once
// Analytics sessions from the player's pause, resume, quit and scene-load notices: a random
// 63-bit id per session, a session count kept across launches, the time spent in the session,
// and an announcement of every change (to the session-state list and to the scripts). A resume
// after more than 30 minutes of pause begins a new session. Also keeps the persistent cloud user
// id.
//
//   CreateSessionService();             // subscribes to the player's notices
//   GetSessionService()->GetSessionId();
//   DestroySessionService();
//
// Main thread only.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/CallbackArray.h"

namespace TevraEngine::Analytics
{
enum SessionState : uint32_t
{
    kSessionStopped = 0,
    kSessionStarted = 1,
    kSessionPaused = 2,
    kSessionResumed = 3,
};

// Why a state changed, as announced.
enum SessionChangeReason : uint32_t
{
    kSessionReasonPaused = 0,
    kSessionReasonResumed = 1,
    kSessionReasonQuit = 2,
    kSessionReasonBackground = 3,
    kSessionReasonShutdown = 4,
    kSessionReasonSceneLoaded = 5,
};

// (state, session id, elapsed milliseconds, session count, reason) on every announcement.
typedef CallbackArrayN<uint32_t, uint64_t, uint64_t, uint64_t, uint32_t> SessionStateCallbacks;
SessionStateCallbacks& GetSessionStateCallbacks();

class AnalyticsSessionService
{
public:
    static constexpr uint64_t kNewSessionPauseMs = 1800000;

    AnalyticsSessionService();
    virtual ~AnalyticsSessionService();
    AnalyticsSessionService(const AnalyticsSessionService&) = delete;
    AnalyticsSessionService& operator=(const AnalyticsSessionService&) = delete;

    void RegisterSessionCallbacks();
    void UnregisterSessionCallbacks();
    void SetSessionState(SessionState newState, uint32_t reason);

    SessionState GetState() const { return m_State; }
    uint64_t GetSessionId() const { return m_SessionId; }
    uint64_t GetPreviousSessionId() const { return m_PreviousSessionId; }
    uint64_t GetSessionCount() const { return m_SessionCount; }
    uint64_t GetSessionElapsedMs() const;
    // From the object's cache, else the preferences, else the legacy analytics files, else new.
    const core::string& GetCloudUserId();

    // The start-up clock in milliseconds (tests move it); null restores it.
    static void SetClockForTests(uint64_t (*clock)());
    static uint64_t NewSessionId();

private:
    uint64_t Now() const;

    bool m_Registered = false;
    SessionState m_State = kSessionStopped;
    uint64_t m_SessionId = 0;
    uint64_t m_PreviousSessionId = 0;
    uint64_t m_SessionCount = 0;
    uint64_t m_Elapsed = 0;
    uint64_t m_StartTime = 0;
    uint64_t m_PauseTime = 0;
    core::string m_CloudUserId;
};

void CreateSessionService();
void DestroySessionService();
AnalyticsSessionService* GetSessionService();
} // namespace TevraEngine::Analytics

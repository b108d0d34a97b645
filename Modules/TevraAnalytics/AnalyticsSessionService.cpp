#include "Modules/TevraAnalytics/AnalyticsSessionService.h"
#include "Modules/TevraAnalytics/TevraConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/TevraAnalyticsScriptingClasses.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
using TevraEngine::Analytics::AnalyticsSessionService;

constexpr const char* kSessionIdKey = "tevra.player_sessionid";
constexpr const char* kSessionCountKey = "tevra.player_session_count";
constexpr const char* kCloudUserIdKey = "tevra.cloud_userid";
constexpr const char* kSessionZeroUserId = "00000000000000000000000000000000";

AnalyticsSessionService* s_SessionService = nullptr;
uint64_t (*s_SessionClock)() = nullptr;

void SessionServiceOnPauseState(void* userData, bool paused)
{
    AnalyticsSessionService* service = static_cast<AnalyticsSessionService*>(userData);
    if (paused)
        service->SetSessionState(TevraEngine::Analytics::kSessionPaused, TevraEngine::Analytics::kSessionReasonPaused);
    else
        service->SetSessionState(TevraEngine::Analytics::kSessionResumed, TevraEngine::Analytics::kSessionReasonResumed);
}

// Shutdown starts destroying every object: the player is quitting.
void SessionServiceOnQuit(void* userData)
{
    static_cast<AnalyticsSessionService*>(userData)->SetSessionState(TevraEngine::Analytics::kSessionStopped,
                                                                     TevraEngine::Analytics::kSessionReasonQuit);
}

void SessionServiceOnSceneLoaded(void* userData, int32_t, AwakeFromLoadQueue&, int32_t loadMode)
{
    if (loadMode != 2 && loadMode != 4)
        return;
    static_cast<AnalyticsSessionService*>(userData)->SetSessionState(TevraEngine::Analytics::kSessionStarted,
                                                                     TevraEngine::Analytics::kSessionReasonSceneLoaded);
}

// Each byte in memory order, its low nibble's digit first.
core::string SessionServiceNewUserId()
{
    GUID guid;
    guid.Generate();
    return GUIDToString(guid);
}
} // namespace

namespace TevraEngine::Analytics
{
SessionStateCallbacks& GetSessionStateCallbacks()
{
    static SessionStateCallbacks s_Callbacks;
    return s_Callbacks;
}

AnalyticsSessionService::AnalyticsSessionService() = default;

AnalyticsSessionService::~AnalyticsSessionService()
{
    UnregisterSessionCallbacks();
}

void AnalyticsSessionService::SetClockForTests(uint64_t (*clock)())
{
    s_SessionClock = clock;
}

uint64_t AnalyticsSessionService::Now() const
{
    return s_SessionClock != nullptr ? s_SessionClock() : static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
}

void AnalyticsSessionService::RegisterSessionCallbacks()
{
    if (m_Registered)
        return;
    m_Registered = true;
    GetPlayerPauseStateCallbacks().Register(&SessionServiceOnPauseState, this);
    GlobalCallbacks::Get().beforeDestroyAllObjects.Register(&SessionServiceOnQuit, this);
    GlobalCallbacks::Get().sceneLoaded.Register(&SessionServiceOnSceneLoaded, this);
}

void AnalyticsSessionService::UnregisterSessionCallbacks()
{
    if (!m_Registered)
        return;
    m_Registered = false;
    GetPlayerPauseStateCallbacks().Unregister(&SessionServiceOnPauseState, this);
    GlobalCallbacks::Get().beforeDestroyAllObjects.Unregister(&SessionServiceOnQuit, this);
    GlobalCallbacks::Get().sceneLoaded.Unregister(&SessionServiceOnSceneLoaded, this);
}

uint64_t AnalyticsSessionService::NewSessionId()
{
    GUID guid;
    guid.Generate();
    return CityHash64(guid.data, sizeof(guid.data)) & 0x7FFFFFFFFFFFFFFFull;
}

uint64_t AnalyticsSessionService::GetSessionElapsedMs() const
{
    if (m_State != kSessionStarted && m_State != kSessionResumed)
        return m_Elapsed;
    return m_Elapsed + (m_StartTime != 0 ? Now() - m_StartTime : 0);
}

void AnalyticsSessionService::SetSessionState(SessionState newState, uint32_t reason)
{
    const SessionState current = m_State;
    if (newState == current)
    {
        if (current == kSessionStopped && reason == kSessionReasonQuit)
            GetSessionStateCallbacks().Invoke(m_State, m_SessionId, m_Elapsed, m_SessionCount, reason);
        return;
    }
    if (current == kSessionStopped && newState != kSessionStarted)
        return;
    const uint64_t now = Now();
    m_State = newState;
    bool newSession = false;
    if (newState == kSessionStarted || newState == kSessionResumed)
    {
        const uint64_t sinceStop = now - m_PauseTime;
        m_StartTime = now;
        newSession = sinceStop > kNewSessionPauseMs || newState == kSessionStarted || m_SessionId == 0;
        if (newSession)
        {
            m_Elapsed = 0;
            m_SessionId = NewSessionId();
            m_PreviousSessionId = StringToUInt64(PlayerPrefs::GetString(kSessionIdKey, ""));
            const core::string storedCount = PlayerPrefs::GetString(kSessionCountKey, "");
            if (PlayerPrefs::HasKey(kSessionCountKey))
                m_SessionCount = StringToUInt64(storedCount);
            ++m_SessionCount;
            PlayerPrefs::SetString(kSessionCountKey, FormatString("%llu", static_cast<unsigned long long>(m_SessionCount)));
            PlayerPrefs::SetString(kSessionIdKey, FormatString("%llu", static_cast<unsigned long long>(m_SessionId)));
            PlayerPrefs::Sync();
        }
    }
    else
    {
        if ((current == kSessionStarted || current == kSessionResumed) && m_StartTime != 0)
            m_Elapsed += now - m_StartTime;
        m_PauseTime = now;
    }
    GetSessionStateCallbacks().Invoke(m_State, m_SessionId, m_Elapsed, m_SessionCount, reason);
    // The scripts hear of it once their assemblies are loaded.
    if (GetTevraAnalyticsScriptingClasses().analyticsSessionInfoCallSessionStateChanged != nullptr)
        Scripting::TevraEngine::Analytics::AnalyticsSessionInfoProxy::CallSessionStateChanged(
            static_cast<int32_t>(m_State), static_cast<int64_t>(m_SessionId), static_cast<int64_t>(m_Elapsed),
            newSession);
}

const core::string& AnalyticsSessionService::GetCloudUserId()
{
    if (!m_CloudUserId.empty())
        return m_CloudUserId;
    m_CloudUserId = PlayerPrefs::GetString(kCloudUserIdKey, "");
    if (!m_CloudUserId.empty() && m_CloudUserId != kSessionZeroUserId)
        return m_CloudUserId;
    m_CloudUserId = ReadLegacyAnalyticsUserId();
    if (!m_CloudUserId.empty())
    {
        PlayerPrefs::SetString(kCloudUserIdKey, m_CloudUserId);
        return m_CloudUserId;
    }
    m_CloudUserId = SessionServiceNewUserId();
    PlayerPrefs::SetString(kCloudUserIdKey, m_CloudUserId);
    PlayerPrefs::Sync();
    return m_CloudUserId;
}

void CreateSessionService()
{
    if (s_SessionService != nullptr)
        return;
    s_SessionService = TEVRA_NEW(AnalyticsSessionService, kMemCloudService)();
    s_SessionService->RegisterSessionCallbacks();
}

void DestroySessionService()
{
    if (s_SessionService == nullptr)
        return;
    s_SessionService->UnregisterSessionCallbacks();
    TEVRA_DELETE(s_SessionService, kMemCloudService);
    s_SessionService = nullptr;
}

AnalyticsSessionService* GetSessionService()
{
    return s_SessionService;
}
} // namespace TevraEngine::Analytics

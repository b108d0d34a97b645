/*
 * Tests the session state machine, its stored counters and the creation of the global services. A
 * fake clock supplies the time, a registered callback collects each announcement in m_Seen, and a
 * temporary home folder holds the preferences. Most tests move a service through started, paused,
 * resumed and stopped, and compare the announcements with the time spent outside pauses. Two
 * services created one after the other in a test stand for two launches, as they share only the
 * preferences.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Modules/TevraAnalytics/AnalyticsSessionService.h"
#include "Modules/TevraAnalytics/TevraAnalytics.h"
#include "Modules/TevraAnalytics/TevraAnalyticsModule.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Utilities/Word.h"

using namespace TevraEngine::Analytics;

namespace
{
// The clock is installed as a plain function pointer, so its time has to live outside the fixture;
// SetUp sets it again for each test.
uint64_t s_SessionTestNowMs = 0;
uint64_t SessionTestClock()
{
    return s_SessionTestNowMs;
}

struct SessionAnnouncement
{
    uint32_t state;
    uint64_t id;
    uint64_t elapsed;
    uint64_t count;
    uint32_t reason;
};

void SessionTestRecord(void* userData, uint32_t state, uint64_t id, uint64_t elapsed, uint64_t count, uint32_t reason)
{
    static_cast<std::vector<SessionAnnouncement>*>(userData)->push_back({state, id, elapsed, count, reason});
}

// A home folder and bundle of the test's own, so that the preferences start empty.
class AnalyticsSessionServiceTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the folders and paths below lie inside its temporary
        // folder.
        TemporaryFolderTest::SetUp();
        MakeFolder("home");
        MakeFolder("Game.app");
        WriteFile("Game.app/Info.plist", "{\"CFBundleIdentifier\": \"com.example.sessions\"}");
        // A fatal failure here keeps the test body from running, so no test goes on with other
        // preferences. TearDown still runs in that case.
        ASSERT_TRUE(foundation::SetHomeDirectory(PathOf("home").c_str()));
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
        s_SessionTestNowMs = 1000;
        AnalyticsSessionService::SetClockForTests(&SessionTestClock);
        GetSessionStateCallbacks().Register(&SessionTestRecord, &m_Seen);
    }
    void TearDown() override
    {
        // The callback list holds the address of m_Seen, so the entry must be gone before the
        // fixture is destroyed. The paths are also reset before the base class finishes.
        GetSessionStateCallbacks().Unregister(&SessionTestRecord, &m_Seen);
        AnalyticsSessionService::SetClockForTests(nullptr);
        foundation::SetHomeDirectory(nullptr);
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }
    std::vector<SessionAnnouncement> m_Seen;
};
} // namespace

TEST_F(AnalyticsSessionServiceTest, FirstStartCountsAndStoresTheSession)
{
    AnalyticsSessionService service;
    service.SetSessionState(kSessionPaused, kSessionReasonPaused); // ignored while stopped
    EXPECT_TRUE(m_Seen.empty());
    service.SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    ASSERT_EQ(1u, m_Seen.size());
    EXPECT_EQ(0u, service.GetPreviousSessionId());
    EXPECT_EQ(1u, service.GetSessionCount());
    EXPECT_NE(0u, service.GetSessionId());
    // The top bit is clear, so the id also fits a signed 64-bit integer.
    EXPECT_EQ(0u, service.GetSessionId() >> 63);
    // Id and count are stored as decimal text at the start of the session, without waiting for a
    // pause or a stop.
    EXPECT_EQ(FormatString("%llu", static_cast<unsigned long long>(service.GetSessionId())),
              PlayerPrefs::GetString("tevra.player_sessionid", ""));
    EXPECT_EQ("1", PlayerPrefs::GetString("tevra.player_session_count", ""));

    // The next launch reads them back.
    const uint64_t first = service.GetSessionId();
    AnalyticsSessionService next;
    next.SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    EXPECT_EQ(first, next.GetPreviousSessionId());
    EXPECT_EQ(2u, next.GetSessionCount());
}

TEST_F(AnalyticsSessionServiceTest, ResumeContinuesUpToThirtyMinutesOfPause)
{
    struct ResumeCase
    {
        uint64_t pausedMs;
        bool newSession;
    } cases[] = {{1800000, false}, {1800001, true}};
    // Exactly 1800000 ms, which is 30 minutes, still continues the session; one millisecond more
    // begins a new one. The second row finds the count stored by the first, so counts are compared
    // with the value read after the start and not with fixed numbers.
    for (const ResumeCase& c : cases)
    {
        AnalyticsSessionService service;
        service.SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
        const uint64_t id = service.GetSessionId();
        const uint64_t count = service.GetSessionCount();
        s_SessionTestNowMs += 500;
        service.SetSessionState(kSessionPaused, kSessionReasonPaused);
        EXPECT_EQ(500u, m_Seen.back().elapsed);
        s_SessionTestNowMs += c.pausedMs;
        service.SetSessionState(kSessionResumed, kSessionReasonResumed);
        EXPECT_EQ(c.newSession, service.GetSessionId() != id) << c.pausedMs;
        EXPECT_EQ(c.newSession ? count + 1 : count, service.GetSessionCount()) << c.pausedMs;
        EXPECT_EQ(c.newSession ? 0u : 500u, m_Seen.back().elapsed) << c.pausedMs;
        s_SessionTestNowMs += 250;
        // The pause is not counted: a continued session has 500 + 250 = 750 ms, and a new one
        // starts from 0 and has 250.
        EXPECT_EQ(c.newSession ? 250u : 750u, service.GetSessionElapsedMs()) << c.pausedMs;
    }
}

TEST_F(AnalyticsSessionServiceTest, StopAfterPauseAndRepeatedQuit)
{
    AnalyticsSessionService service;
    service.SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    s_SessionTestNowMs += 300;
    service.SetSessionState(kSessionPaused, kSessionReasonPaused);
    s_SessionTestNowMs += 5000;
    service.SetSessionState(kSessionStopped, kSessionReasonQuit);
    ASSERT_EQ(3u, m_Seen.size());
    EXPECT_EQ(300u, m_Seen[1].elapsed);
    // The 5000 ms between pause and stop are left out, so the stop reports the same 300 ms as the
    // pause.
    EXPECT_EQ(300u, m_Seen[2].elapsed);
    // Once stopped, a second quit is announced again but a shutdown is not, which makes four
    // announcements and leaves quit as the last reason.
    service.SetSessionState(kSessionStopped, kSessionReasonQuit);
    service.SetSessionState(kSessionStopped, kSessionReasonShutdown);
    ASSERT_EQ(4u, m_Seen.size());
    EXPECT_EQ(kSessionReasonQuit, m_Seen[3].reason);
    EXPECT_EQ(kSessionStopped, m_Seen[3].state);
}

TEST_F(AnalyticsSessionServiceTest, PlayerNoticesDriveTheSingleton)
{
    CreateSessionService();
    AnalyticsSessionService* service = GetSessionService();
    ASSERT_NE(nullptr, service);
    // A second create keeps the existing service, so pointers already handed out stay valid.
    CreateSessionService();
    EXPECT_EQ(service, GetSessionService());
    service->SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    GetPlayerPauseStateCallbacks().Invoke(true);
    EXPECT_EQ(kSessionPaused, service->GetState());
    GetPlayerPauseStateCallbacks().Invoke(false);
    EXPECT_EQ(kSessionResumed, service->GetState());
    // The local pointer is invalid from here on; only GetSessionService may be asked.
    DestroySessionService();
    EXPECT_EQ(nullptr, GetSessionService());
    GetPlayerPauseStateCallbacks().Invoke(true); // nobody listens any more
    // Start, pause and resume: destroying the service announced nothing, and neither did the pause
    // after it.
    EXPECT_EQ(3u, m_Seen.size());
}

TEST_F(AnalyticsSessionServiceTest, CloudUserIdIsKeptAndZerosAreReplaced)
{
    ASSERT_TRUE(PlayerPrefs::SetString("tevra.cloud_userid", "00000000000000000000000000000000"));
    AnalyticsSessionService service;
    const core::string id = service.GetCloudUserId();
    ASSERT_EQ(32u, id.size());
    EXPECT_NE("00000000000000000000000000000000", id);
    // The id stored at the start is not handed back. A different one of 32 characters takes its
    // place in the preferences, where the second service finds it.
    EXPECT_EQ(id, PlayerPrefs::GetString("tevra.cloud_userid", ""));
    AnalyticsSessionService again;
    EXPECT_EQ(id, again.GetCloudUserId());
}

TEST_F(AnalyticsSessionServiceTest, ModuleInitialisationCreatesTheServicesOnce)
{
    AnalyticsModuleCleanup(); // without an initialise: nothing
    EXPECT_EQ(nullptr, GetSessionService());
    AnalyticsModuleInitialize();
    AnalyticsSessionService* session = GetSessionService();
    TevraAnalytics* analytics = GetAnalyticsService();
    ASSERT_NE(nullptr, session);
    ASSERT_NE(nullptr, analytics);
    // Repeated initialisation keeps both services and is not counted: the single cleanup below
    // removes them.
    AnalyticsModuleInitialize();
    EXPECT_EQ(session, GetSessionService());
    EXPECT_EQ(analytics, GetAnalyticsService());
    AnalyticsModuleCleanup();
    EXPECT_EQ(nullptr, GetSessionService());
    EXPECT_EQ(nullptr, GetAnalyticsService());
    // The module can be started again after a cleanup.
    AnalyticsModuleInitialize();
    EXPECT_NE(nullptr, GetAnalyticsService());
    AnalyticsModuleCleanup();
    // The remote settings' notices wait for the main thread; they find nobody now.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ExecuteMainThreadJobs();
}

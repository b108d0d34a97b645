// Reporting to Game Center: reports made while signed out wait in the offline queue and are sent
// after sign-in; a report leaves the queue only when Game Center answered it, and a failed one
// stays (or is queued again); the queue's stored text; views and resets only while signed in.
#include <gtest/gtest.h>
#include <string>
#include "Game/Screens/Services/GameCenterClient.h"
#include "Game/Screens/Services/GameCenterService.h"
#include "Game/Screens/Menus/MainMenuScreen.h"
#include "Game/Screens/Services/OfflineReportQueue.h"
#include "Game/Screens/Services/SettingsService.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include "Modules/GameCenter/GameCenter.h"
#include "Modules/GameCenter/GameCenterModule.h"
#include "Platform/GameKit/GameKitState.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"
#include "ScriptApi/GameCenterModule/SocialFacade.h"

namespace gametests
{
// GameTests.DisabledLook: a button look that counts the disabled states it is given.
struct DisabledLook : Game::ButtonLook
{
    OSK_CLASS(Game::ButtonLook);
    // Not set in Ctor, so the test's first expected count of 1 relies on a new object's fields
    // starting at zero.
    int32_t calls;
    void Ctor() { Game::ButtonLook::Ctor(); }
    // Counts calls and ignores the value, because the menu test asks how often the look is
    // touched, not with what.
    void SetDisabled(bool) { ++calls; }
};

OSK_DEFINE_CLASS(DisabledLook, kImageName, kNamespace)
{
    OSK_FIELD(calls);
    OSK_METHOD_NAMED(".ctor", Ctor);
    // Registered as virtual so that a button calling through ButtonLook reaches this counter.
    OSK_METHOD(SetDisabled, "disabled", osk::kVirtual);
}
} // namespace gametests

namespace
{
using Game::FloatSetting;
using Game::GameCenterService;
using Game::IntSetting;
using Game::OfflineReportQueue;
using TevraEngine::PlayerPrefs;
namespace gc = TevraEngine::SocialPlatforms::GameCenter;
// The identifier the signed-in player has in these tests. Recorded achievements and scores are
// keyed by player and name, so the lookups below need it.
constexpr const char* kPlayer = "G:1000000001";

// Runs GameCenterService against a simulated Game Center whose answers can be made to fail or be
// held back. Answers pass through a callback queue, and nothing a callback does is visible until
// the test runs that queue with Drain().
class GameCenterServiceTest : public StoredProgressTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName, TevraEngine::kGameCenterModuleImageName};
    }
    void SetUp() override
    {
        StoredProgressTest::SetUp();
        RegisterGameCenterModule();
        gamekit::ResetStandIn();
        // Fixes the clock; the loaded achievements are later expected to carry this value as their
        // date.
        gamekit::SetNow(5000);
        ResetGameCenterBackEnd();
        // A fresh run of the game: no platform, no local player yet.
        osk::StoreReference(&TevraEngine::SocialPlatforms::PlatformHolder::s_Instance,
                            static_cast<TevraEngine::SocialPlatforms::ISocialService*>(nullptr));
        osk::StoreReference(&gc::GameCenterPlatform::s_LocalPlayer,
                            static_cast<TevraEngine::SocialPlatforms::LocalPlayer*>(nullptr));
        // These statics outlive a test. A sign-in callback or client left from an earlier test
        // would otherwise still be in use when this one signs in.
        osk::StoreReference(&gc::GameCenterPlatform::s_PendingAuthentication, static_cast<osk::Delegate*>(nullptr));
        osk::StoreReference(&Game::GameCenterClient::s_Instance, static_cast<Game::GameCenterClient*>(nullptr));
        m_Service = AddGame<GameCenterService>(*MakeGameObject("GameCenter"), "GameCenterService");
    }
    void TearDown() override
    {
        // Queued answers are dropped before the scene goes, so none is left to run against the
        // next test's objects.
        ResetGameCenterBackEnd();
        gamekit::ResetStandIn();
        StoredProgressTest::TearDown();
    }

    static void SetPlayer(gamekit::PlayerState state)
    {
        gamekit::PlayerSettings settings;
        settings.state = state;
        gamekit::SetPlayer(settings);
    }
    // Frames of the player loop's Game Center system until nothing is queued.
    static int Drain()
    {
        // Each call runs one queued callback, and a callback may queue more, as a sign-in does
        // when it sends the waiting reports. The loop therefore asks for the count again each time
        // and gives up after 100 frames.
        int frames = 0;
        for (; GetQueuedGameCenterCallbackCount() > 0 && frames < 100; ++frames)
            ExecuteGameCenterCallbacks();
        return frames;
    }
    // Signs in (the player accepts) and delivers everything that follows.
    void SignIn()
    {
        SetPlayer(gamekit::PlayerState::SignsIn);
        m_Service->Login();
        Drain();
        // A fatal assertion in a helper leaves just the helper, so a test goes on after a failed
        // sign-in and may report further failures that follow from it.
        ASSERT_TRUE(GameCenterService::IsAuthenticated());
    }
    // The key serves as the achievement's identifier at Game Center. No settings service watches
    // this setting, so tests change it with SetRaw and report it themselves.
    FloatSetting* MakeAchievement(const char* key)
    {
        auto* setting = AddGame<FloatSetting>(*MakeGameObject(key), "FloatSetting");
        setting->key = osk::NewString(key);
        return setting;
    }
    IntSetting* MakeScore(const char* key)
    {
        auto* setting = AddGame<IntSetting>(*MakeGameObject(key), "IntSetting");
        setting->key = osk::NewString(key);
        return setting;
    }
    static std::string Stored(const char* key)
    {
        osk::String* name = osk::NewString(key);
        // Tells a key that was removed from one holding an empty text; an emptied queue is
        // expected to remove its key.
        return PlayerPrefs::HasKey(name) ? osk::ToUtf8(PlayerPrefs::GetString(name)) : "<absent>";
    }
    static double RecordedPercent(const char* identifier)
    {
        const GameKitRecord record = gamekit::GetRecord();
        auto found = record.achievements.find({kPlayer, identifier});
        // -1 means no record, which a real percentage cannot be.
        return found != record.achievements.end() ? found->second.percentComplete : -1.0;
    }
    static int64_t RecordedScore(const char* leaderboard)
    {
        const GameKitRecord record = gamekit::GetRecord();
        auto found = record.scores.find({kPlayer, leaderboard});
        // Here -1 could also be a real score, so the tests keep to other values, such as -3 for
        // the negative case.
        return found != record.scores.end() ? found->second.value : -1;
    }

    GameCenterService* m_Service = nullptr;
};

TEST_F(GameCenterServiceTest, ReportsMadeSignedOutAreQueuedAndSentAfterSignIn)
{
    FloatSetting* win = MakeAchievement("win.first");
    IntSetting* rating = MakeScore("rating");
    IntSetting* streak = MakeScore("streak");
    LogCapture capture;
    win->SetRaw(0.25f);
    m_Service->ReportProgress(win);
    m_Service->ReportProgress(win);
    win->SetRaw(0.5f);
    m_Service->ReportProgress(win);
    rating->SetRaw(1200);
    m_Service->ReportScore(rating);
    streak->SetRaw(-3);
    m_Service->ReportScore(streak);
    // Three reports of one achievement leave one record with the latest value, 0.5 written as 50
    // percent. Different scores sit side by side, and a negative one keeps its sign.
    EXPECT_EQ("win.first&50;", Stored("offlineAchievementReports"));
    EXPECT_EQ("rating&1200;streak&-3;", Stored("offlineScoreReports"));
    EXPECT_EQ(0u, GetQueuedGameCenterCallbackCount()) << "nothing went to Game Center";
    EXPECT_EQ(-1.0, RecordedPercent("win.first"));

    SignIn();
    EXPECT_EQ(50.0, RecordedPercent("win.first"));
    EXPECT_EQ(1200, RecordedScore("rating"));
    EXPECT_EQ(-3, RecordedScore("streak"));
    // Sending empties the queue, and the key itself goes with the last record.
    EXPECT_EQ("<absent>", Stored("offlineAchievementReports"));
    EXPECT_EQ("<absent>", Stored("offlineScoreReports"));
    EXPECT_TRUE(capture.Contains("Game Center: authenticated"));
    EXPECT_TRUE(capture.Contains("Game Center: report sent"));
}

TEST_F(GameCenterServiceTest, AFailedReportStaysQueuedUntilALaterSignInSendsIt)
{
    FloatSetting* win = MakeAchievement("win.first");
    IntSetting* rating = MakeScore("rating");
    win->SetRaw(1.0f);
    m_Service->ReportProgress(win);
    rating->SetRaw(77);
    m_Service->ReportScore(rating);

    // Sign-in succeeds, then the network goes: both reports fail.
    SetPlayer(gamekit::PlayerState::SignsIn);
    m_Service->Login();
    // Set after Login has been answered but before Drain delivers that answer. The sign-in
    // therefore succeeds, and the reports it sends off during Drain are the ones that fail.
    gamekit::SetFailAnswers(true);
    LogCapture capture;
    Drain();
    EXPECT_TRUE(capture.Contains("Game Center: report failed"));
    // The record is still there because sending alone does not remove it; that waits for a
    // successful answer.
    EXPECT_EQ("win.first&100;", Stored("offlineAchievementReports"));
    EXPECT_EQ("rating&77;", Stored("offlineScoreReports"));
    EXPECT_EQ(-1.0, RecordedPercent("win.first"));

    // The next run signs in with the network back.
    gamekit::SetFailAnswers(false);
    ResetGameCenterBackEnd();
    // Calls the sign-in handler directly, which sends the queue again without a second Login.
    m_Service->OnAuthenticated(true);
    Drain();
    EXPECT_EQ(100.0, RecordedPercent("win.first"));
    EXPECT_EQ(77, RecordedScore("rating"));
    EXPECT_EQ("<absent>", Stored("offlineAchievementReports"));
    EXPECT_EQ("<absent>", Stored("offlineScoreReports"));
}

TEST_F(GameCenterServiceTest, ANewerValueQueuedWhileAReportIsUnderWayIsKept)
{
    IntSetting* rating = MakeScore("rating");
    rating->SetRaw(10);
    m_Service->ReportScore(rating);
    SetPlayer(gamekit::PlayerState::SignsIn);
    gamekit::SetHoldAnswers(true);
    m_Service->Login();
    gamekit::DeliverHeldAnswers(); // signed in
    Drain();                       // the queued score goes out, its answer held
    rating->SetRaw(20);
    // Put into the queue directly: ReportScore would send it at once while signed in, and the case
    // needs a newer value waiting while the answer for 10 is still out.
    OfflineReportQueue::PutScore(rating->key, 20);
    gamekit::DeliverHeldAnswers();
    Drain();
    // On an answer the queue has to compare the value as well as the key. Removing by key alone
    // would lose the 20.
    EXPECT_EQ("rating&20;", Stored("offlineScoreReports")) << "the answer for 10 does not remove 20";
    EXPECT_EQ(10, RecordedScore("rating"));
}

TEST_F(GameCenterServiceTest, SignedInReportsGoStraightToGameCenterAndFailuresAreQueued)
{
    SignIn();
    FloatSetting* win = MakeAchievement("win.first");
    win->SetRaw(0.4f);
    m_Service->ReportProgress(win);
    Drain();
    // Compared with a tolerance because 0.4f is not exactly 0.4, so the percentage is slightly off
    // 40 as well.
    EXPECT_NEAR(40.0, RecordedPercent("win.first"), 1e-4);
    EXPECT_EQ("<absent>", Stored("offlineAchievementReports"));

    gamekit::SetFailAnswers(true);
    IntSetting* rating = MakeScore("rating");
    rating->SetRaw(300);
    // Signed in, this report goes straight out without entering the queue; its failure is what
    // puts it there.
    m_Service->ReportScore(rating);
    Drain();
    EXPECT_EQ("rating&300;", Stored("offlineScoreReports"));
}

// Game Center keeps the highest progress and refuses a lower one (or the same) with a failure:
// such a report is dropped, where a lost one waits for the next sign-in.
TEST_F(GameCenterServiceTest, AProgressGameCenterRefusesAsNoImprovementIsDroppedNotQueued)
{
    SignIn();
    FloatSetting* win = MakeAchievement("win.first");
    win->SetRaw(0.5f);
    m_Service->ReportProgress(win);
    Drain();
    // Fatal, because the refusals below mean nothing unless 50 is already held.
    ASSERT_EQ(50.0, RecordedPercent("win.first"));

    LogCapture capture;
    win->SetRaw(0.3f);
    m_Service->ReportProgress(win);
    Drain();
    EXPECT_EQ("<absent>", Stored("offlineAchievementReports"));
    EXPECT_TRUE(capture.Contains("dropped"));

    // Queued while signed out (after a reset of progress on this device), refused at sign-in.
    OfflineReportQueue::PutAchievement(osk::NewString("win.first"), 20.0);
    // Never reported before, so its 20 percent is an improvement and is recorded, while the 20 for
    // win.first falls below the 50 held. Both leave the queue, one sent and the other dropped.
    OfflineReportQueue::PutAchievement(osk::NewString("win.other"), 20.0);
    m_Service->OnAuthenticated(true);
    Drain();
    EXPECT_EQ("<absent>", Stored("offlineAchievementReports"));
    EXPECT_EQ(50.0, RecordedPercent("win.first"));
    EXPECT_EQ(20.0, RecordedPercent("win.other"));

    // A report that got lost is still kept, whatever Game Center held before.
    gamekit::SetFailAnswers(true);
    // 90 is above the 50 held, so this failure cannot be a refusal for lack of improvement and the
    // report must be kept.
    win->SetRaw(0.9f);
    m_Service->ReportProgress(win);
    Drain();
    EXPECT_EQ("win.first&90;", Stored("offlineAchievementReports"));
}

TEST_F(GameCenterServiceTest, TheSettingsServiceSignsInAtStartAndReportsChanges)
{
    SetPlayer(gamekit::PlayerState::SignsIn);
    FloatSetting* win = MakeAchievement("win.first");
    auto* settings = AddGame<Game::SettingsService>(*MakeGameObject("Settings"), "SettingsService");
    settings->achievements = osk::NewArray(FloatSetting::GetClass(), 1);
    osk::ArrayElements<FloatSetting*>(settings->achievements)[0] = win;
    // An empty array, not null, so there is a valid list of scores to go through.
    settings->scores = osk::NewArray(IntSetting::GetClass(), 0);
    settings->socialService = m_Service;
    settings->KeepAcrossScenes();
    // Subscribing comes before the change below, since a change made earlier would reach nobody.
    // These calls are made by hand in place of the service's own start.
    settings->SubscribeAll();
    settings->Authenticate();
    Drain();
    ASSERT_TRUE(GameCenterService::IsAuthenticated());
    // Set announces the change to subscribers, and no ReportProgress call is made here: the report
    // of 75 percent comes from the settings service.
    win->Set(0.75f);
    Drain();
    EXPECT_EQ(75.0, RecordedPercent("win.first"));
}

TEST_F(GameCenterServiceTest, ARefusedSignInLeavesTheQueueAndViewsShowNothing)
{
    FloatSetting* win = MakeAchievement("win.first");
    win->SetRaw(0.5f);
    m_Service->ReportProgress(win);
    LogCapture capture;
    // No SetPlayer call comes before this, so the player is in the state left by the reset in
    // SetUp, in which sign-in does not succeed.
    m_Service->Login(); // the player refuses
    Drain();
    EXPECT_TRUE(capture.Contains("Game Center: authentication failed"));
    EXPECT_FALSE(GameCenterService::IsAuthenticated());
    EXPECT_EQ("win.first&50;", Stored("offlineAchievementReports"));
    m_Service->ShowAchievementsView();
    m_Service->ShowLeaderboardsView();
    // Signed out, this does nothing at all; the count of 0 below shows that not even a failure was
    // queued.
    m_Service->ResetAchievements();
    EXPECT_TRUE(gamekit::GetPresentedViews().empty());
    EXPECT_EQ(0u, GetQueuedGameCenterCallbackCount());
}

TEST_F(GameCenterServiceTest, ViewsBannerAndResetWhileSignedIn)
{
    // Set before signing in, because the flag is expected to have reached Game Center by the time
    // sign-in is done.
    m_Service->showBanners = true;
    SignIn();
    EXPECT_TRUE(GameCenterGetShowDefaultAchievementBanner());
    m_Service->ShowInterface();
    m_Service->ShowLeaderboards();
    const auto views = gamekit::GetPresentedViews();
    // Fatal, since the next lines index both entries. They come in the order presented:
    // ShowInterface first with 1, then ShowLeaderboards with 0.
    ASSERT_EQ(2u, views.size());
    EXPECT_EQ(1, views[0].viewState);
    EXPECT_EQ(0, views[1].viewState);

    FloatSetting* win = MakeAchievement("win.first");
    win->SetRaw(1.0f);
    m_Service->ReportProgress(win);
    Drain();
    // Makes sure there is a record to lose, as the -1 expected at the end would otherwise prove
    // nothing.
    ASSERT_EQ(100.0, RecordedPercent("win.first"));
    LogCapture capture;
    m_Service->ResetAchievements();
    Drain();
    EXPECT_TRUE(capture.Contains("Game Center: achievements reset"));
    EXPECT_EQ(-1.0, RecordedPercent("win.first"));
}

TEST_F(GameCenterServiceTest, WithoutGameCenterSignInFailsAndReportsWait)
{
    gamekit::SetFrameworkAvailable(false);
    LogCapture capture;
    // No Drain follows: with the framework unavailable the failure is reported within the call,
    // without passing through the callback queue.
    m_Service->Login();
    EXPECT_TRUE(capture.Contains("Game Center: authentication failed"));
    IntSetting* rating = MakeScore("rating");
    rating->SetRaw(5);
    m_Service->ReportScore(rating);
    EXPECT_EQ("rating&5;", Stored("offlineScoreReports"));
}

// One stored text with what each of the two parsers should make of it, since achievements take
// decimal values and scores whole numbers.
struct ParseCase
{
    const char* text;
    const char* achievements; // the parsed map written back; null: not checked
    const char* scores;
};

TEST_F(GameCenterServiceTest, QueueTextIsReadRecordByRecordSkippingMalformedOnes)
{
    // Records end at ";" and need exactly one "&", so "b" and "c&2&3" are skipped while "a&1"
    // beside them is read. Spaces stay in the identifier but not in the value: " x & 7 " gives " x
    // &7". Scores refuse 33.5 and 1e2, which achievements accept; both refuse 1,5, nan and inf.
    // One past the largest 64-bit number is skipped, not clamped. Of two records with the same
    // identifier the later wins, and an empty identifier or value drops the record.
    const ParseCase cases[] = {
        {"a&1;b;c&2&3", "a&1;", "a&1;"},
        {"", "", ""},
        {";;;&;", "", ""},
        {"a&50;b&33.5;", "a&50;b&33.5;", "a&50;"},
        {" x & 7 ;y&+8", " x &7;y&8;", " x &7;y&8;"},
        {"p&1e2;q&-0.5;r&1,5;s&nan;t&inf", "p&100;q&-0.5;", ""},
        {"n&9223372036854775807;m&9223372036854775808;o&-9223372036854775808", nullptr,
         "n&9223372036854775807;o&-9223372036854775808;"},
        {"d&1;d&2", "d&2;", "d&2;"},
        {"&5;k&", "", ""},
    };
    for (const ParseCase& c : cases)
    {
        // The case with 64-bit limits has no expected achievements, as a double cannot hold such
        // numbers exactly.
        if (c.achievements != nullptr)
        {
            EXPECT_EQ(c.achievements,
                      OfflineReportQueue::FormatAchievements(OfflineReportQueue::ParseAchievements(c.text)))
                << c.text;
        }
        EXPECT_EQ(c.scores, OfflineReportQueue::FormatScores(OfflineReportQueue::ParseScores(c.text))) << c.text;
    }
}

TEST_F(GameCenterServiceTest, IdentifiersThatCannotBeStoredAreRefused)
{
    LogCapture capture;
    EXPECT_TRUE(OfflineReportQueue::PutScore(osk::NewString("ok"), 1));
    // ";" and "&" are the separators of the stored text, so an identifier containing one would be
    // read back as something else. An empty one would be skipped on reading.
    for (const char* bad : {"a;b", "a&b", ""})
    {
        EXPECT_FALSE(OfflineReportQueue::PutScore(osk::NewString(bad), 2)) << bad;
        EXPECT_FALSE(OfflineReportQueue::PutAchievement(osk::NewString(bad), 2.0)) << bad;
    }
    EXPECT_TRUE(capture.Contains("cannot queue a report"));
    // The refused reports leave the record queued before them unchanged.
    EXPECT_EQ("ok&1;", Stored("offlineScoreReports"));
    EXPECT_EQ("<absent>", Stored("offlineAchievementReports"));
}

} // namespace

namespace gametests
{
// GameTests.AnswerLog: callbacks of the platform's requests, logged in the order they run.
struct AnswerLog : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::String> name;
    // Writes to a log shared by all the answers, so the order of entries is the order in which
    // callbacks ran. Tests clear it first, because it carries over between them.
    void OnAnswer(bool success) { Log().push_back(osk::ToUtf8(name) + (success ? " true" : " false")); }
};

OSK_DEFINE_CLASS(AnswerLog, kImageName, kNamespace)
{
    OSK_FIELD(name);
    OSK_METHOD(OnAnswer, "success");
}

// GameTests.AchievementsReceiver: keeps the achievements a load answered with.
struct AchievementsReceiver : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::Array> received;
    // Keeps the array itself, so a test can examine the loaded records after the callback has
    // returned.
    void OnLoaded(osk::Array* achievements) { received = achievements; }
};

OSK_DEFINE_CLASS(AchievementsReceiver, kImageName, kNamespace)
{
    OSK_FIELD(received);
    OSK_METHOD(OnLoaded, "achievements");
}
} // namespace gametests

namespace
{
// The delegate is bound to its own AnswerLog, which carries the name, so one callback method can
// serve several requests and still tell them apart.
osk::Delegate* Answer(const char* name)
{
    auto* log = static_cast<gametests::AnswerLog*>(osk::AllocateObject(gametests::AnswerLog::GetClass()));
    log->name = osk::NewString(name);
    return osk::NewDelegate(osk::Corlib().multicastDelegate, log,
                            osk::detail::g_DeclaredMethod<&gametests::AnswerLog::OnAnswer>);
}

TEST_F(GameCenterServiceTest, QueuedAnswersReachScriptsOnePerFrameOldestFirst)
{
    SignIn();
    gametests::Log().clear();
    namespace social = TevraEngine::SocialPlatforms;
    social::SocialFacade::ReportScore(1, osk::NewString("a"), Answer("a"));
    social::SocialFacade::ReportScore(2, osk::NewString("b"), Answer("b"));
    social::SocialFacade::ReportScore(3, osk::NewString("c"), Answer("c"));
    EXPECT_EQ(3u, GetQueuedGameCenterCallbackCount());
    // Nothing in the test keeps the three delegates, so a queue that failed to hold them would
    // lose them here, before the first is run.
    osk::Collect(); // the callbacks are held by the queue alone
    for (const char* expected : {"a true", "b true", "c true"})
    {
        ExecuteGameCenterCallbacks();
        // Fatal, because calling back() on an empty log is undefined.
        ASSERT_FALSE(gametests::Log().empty());
        EXPECT_EQ(expected, gametests::Log().back());
    }
    EXPECT_EQ(3u, gametests::Log().size());
    // A frame with an empty queue must pass without running an earlier callback again.
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(3u, gametests::Log().size());
}

TEST_F(GameCenterServiceTest, SignedOutRequestsAnswerAtOnceWithoutReachingGameCenter)
{
    namespace social = TevraEngine::SocialPlatforms;
    gametests::Log().clear();
    LogCapture capture;
    social::SocialFacade::ReportScore(1000, osk::NewString("rating"), Answer("score"));
    social::SocialFacade::ReportProgress(osk::NewString("win"), 10.0, Answer("progress"));
    // Both answers are in the log with no Drain in between, so they were given inside the calls
    // and in the order of the requests.
    EXPECT_EQ((std::vector<std::string>{"score false", "progress false"}), gametests::Log());
    const std::string text = capture.Text();
    size_t messages = 0;
    // Searching on from one past the last hit counts each message once; two requests should give
    // two messages.
    for (size_t at = text.find("not authenticated"); at != std::string::npos; at = text.find("not authenticated", at + 1))
        ++messages;
    EXPECT_EQ(2u, messages) << text;
    EXPECT_EQ(0u, GetQueuedGameCenterCallbackCount());
    EXPECT_TRUE(gamekit::GetRecord().scores.empty());
}

TEST_F(GameCenterServiceTest, OnlyTheLastOfTwoSignInRequestsIsAnswered)
{
    namespace social = TevraEngine::SocialPlatforms;
    SetPlayer(gamekit::PlayerState::SignsIn);
    gamekit::SetHoldAnswers(true);
    gametests::Log().clear();
    social::ILocalPlayer* player = social::SocialFacade::get_LocalPlayer();
    osk::CallVirtual<&social::ILocalPlayer::Authenticate>(player, Answer("first"));
    // Made while the first request is still unanswered. The second callback takes its place, and
    // the first is dropped without even a false.
    osk::CallVirtual<&social::ILocalPlayer::Authenticate>(player, Answer("second"));
    gamekit::DeliverHeldAnswers();
    Drain();
    EXPECT_EQ((std::vector<std::string>{"second true"}), gametests::Log());
    EXPECT_TRUE(osk::CallVirtual<&social::ILocalPlayer::get_authenticated>(player));
    // The local player was filled in from Game Center.
    auto* local = gc::GameCenterPlatform::GetLocalPlayer();
    EXPECT_EQ(kPlayer, osk::ToUtf8(local->playerID));
    EXPECT_EQ("Player", osk::ToUtf8(local->alias));
}

TEST_F(GameCenterServiceTest, AProgressNotAboveWhatGameCenterHoldsIsAnsweredFalseWithoutARequest)
{
    SignIn();
    namespace social = TevraEngine::SocialPlatforms;
    gametests::Log().clear();
    social::SocialFacade::ReportProgress(osk::NewString("win"), 40.0, Answer("first"));
    Drain();
    // With answers held, a request that did go out would show up in the held count, so a count of
    // 0 proves that none was made.
    gamekit::SetHoldAnswers(true);
    social::SocialFacade::ReportProgress(osk::NewString("win"), 40.0, Answer("same"));
    social::SocialFacade::ReportProgress(osk::NewString("win"), 30.0, Answer("lower"));
    EXPECT_EQ(0u, gamekit::HeldAnswerCount()) << "no request was made";
    Drain();
    // An equal value counts as no improvement, just like a lower one: 40 after 40 and 30 after 40
    // are both answered false.
    EXPECT_EQ((std::vector<std::string>{"first true", "same false", "lower false"}), gametests::Log());
}

TEST_F(GameCenterServiceTest, LoadedAchievementsArriveAsRecords)
{
    SignIn();
    namespace social = TevraEngine::SocialPlatforms;
    // A report may come without a callback; it is still recorded.
    social::SocialFacade::ReportProgress(osk::NewString("win"), 100.0, nullptr);
    social::SocialFacade::ReportProgress(osk::NewString("half"), 50.0, nullptr);
    Drain();
    auto* receiver =
        static_cast<gametests::AchievementsReceiver*>(osk::AllocateObject(gametests::AchievementsReceiver::GetClass()));
    social::SocialFacade::LoadAchievements(
        osk::NewDelegate(osk::Corlib().multicastDelegate, receiver,
                         osk::detail::g_DeclaredMethod<&gametests::AchievementsReceiver::OnLoaded>));
    osk::Array* received = receiver->received;
    // Checked without a Drain after the load: this answer comes within the call, unlike those of
    // the reports above.
    ASSERT_NE(nullptr, received) << "delivered at once";
    ASSERT_EQ(2u, received->length);
    auto* first = osk::ArrayElements<social::AchievementRecord*>(received)[0];
    auto* second = osk::ArrayElements<social::AchievementRecord*>(received)[1];
    // "half" comes first although "win" was reported first, so the records do not follow the order
    // of reporting.
    EXPECT_EQ("half", osk::ToUtf8(first->identifier));
    // An achievement counts as completed at 100 percent: 50 is not, 100 is.
    EXPECT_FALSE(first->completed);
    EXPECT_EQ(50.0, first->percentComplete);
    EXPECT_EQ("win", osk::ToUtf8(second->identifier));
    EXPECT_TRUE(second->completed);
    EXPECT_EQ(5000, second->lastReportedDate);
}

TEST_F(GameCenterServiceTest, TheClientAddsProgressOnTopOfTheLoadedAchievements)
{
    SetPlayer(gamekit::PlayerState::SignedIn);
    namespace social = TevraEngine::SocialPlatforms;
    social::SocialFacade::get_LocalPlayer(); // signed in from the start: filled in on first use
    social::SocialFacade::ReportProgress(osk::NewString("win"), 30.0, nullptr);
    social::SocialFacade::ReportProgress(osk::NewString("done"), 100.0, nullptr);
    Drain();

    Game::GameCenterClient* client = Game::GameCenterClient::Instance();
    EXPECT_EQ(client, Game::GameCenterClient::Instance());
    // Loads the cache that the lookups below read. Loading has to wait until the two reports are
    // delivered, or they would be missing from it.
    client->LoadAchievements();
    ASSERT_NE(nullptr, client->GetCache());
    EXPECT_EQ(2u, client->GetCache()->length);
    EXPECT_TRUE(client->IsCompleted(osk::NewString("done")));
    EXPECT_FALSE(client->IsCompleted(osk::NewString("win")));
    EXPECT_EQ(nullptr, client->FindAchievement(osk::NewString("other")));

    // Adds 20 to the 30 held, so 50 is sent. The return value says whether the progress is already
    // known to be in, which it is not before the queue is run.
    EXPECT_FALSE(client->AddProgress(osk::NewString("win"), 20.0f)) << "answered on a later frame";
    Drain();
    EXPECT_EQ(50.0, RecordedPercent("win"));
    // Returns true straight away because the cache has this one as completed; the empty callback
    // queue confirms that nothing was sent.
    EXPECT_TRUE(client->ReportProgress(osk::NewString("done"), 10.0f)) << "complete: nothing to send";
    EXPECT_EQ(0u, GetQueuedGameCenterCallbackCount());

    SetPlayer(gamekit::PlayerState::SignedOut);
    // Changing the player's state is not enough by itself; the local player has to be filled in
    // again before the client sees the sign-out.
    gc::GameCenterPlatform::PopulateLocalUser();
    LogCapture capture;
    EXPECT_FALSE(client->ReportProgress(osk::NewString("win"), 90.0f));
    EXPECT_TRUE(capture.Contains("not reported without sign-in"));
}
// The main menu's Game Center button is enabled exactly while the player is signed in, checked on
// the first frame and every tenth after it, and only touched when that changes.
TEST_F(GameCenterServiceTest, TheMenusGameCenterButtonFollowsTheSignInEveryTenthFrame)
{
    auto* menu = AddGame<Game::MainMenuScreen>(*MakeGameObject("Menu"), "MainMenuScreen");
    menu->slot3 = AddGame<Game::UiButton>(*MakeGameObject("Game Center"), "UiButton");
    auto* look = AddTestScript<gametests::DisabledLook>(*MakeGameObject("Look"), "DisabledLook");
    menu->slot3->look = look;
    // The menu polls once a frame; its start-up (sound, music) is not part of this.
    auto frames = [menu](int count)
    {
        // Calls the poll directly, so each step counts as exactly one frame for the tenth-frame
        // rule.
        for (int i = 0; i < count; ++i)
            menu->PollGameCenter();
    };
    frames(1);
    EXPECT_TRUE(menu->slot3->IsDisabled());
    // The first check disables the button even though nobody has signed in or out yet, which is
    // the first touch of the look.
    EXPECT_EQ(look->calls, 1);
    // Brings the total to 26 frames, with further checks on frames 11 and 21 that find nothing
    // new.
    frames(25);
    EXPECT_EQ(look->calls, 1) << "no change, no call";

    SetPlayer(gamekit::PlayerState::SignsIn);
    m_Service->Login();
    Drain();
    // Ends on frame 30. The sign-in is already complete, but the next check is due on frame 31.
    frames(4);
    EXPECT_TRUE(menu->slot3->IsDisabled()) << "not before the next tenth frame";
    frames(1);
    EXPECT_FALSE(menu->slot3->IsDisabled());
    // Two calls in all: disabled on frame 1 and enabled on frame 31.
    EXPECT_EQ(look->calls, 2);
    // Covers the checks on frames 41, 51 and 61, none of which finds a change.
    frames(30);
    EXPECT_EQ(look->calls, 2);
}
} // namespace

// Stored settings: progress clamped to 0..1 and scores stored as given, keys not created by reads,
// clears without reports, and the settings service forwarding changes of the settings it knows to
// the social service (and nothing without one).
#include <gtest/gtest.h>
#include <string>
#include "Game/Screens/Services/SettingsService.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace gametests
{
// GameTests.RecordingSocialService: logs each call with the setting's key and stored value.
struct RecordingSocialService : Game::SocialService
{
    OSK_CLASS(Game::SocialService);
    void Authenticate() { Log().push_back("authenticate"); }
    void ShowInterface() { Log().push_back("show"); }
    void ReportScore(Game::IntSetting* setting)
    {
        Log().push_back("score " + osk::ToUtf8(setting->key) + " " + std::to_string(setting->Get()));
    }
    void ReportProgress(Game::FloatSetting* setting)
    {
        // The value is read back from the setting during the report, so a report sent before the
        // value was stored would log the old one. std::to_string writes six decimals, which is why
        // 0.5 appears as "0.500000" in the expected lines.
        Log().push_back("progress " + osk::ToUtf8(setting->key) + " " + std::to_string(setting->Get()));
    }
    void ResetAchievements() { Log().push_back("reset"); }
};

OSK_DEFINE_CLASS(RecordingSocialService, kImageName, kNamespace)
{
    // The methods are registered as virtual, as those of the base are, so that calls the service
    // makes through a SocialService arrive at this recorder.
    OSK_METHOD(Authenticate, osk::kVirtual);
    OSK_METHOD(ShowInterface, osk::kVirtual);
    OSK_METHOD(ReportScore, "setting", osk::kVirtual);
    OSK_METHOD(ReportProgress, "setting", osk::kVirtual);
    OSK_METHOD(ResetAchievements, osk::kVirtual);
}
} // namespace gametests

namespace
{
using Game::FloatSetting;
using Game::IntSetting;
using Game::SettingsService;
using TevraEngine::PlayerPrefs;
typedef std::vector<std::string> Lines;

class SettingsServiceTest : public StoredProgressTest
{
protected:
    FloatSetting* MakeAchievement(const char* key)
    {
        auto* setting = AddGame<FloatSetting>(*MakeGameObject(key), "FloatSetting");
        // The key decides where the value is stored, so two settings given the same key would
        // share one value. The object's name is only a label here.
        setting->key = osk::NewString(key);
        return setting;
    }
    IntSetting* MakeScore(const char* key)
    {
        auto* setting = AddGame<IntSetting>(*MakeGameObject(key), "IntSetting");
        setting->key = osk::NewString(key);
        return setting;
    }
    // A service over the settings, with a recording social service unless told otherwise.
    SettingsService* MakeService(std::initializer_list<FloatSetting*> achievements,
                                 std::initializer_list<IntSetting*> scores, bool withSocial = true)
    {
        // The arrays and the social service are assigned after the component is added, so a test
        // has to run a frame after this call before it expects reports. The "authenticate" line
        // shows that the service has started.
        auto* service = AddGame<SettingsService>(*MakeGameObject("Settings"), "SettingsService");
        service->achievements = osk::NewArray(FloatSetting::GetClass(), static_cast<int64_t>(achievements.size()));
        // Entries keep their place, nulls included: {nullptr, progress, gone} fills 0, 1 and 2.
        // The log lines about empty entries are checked against these positions.
        int i = 0;
        for (FloatSetting* setting : achievements)
            osk::ArrayElements<FloatSetting*>(service->achievements)[i++] = setting;
        service->scores = osk::NewArray(IntSetting::GetClass(), static_cast<int64_t>(scores.size()));
        i = 0;
        for (IntSetting* setting : scores)
            osk::ArrayElements<IntSetting*>(service->scores)[i++] = setting;
        if (withSocial)
            service->socialService = AddTestScript<gametests::RecordingSocialService>(
                *MakeGameObject("Social"), "RecordingSocialService");
        return service;
    }
};

TEST_F(SettingsServiceTest, ProgressIsStoredWithinNothingAndOne)
{
    // One setting goes through the cases in order, so completeness must also be lost again: 1.5 is
    // stored as 1 and complete, then -0.2 is stored as 0 and is not. The stored values are exact
    // in binary, which allows comparing floats with EXPECT_EQ.
    const struct
    {
        float value;
        float stored;
        bool complete;
    } cases[] = {{1.5f, 1.0f, true}, {-0.2f, 0.0f, false}, {0.25f, 0.25f, false}, {1.0f, 1.0f, true}};
    FloatSetting* setting = MakeAchievement("ach.first");
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "set " << test.value);
        setting->Set(test.value);
        EXPECT_EQ(setting->Get(), test.stored);
        EXPECT_EQ(setting->IsComplete(), test.complete);
    }
}

TEST_F(SettingsServiceTest, ReadingANeverWrittenKeyGivesNothingAndCreatesNoKey)
{
    FloatSetting* progress = MakeAchievement("ach.never");
    IntSetting* score = MakeScore("board.never");
    // The reads come before the HasKey checks on purpose: a Get that wrote its default value back
    // would leave a key behind for them to find.
    EXPECT_EQ(progress->Get(), 0.0f);
    EXPECT_EQ(score->Get(), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(osk::NewString("ach.never")));
    EXPECT_FALSE(PlayerPrefs::HasKey(osk::NewString("board.never")));
}

TEST_F(SettingsServiceTest, ScoresAreStoredUnclampedAndSurviveARestart)
{
    IntSetting* score = MakeScore("board.rating");
    score->Set(-5);
    EXPECT_EQ(score->Get(), -5);
    score->Set(1234567);
    // The store is restarted between writing and reading, so the second value has to come from
    // what the store kept and not from a copy held in memory.
    RestartStore();
    EXPECT_EQ(score->Get(), 1234567);
}

TEST_F(SettingsServiceTest, ChangesOfKnownSettingsAreReportedAfterTheyAreStored)
{
    FloatSetting* known = MakeAchievement("ach.known");
    FloatSetting* unknown = MakeAchievement("ach.unknown");
    IntSetting* score = MakeScore("board.known");
    MakeService({known}, {score});
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), Lines{"authenticate"});

    // The same value is set twice and both calls are reported, so Set does not compare with the
    // stored value first.
    known->Set(0.5f);
    known->Set(0.5f);
    // This setting is in neither array of the service. Its value is stored, as the last check
    // shows, but no line may name it.
    unknown->Set(0.75f);
    score->Set(42);
    // SetRaw stores without a report, so no line with 0.9 follows. Code that must not tell the
    // social service uses it in place of Set.
    known->SetRaw(0.9f);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"progress ach.known 0.500000", "progress ach.known 0.500000",
                                           "score board.known 42"}));
    EXPECT_EQ(unknown->Get(), 0.75f);
}

// The menu entered again brings a service of its own: the kept one stays the only one reporting.
TEST_F(SettingsServiceTest, AServiceOfALaterSceneLeavesTheKeptOneInCharge)
{
    FloatSetting* known = MakeAchievement("ach.kept");
    SettingsService* kept = MakeService({known}, {});
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), Lines{"authenticate"});

    // The second service lists the same setting and has a recorder of its own, writing to the same
    // log. If it took part, there would be a second "authenticate", and the Set below would give
    // two progress lines.
    MakeService({known}, {});
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    EXPECT_EQ(SettingsService::Instance(), kept);
    known->Set(0.5f);
    EXPECT_EQ(gametests::TakeLog(), Lines{"progress ach.kept 0.500000"});
}

TEST_F(SettingsServiceTest, ResettingAchievementsClearsThemLocallyThenAtTheService)
{
    FloatSetting* first = MakeAchievement("ach.a");
    FloatSetting* second = MakeAchievement("ach.b");
    IntSetting* score = MakeScore("board.b");
    SettingsService* service = MakeService({first, second}, {score});
    RunFrame();
    // SetRaw puts the keys into the store without adding reports, so the HasKey checks after the
    // reset show a real removal. The TakeLog below then drops the "authenticate" line of the
    // start.
    first->SetRaw(1.0f);
    second->SetRaw(0.5f);
    score->SetRaw(90);
    gametests::TakeLog();

    service->ResetAchievements();
    EXPECT_EQ(gametests::TakeLog(), Lines{"reset"});
    // The reset removes the keys themselves and does not just write 0. The score keeps its 90,
    // since the two kinds of setting are reset by separate calls.
    EXPECT_FALSE(PlayerPrefs::HasKey(osk::NewString("ach.a")));
    EXPECT_FALSE(PlayerPrefs::HasKey(osk::NewString("ach.b")));
    EXPECT_EQ(score->Get(), 90);

    // Unlike the reset of achievements, this one sends nothing to the social service: the score
    // goes from 90 to 0 and the log stays empty.
    service->ResetLeaderboards();
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    EXPECT_EQ(score->Get(), 0);
}

// Empty entries in the service's arrays (a setting removed from the scene, say) are skipped with
// a log line; the other settings are served as ever.
TEST_F(SettingsServiceTest, EmptyEntriesOfTheArraysAreSkippedWithALog)
{
    FloatSetting* progress = MakeAchievement("ach.a");
    FloatSetting* gone = MakeAchievement("ach.gone");
    IntSetting* score = MakeScore("board.b");
    SettingsService* service = MakeService({nullptr, progress, gone}, {score, nullptr});
    // The object is destroyed after the array was built, so entry 2 still refers to a destroyed
    // component while entry 0 is a plain null. The service has to treat both as empty.
    TevraEngine::Object::DestroyImmediate(TevraEngine::Component::get_gameObject(gone));
    // The capture has to be open before the frame, because the service writes its lines about
    // empty entries while it starts.
    LogCapture capture;
    RunFrame();
    EXPECT_TRUE(capture.Contains("SettingsService: entry 0 of achievements is empty; skipped"));
    EXPECT_TRUE(capture.Contains("SettingsService: entry 2 of achievements is empty; skipped"));
    EXPECT_TRUE(capture.Contains("SettingsService: entry 1 of scores is empty; skipped"));
    EXPECT_EQ(gametests::TakeLog(), Lines{"authenticate"});
    progress->Set(0.5f);
    score->Set(7);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"progress ach.a 0.500000", "score board.b 7"}));
    // Both resets meet the same empty entries again and must get past them to reach the valid
    // ones, which read 0 afterwards.
    service->ResetAchievements();
    service->ResetLeaderboards();
    EXPECT_EQ(gametests::TakeLog(), Lines{"reset"});
    EXPECT_EQ(progress->Get(), 0.0f);
    EXPECT_EQ(score->Get(), 0);
}

TEST_F(SettingsServiceTest, WithoutASocialServiceSettingsStillStoreTheirValues)
{
    FloatSetting* setting = MakeAchievement("ach.alone");
    SettingsService* service = MakeService({setting}, {}, false);
    RunFrame();
    setting->Set(0.3f);
    service->ShowSocialInterface();
    // With no social service there is nothing to tell, but the stored 0.3 is still cleared, so the
    // last read gives 0.
    service->ResetAchievements();
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    EXPECT_EQ(setting->Get(), 0.0f);
}
} // namespace

// Leaderboards, score loads and player loads from script code down to the Game Center stand-in's
// record: what the records hold after an answer, when the callbacks run, the loading state,
// refusals while signed out or for a query of the wrong kind, and handles disposed mid-load.
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "Modules/GameCenter/GameCenter.h"
#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameCenterLeaderboardHandle.h"
#include "Modules/GameCenter/GameCenterModule.h"
#include "Platform/GameKit/GameKitState.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"
#include "ScriptApi/GameCenterModule/SocialFacade.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace gamecentertests
{
namespace sp = TevraEngine::SocialPlatforms;

// What the callbacks were called with, as text.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

std::string Text(const osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : "<null>";
}

std::string ScoreText(const sp::ScoreRecord* score)
{
    if (score == nullptr)
        return "<null>";
    return Text(score->playerID) + ":" + Text(score->formattedValue) + "@" + std::to_string(score->rank) + "/" +
           Text(score->leaderboardIdentifier);
}

// Mechs.Tests.GameCenterCallbacks: the script callbacks of the tests.
struct GameCenterCallbacks : osk::Object
{
    OSK_CLASS(osk::Object);

    static void OnDone(bool success) { Calls().push_back(success ? "done true" : "done false"); }
    static void OnScores(osk::Array* scores)
    {
        std::string text = "scores";
        for (uintptr_t i = 0; scores != nullptr && i < scores->length; ++i)
            text += " " + ScoreText(osk::ArrayElements<sp::ScoreRecord*>(scores)[i]);
        Calls().push_back(text);
    }
    static void OnProfiles(osk::Array* profiles)
    {
        std::string text = "profiles";
        for (uintptr_t i = 0; profiles != nullptr && i < profiles->length; ++i)
        {
            const sp::PlayerProfile* profile = osk::ArrayElements<sp::PlayerProfile*>(profiles)[i];
            text += " " + Text(profile->playerID) + ":" + Text(profile->alias) + (profile->isFriend ? ":friend" : "");
        }
        Calls().push_back(text);
    }
    // Each profile's image as "<id>:<width>x<height>" of its engine texture ("none" without).
    static void OnProfileImages(osk::Array* profiles)
    {
        std::string text = "images";
        for (uintptr_t i = 0; profiles != nullptr && i < profiles->length; ++i)
        {
            const sp::PlayerProfile* profile = osk::ArrayElements<sp::PlayerProfile*>(profiles)[i];
            text += " " + Text(profile->playerID) + ":" + TextureSize(profile->image.Get());
        }
        Calls().push_back(text);
    }
    static std::string TextureSize(osk::Object* image)
    {
        const Texture2D* texture =
            dynamic_cast<Texture2D*>(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(image)));
        if (texture == nullptr)
            return "none";
        return std::to_string(texture->GetDataWidth()) + "x" + std::to_string(texture->GetDataHeight());
    }
};

// Mechs.Tests.OtherQuery: a leaderboard query that is not the platform's record.
struct OtherQuery : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::String* get_id() { return osk::NewString("rating"); }
    int32_t get_playerScope() { return 0; }
    sp::ScoreRange get_range() { return sp::ScoreRange{1, 10}; }
    int32_t get_timeScope() { return 2; }
};

OSK_DEFINE_CLASS(GameCenterCallbacks, TevraEngine::kGameCenterModuleImageName, "Mechs.Tests")
{
    OSK_METHOD(OnDone, "success");
    OSK_METHOD(OnScores, "scores");
    OSK_METHOD(OnProfiles, "profiles");
    OSK_METHOD(OnProfileImages, "profiles");
}

OSK_DEFINE_CLASS(OtherQuery, TevraEngine::kGameCenterModuleImageName, "Mechs.Tests")
{
    d.Implements<sp::ILeaderboardQuery>();
    OSK_METHOD(get_id, osk::kVirtual);
    OSK_METHOD(get_playerScope, osk::kVirtual);
    OSK_METHOD(get_range, osk::kVirtual);
    OSK_METHOD(get_timeScope, osk::kVirtual);
}
} // namespace gamecentertests

namespace
{
using gamecentertests::Calls;
using gamecentertests::GameCenterCallbacks;
using gamecentertests::ScoreText;
using gamecentertests::Text;
namespace sp = TevraEngine::SocialPlatforms;
namespace gc = TevraEngine::SocialPlatforms::GameCenter;

constexpr int64_t kNow = 10000000;
constexpr int64_t kDay = 86400;

class GameCenterLeaderboardTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {TevraEngine::kGameCenterModuleImageName}; }
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        char folder[] = "/tmp/tevra-gamecenter-tests-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        RegisterGameCenterModule();
        gamekit::ResetStandIn();
        gamekit::SetNow(kNow);
        std::ofstream(RecordPath()) << "tevra-gamekit-record 1\n"
                                       "player\tG:2\tAna\n"
                                       "player\tG:3\tBo\n"
                                       "score\tG:1000000001\trating\t1200\t" +
                                           std::to_string(kNow - 10) +
                                           "\n"
                                           "score\tG:2\trating\t1500\t" +
                                           std::to_string(kNow - 3 * kDay) +
                                           "\n"
                                           "score\tG:3\trating\t1200\t" +
                                           std::to_string(kNow - 30 * kDay) +
                                           "\n"
                                           "score\tG:4\trating\t900\t" +
                                           std::to_string(kNow - 100) + "\n";
        gamekit::SetRecordPath(RecordPath());
        ResetGameCenterBackEnd();
        // A fresh run: no platform and no local player yet, no requests made.
        osk::StoreReference(&sp::PlatformHolder::s_Instance, static_cast<sp::ISocialService*>(nullptr));
        osk::StoreReference(&gc::GameCenterPlatform::s_LocalPlayer, static_cast<sp::LocalPlayer*>(nullptr));
        osk::StoreReference(&gc::GameCenterPlatform::s_Leaderboards, static_cast<osk::ListObject*>(nullptr));
        osk::StoreReference(&gc::GameCenterPlatform::s_Users, static_cast<osk::Array*>(nullptr));
        Calls().clear();
        SignIn(gamekit::PlayerState::SignedIn);
    }
    void TearDown() override
    {
        ResetGameCenterBackEnd();
        gamekit::ResetStandIn();
        unlink(RecordPath().c_str());
        rmdir(m_Folder.c_str());
        EngineObjectsTest::TearDown();
    }

    static void SignIn(gamekit::PlayerState state)
    {
        gamekit::PlayerSettings settings;
        settings.state = state;
        gamekit::SetPlayer(settings);
        if (sp::PlatformHolder::s_Instance != nullptr)
            gc::GameCenterPlatform::PopulateLocalUser();
    }
    // The platform, made on first use as scripts get it; the local player is filled in.
    static gc::GameCenterPlatform* Platform()
    {
        auto* platform = reinterpret_cast<gc::GameCenterPlatform*>(sp::PlatformHolder::get_Instance());
        gc::GameCenterPlatform::GetLocalPlayer();
        return platform;
    }
    template <auto F>
    static osk::Delegate* Callback()
    {
        return osk::NewDelegate(osk::Corlib().multicastDelegate, nullptr, osk::detail::g_DeclaredMethod<F>);
    }
    static int Drain()
    {
        int frames = 0;
        for (; GetQueuedGameCenterCallbackCount() > 0 && frames < 100; ++frames)
            ExecuteGameCenterCallbacks();
        return frames;
    }
    static sp::LeaderboardRecord* Board(int32_t from, int32_t count)
    {
        sp::LeaderboardRecord* record = gc::GameCenterPlatform::NewLeaderboard();
        record->set_id(osk::NewString("rating"));
        record->set_range(sp::ScoreRange{from, count});
        return record;
    }
    static osk::Array* Strings(const std::vector<const char*>& texts)
    {
        osk::Array* array = osk::NewArray(osk::Corlib().string, static_cast<int64_t>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            osk::SetArrayElement(array, static_cast<int64_t>(i), osk::NewString(texts[i]));
        return array;
    }
    static std::string Scores(const sp::LeaderboardRecord* record)
    {
        std::string text;
        for (uintptr_t i = 0; record->scores != nullptr && i < record->scores->length; ++i)
            text += (text.empty() ? "" : " ") + ScoreText(osk::ArrayElements<sp::ScoreRecord*>(record->scores)[i]);
        return text;
    }

    std::string RecordPath() const { return m_Folder + "/record.txt"; }

    std::string m_Folder;
};

TEST_F(GameCenterLeaderboardTest, ANewLeaderboardRecordAsksForTheTopTenOfAllTimeWithoutAPlayerFilter)
{
    sp::LeaderboardRecord* record = gc::GameCenterPlatform::NewLeaderboard();
    EXPECT_EQ(1, record->get_range().from);
    EXPECT_EQ(10, record->get_range().count);
    EXPECT_EQ(0, record->get_playerScope());
    EXPECT_EQ(2, record->get_timeScope());
    EXPECT_EQ(0u, record->get_playerIDs()->length);
    EXPECT_EQ(0u, record->scores->length);
    EXPECT_EQ("0:@-1/unknown", ScoreText(record->localPlayerScore));

    record->set_id(osk::NewString("rating"));
    Platform()->LoadLeaderboardScores(reinterpret_cast<sp::ILeaderboardQuery*>(record),
                                      Callback<&GameCenterCallbacks::OnDone>());
    Drain();
    // An empty filter went as none: every player's score came back.
    EXPECT_EQ("G:2:1500@1/rating G:3:1200@2/rating G:1000000001:1200@3/rating G:4:900@4/rating", Scores(record));
}

TEST_F(GameCenterLeaderboardTest, ALeaderboardAnswerFillsTheRecordAtOnceAndRunsTheCallbackOnTheNextFrame)
{
    sp::LeaderboardRecord* record = Board(2, 2);
    Platform()->LoadLeaderboardScores(reinterpret_cast<sp::ILeaderboardQuery*>(record),
                                      Callback<&GameCenterCallbacks::OnDone>());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(1u, GetQueuedGameCenterCallbackCount());
    osk::Collect();
    EXPECT_EQ("G:3:1200@2/rating G:1000000001:1200@3/rating", Scores(record));
    EXPECT_EQ("G:1000000001:1200@3/rating", ScoreText(record->localPlayerScore));
    EXPECT_EQ(kNow - 10, record->localPlayerScore->date);
    EXPECT_EQ(4u, record->maxRange);
    EXPECT_EQ("rating", Text(record->title));
    EXPECT_EQ(1, gc::GameCenterPlatform::s_Leaderboards->size);

    EXPECT_EQ(1, Drain());
    EXPECT_EQ(std::vector<std::string>{"done true"}, Calls());
    EXPECT_FALSE(Platform()->IsLeaderboardLoading(reinterpret_cast<sp::ILeaderboardQuery*>(record)));
}

TEST_F(GameCenterLeaderboardTest, APlayerFilterChoosesThosePlayersScores)
{
    sp::LeaderboardRecord* record = Board(1, 10);
    record->playerIDs = Strings({"G:3", "G:9", "G:1000000001"});
    Platform()->LoadLeaderboardScores(reinterpret_cast<sp::ILeaderboardQuery*>(record),
                                      Callback<&GameCenterCallbacks::OnDone>());
    Drain();
    EXPECT_EQ("G:3:1200@1/rating G:1000000001:1200@2/rating", Scores(record));
    EXPECT_EQ(2u, record->maxRange);
    EXPECT_EQ(std::vector<std::string>{"done true"}, Calls());
}

TEST_F(GameCenterLeaderboardTest, ARequestIsLoadingOnlyOnceItsLeaderboardIsBuiltAndUntilItAnswers)
{
    gamekit::SetHoldAnswers(true);
    sp::LeaderboardRecord* record = Board(1, 10);
    record->playerIDs = Strings({"G:2"});
    auto* query = reinterpret_cast<sp::ILeaderboardQuery*>(record);
    auto* unused = reinterpret_cast<sp::ILeaderboardQuery*>(Board(1, 10));
    Platform()->LoadLeaderboardScores(query, Callback<&GameCenterCallbacks::OnDone>());
    EXPECT_FALSE(Platform()->IsLeaderboardLoading(query)) << "the player list is still loading";
    ASSERT_EQ(1u, gamekit::HeldAnswerCount());

    // The player list comes back: the leaderboard is built and its scores are asked for.
    EXPECT_EQ(1u, gamekit::DeliverHeldAnswers(1));
    EXPECT_TRUE(Platform()->IsLeaderboardLoading(query));
    EXPECT_EQ(1u, gamekit::DeliverHeldAnswers());
    EXPECT_FALSE(Platform()->IsLeaderboardLoading(query));
    EXPECT_FALSE(Platform()->IsLeaderboardLoading(unused)) << "a record never used in a query";
    EXPECT_EQ("G:2:1500@1/rating", Scores(record));
    Drain();
    EXPECT_EQ(std::vector<std::string>{"done true"}, Calls());
}

TEST_F(GameCenterLeaderboardTest, RefusalsWhileSignedOutAndForFailedOrForeignQueries)
{
    gc::GameCenterPlatform* platform = Platform();
    SignIn(gamekit::PlayerState::SignedOut);
    sp::LeaderboardRecord* record = Board(1, 10);
    auto* query = reinterpret_cast<sp::ILeaderboardQuery*>(record);
    LogCapture capture;
    platform->LoadLeaderboardScores(query, Callback<&GameCenterCallbacks::OnDone>());
    platform->LoadScores(osk::NewString("rating"), Callback<&GameCenterCallbacks::OnScores>());
    platform->LoadUsers(Strings({"G:2"}), Callback<&GameCenterCallbacks::OnProfiles>());
    EXPECT_FALSE(platform->IsLeaderboardLoading(query));
    EXPECT_EQ((std::vector<std::string>{"done false", "scores", "profiles"}), Calls()) << "answered at once";
    EXPECT_EQ(0u, GetQueuedGameCenterCallbackCount());
    EXPECT_EQ(0, gc::GameCenterPlatform::s_Leaderboards->size) << "nothing was asked";
    EXPECT_TRUE(capture.Contains("not authenticated"));

    SignIn(gamekit::PlayerState::SignedIn);
    Calls().clear();
    gamekit::SetFailAnswers(true);
    platform->LoadLeaderboardScores(query, Callback<&GameCenterCallbacks::OnDone>());
    platform->LoadScores(osk::NewString("rating"), Callback<&GameCenterCallbacks::OnScores>());
    Drain();
    EXPECT_EQ((std::vector<std::string>{"scores", "done false"}), Calls());
    EXPECT_EQ("", Scores(record)) << "a failed load leaves the record as it was";

    gamekit::SetFailAnswers(false);
    osk::Object* other = osk::AllocateObject(gamecentertests::OtherQuery::GetClass());
    auto* foreign = reinterpret_cast<sp::ILeaderboardQuery*>(other);
    EXPECT_EQ("System.InvalidCastException",
              CatchScriptException([&] { platform->LoadLeaderboardScores(foreign, nullptr); }).className);
    EXPECT_EQ("System.InvalidCastException",
              CatchScriptException([&] { platform->IsLeaderboardLoading(foreign); }).className);
}

TEST_F(GameCenterLeaderboardTest, AHandleDisposedDuringALoadStillGetsItsResultsDelivered)
{
    gamekit::SetHoldAnswers(true);
    const size_t liveBefore = GetLiveGcLeaderboardHandleCount();
    sp::LeaderboardRecord* record = Board(1, 1);
    record->playerIDs = Strings({"G:2"});
    Platform()->LoadLeaderboardScores(reinterpret_cast<sp::ILeaderboardQuery*>(record),
                                      Callback<&GameCenterCallbacks::OnDone>());
    auto* leaderboard = osk::ArrayElements<gc::GcLeaderboard*>(gc::GameCenterPlatform::s_Leaderboards->items)[0];
    ASSERT_NE(0, leaderboard->m_NativeLeaderboard);
    EXPECT_EQ(liveBefore + 1, GetLiveGcLeaderboardHandleCount());
    const intptr_t disposed = leaderboard->m_NativeLeaderboard;
    leaderboard->Dispose();
    EXPECT_EQ(0, leaderboard->m_NativeLeaderboard);
    EXPECT_EQ(liveBefore, GetLiveGcLeaderboardHandleCount());
    EXPECT_FALSE(leaderboard->IsLoading()) << "a zero handle";
    leaderboard->Dispose(); // a zero handle again: nothing

    osk::Collect();
    EXPECT_EQ(2u, gamekit::DeliverHeldAnswers());
    Drain();
    EXPECT_EQ("G:2:1500@1/rating", Scores(record));
    EXPECT_EQ(std::vector<std::string>{"done true"}, Calls());

    LogCapture capture;
    leaderboard->m_NativeLeaderboard = disposed;
    EXPECT_FALSE(leaderboard->IsLoading());
    leaderboard->Dispose();
    EXPECT_TRUE(capture.Contains("unknown or was disposed"));
}

TEST_F(GameCenterLeaderboardTest, AGcLeaderboardWithoutARecordIgnoresItsAnswers)
{
    gc::GcLeaderboard* leaderboard = gc::GcLeaderboard::New(nullptr);
    leaderboard->SetScores(osk::NewArray(gc::GcScoreData::GetClass(), 2));
    leaderboard->SetMaxRange(5);
    leaderboard->SetTitle(osk::NewString("title"));
    EXPECT_FALSE(leaderboard->IsFor(Board(1, 1)));
}

TEST_F(GameCenterLeaderboardTest, ThePlainScoreLoadAnswersTheTopScoreOfAllTimeAtOnce)
{
    Platform()->LoadScores(osk::NewString("rating"), Callback<&GameCenterCallbacks::OnScores>());
    EXPECT_EQ(std::vector<std::string>{"scores G:2:1500@1/rating"}, Calls());
    EXPECT_EQ(0u, GetQueuedGameCenterCallbackCount());
    Calls().clear();
    Platform()->LoadScores(nullptr, Callback<&GameCenterCallbacks::OnScores>());
    EXPECT_EQ(std::vector<std::string>{"scores"}, Calls()) << "no identifier is an invalid request";
}

TEST_F(GameCenterLeaderboardTest, UsersAreLoadedByIdentifierAndAnEmptyAnswerIsAnEmptyList)
{
    Platform()->LoadUsers(Strings({"G:3", "G:9", "G:1000000001"}), Callback<&GameCenterCallbacks::OnProfiles>());
    EXPECT_TRUE(Calls().empty()) << "the end of the batch is queued";
    Drain();
    EXPECT_EQ(std::vector<std::string>{"profiles G:3:Bo G:1000000001:Player"}, Calls());

    // Nobody known, nobody asked for, or no answer: an empty list, not the players loaded before.
    struct Case
    {
        std::vector<const char*> ids;
        bool fail;
    } cases[] = {{{"G:9"}, false}, {{}, false}, {{"G:2"}, true}};
    for (const Case& c : cases)
    {
        Calls().clear();
        gamekit::SetFailAnswers(c.fail);
        Platform()->LoadUsers(Strings(c.ids), Callback<&GameCenterCallbacks::OnProfiles>());
        Drain();
        EXPECT_EQ(std::vector<std::string>{"profiles"}, Calls()) << c.ids.size() << " fail " << c.fail;
    }
    gamekit::SetFailAnswers(false);
    Calls().clear();
    Platform()->LoadUsers(nullptr, Callback<&GameCenterCallbacks::OnProfiles>());
    Drain();
    EXPECT_EQ(std::vector<std::string>{"profiles"}, Calls()) << "a null list asks for nobody";
}

TEST_F(GameCenterLeaderboardTest, FriendsComeAsABatchOfNoneAndAreGivenToTheLocalPlayer)
{
    sp::LocalPlayer* player = gc::GameCenterPlatform::GetLocalPlayer();
    Platform()->LoadFriends(nullptr, Callback<&GameCenterCallbacks::OnDone>());
    EXPECT_TRUE(Calls().empty());
    Drain();
    EXPECT_EQ(std::vector<std::string>{"done true"}, Calls());
    ASSERT_NE(nullptr, player->friends.Get());
    EXPECT_EQ(0u, player->friends->length);
    EXPECT_EQ(gc::GameCenterPlatform::s_Friends, player->friends.Get());
}

// A 3 x 2 RGBA picture, as a player's photo.
const std::vector<uint8_t> kPhoto = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9D, 0x74, 0x66, 0x1A, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x38, 0x91, 0x62, 0xF4, 0x1F, 0x86, 0x19, 0x90, 0x39, 0x00, 0xB7, 0x17, 0x0E,
    0x2F, 0xAC, 0x7E, 0x73, 0x53, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

TEST_F(GameCenterLeaderboardTest, PlayersComeWithABlankImageThatTheirPhotosReplace)
{
    gamekit::SetPlayerPhoto("G:3", kPhoto);
    Platform()->LoadUsers(Strings({"G:3", "G:2"}), Callback<&GameCenterCallbacks::OnProfileImages>());
    Drain();
    EXPECT_EQ(std::vector<std::string>{"images G:3:3x2 G:2:76x76"}, Calls());

    // Held photo answers keep the batch open until the last one arrived.
    Calls().clear();
    gamekit::SetHoldAnswers(true);
    Platform()->LoadUsers(Strings({"G:3", "G:2"}), Callback<&GameCenterCallbacks::OnProfileImages>());
    gamekit::DeliverHeldAnswers(1); // the players
    gamekit::DeliverHeldAnswers(1); // the local player's friends
    gamekit::DeliverHeldAnswers(1); // the first photo
    EXPECT_EQ(0u, GetQueuedGameCenterCallbackCount());
    gamekit::DeliverHeldAnswers();
    Drain();
    EXPECT_EQ(std::vector<std::string>{"images G:3:3x2 G:2:76x76"}, Calls());
    gamekit::SetHoldAnswers(false);
}

TEST_F(GameCenterLeaderboardTest, TheUserImageIsBlankUntilSignInKeepsThePhoto)
{
    Platform();
    SignIn(gamekit::PlayerState::SignsIn);
    ScriptingObjectPtr before = GcLocalUser::Get().GetUserImage();
    EXPECT_EQ("76x76", GameCenterCallbacks::TextureSize(before.Get()));
    EXPECT_NE(before.Get(), GcLocalUser::Get().GetUserImage().Get()) << "a new blank image each time";

    gamekit::SetPlayerPhoto("G:1000000001", kPhoto);
    GcLocalUser::Get().Authenticate();
    Drain();
    ASSERT_TRUE(GcLocalUser::Get().GetAuthenticated());
    ScriptingObjectPtr photo = GcLocalUser::Get().GetUserImage();
    EXPECT_EQ("3x2", GameCenterCallbacks::TextureSize(photo.Get()));
    osk::Collect();
    EXPECT_EQ(photo.Get(), GcLocalUser::Get().GetUserImage().Get()) << "the photo is kept";
}

TEST_F(GameCenterLeaderboardTest, AScoreToReportHasNoTextTheDefaultPlayerAndNoRank)
{
    const int64_t before = static_cast<int64_t>(time(nullptr)) - 14 * 3600;
    sp::ScoreRecord* score = sp::ScoreRecord::New(osk::NewString("rating"), 77);
    EXPECT_EQ("0:@-1/rating", ScoreText(score));
    EXPECT_EQ(77, score->get_value());
    EXPECT_GE(score->date, before);
    EXPECT_LE(score->date, before + 28 * 3600 + 60);
    score->set_value(78);
    score->set_leaderboardID(osk::NewString("streak"));
    EXPECT_EQ("Rank: '-1' Value: '78' Category: 'streak' PlayerID: '0' Date: '" + std::to_string(score->date) + "'",
              Text(score->ToString()));
}
} // namespace

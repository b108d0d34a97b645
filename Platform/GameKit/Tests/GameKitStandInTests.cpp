// The Game Center stand-in: its record file read back whole or refused (and then left as it is),
// sign-in as the settings say, reports recorded for the signed-in player only, held and failing
// answers, and the shell's option.
#include <gtest/gtest.h>
#include <string>
#include "Platform/GameKit/GKAchievement.h"
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GKScore.h"
#include "Platform/GameKit/GameKitState.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
struct RecordCase
{
    const char* text;
    bool accepted;
    const char* errorFragment;
};

TEST(GameKitRecordTest, ReadsWhatItWritesAndRefusesAnythingElse)
{
    const RecordCase cases[] = {
        {"tevra-gamekit-record 1\n", true, ""},
        {"tevra-gamekit-record 1\nachievement\tG:1\twin.first\t50\t86400\n", true, ""},
        {"tevra-gamekit-record 1\nscore\tG:1\trating\t-7\t0\n\n", true, ""},
        {"", false, "empty"},
        {"tevra-gamekit-record 2\n", false, "header"},
        {"tevra-gamekit-record 1\nachievement\tG:1\twin\t50\n", false, "five"},
        {"tevra-gamekit-record 1\nachievement\tG:1\twin\t150\t0\n", false, "percent"},
        {"tevra-gamekit-record 1\nachievement\tG:1\twin\tnan\t0\n", false, "percent"},
        {"tevra-gamekit-record 1\nachievement\tG:1\twin\t5x\t0\n", false, "percent"},
        {"tevra-gamekit-record 1\nscore\tG:1\trating\t99999999999999999999\t0\n", false, "score"},
        {"tevra-gamekit-record 1\nscore\t\trating\t1\t0\n", false, "player"},
        {"tevra-gamekit-record 1\nmedal\tG:1\tx\t1\t0\n", false, "kind"},
        {"tevra-gamekit-record 1\nscore\tG:1\tr\t1\t0\nscore\tG:1\tr\t2\t0\n", false, "twice"},
        {"tevra-gamekit-record 1\nscore\tG:1\tr\t1\t0\r\n", false, "date"},
    };
    for (const RecordCase& c : cases)
    {
        GameKitRecord record;
        std::string error;
        EXPECT_EQ(c.accepted, record.Parse(c.text, error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.errorFragment)) << c.text << ": " << error;
        if (c.accepted)
        {
            GameKitRecord again;
            ASSERT_TRUE(again.Parse(record.Format(), error)) << error;
            EXPECT_EQ(record.Format(), again.Format());
        }
        else
        {
            EXPECT_TRUE(record.achievements.empty() && record.scores.empty()) << c.text;
        }
    }
}

TEST(GameKitRecordTest, PercentsAndDatesRoundTripExactly)
{
    GameKitRecord record;
    record.achievements[{"G:1", "a"}] = {100.0 / 3.0, -5};
    record.scores[{"G:1", "b"}] = {INT64_MIN, INT64_MAX};
    GameKitRecord again;
    std::string error;
    ASSERT_TRUE(again.Parse(record.Format(), error)) << error;
    EXPECT_EQ(100.0 / 3.0, (again.achievements[{"G:1", "a"}].percentComplete));
    EXPECT_EQ(-5, (again.achievements[{"G:1", "a"}].lastReportedDate));
    EXPECT_EQ(INT64_MIN, (again.scores[{"G:1", "b"}].value));
}

class GameKitStandInTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        gamekit::ResetStandIn();
        gamekit::SetRecordPath(PathOf("GameKit/record.txt"));
        gamekit::SetNow(1000);
    }
    void TearDown() override
    {
        gamekit::ResetStandIn();
        TemporaryFolderTest::TearDown();
    }

    static void SignIn(gamekit::PlayerState state = gamekit::PlayerState::SignedIn)
    {
        gamekit::PlayerSettings settings;
        settings.state = state;
        gamekit::SetPlayer(settings);
    }

    // The error text of a report, "" when it succeeded, "<none>" when it was not answered.
    static std::string Report(const char* identifier, double percent)
    {
        auto achievement = std::make_shared<GKAchievement>(identifier);
        achievement->setPercentComplete(percent);
        std::string answer = "<none>";
        GKAchievement::reportAchievements({achievement}, [&](const GKError* error) {
            answer = error != nullptr ? error->localizedDescription : "";
        });
        return answer;
    }
};

TEST_F(GameKitStandInTest, SignInFollowsThePlayersState)
{
    struct Case
    {
        gamekit::PlayerState state;
        bool fail;
        bool signedIn;
    } cases[] = {
        {gamekit::PlayerState::SignedOut, false, false},
        {gamekit::PlayerState::SignsIn, false, true},
        {gamekit::PlayerState::SignedIn, false, true},
        {gamekit::PlayerState::SignsIn, true, false},
    };
    for (const Case& c : cases)
    {
        SignIn(c.state);
        gamekit::SetFailAnswers(c.fail);
        GKLocalPlayer* player = GKLocalPlayer::localPlayer();
        ASSERT_NE(nullptr, player);
        int calls = 0;
        bool hadError = false;
        player->setAuthenticateHandler([&](bool hasViewController, const GKError* error) {
            ++calls;
            EXPECT_FALSE(hasViewController);
            hadError = error != nullptr;
        });
        EXPECT_EQ(1, calls);
        EXPECT_EQ(c.signedIn, player->isAuthenticated());
        EXPECT_EQ(!c.signedIn, hadError);
        EXPECT_EQ(c.signedIn ? "G:1000000001" : "", player->playerID());
    }
    gamekit::SetFrameworkAvailable(false);
    EXPECT_EQ(nullptr, GKLocalPlayer::localPlayer());
}

TEST_F(GameKitStandInTest, ReportsAreRecordedForTheSignedInPlayerAndOutliveTheProcess)
{
    EXPECT_NE("", Report("win.first", 50.0)) << "not signed in";
    EXPECT_FALSE(PathExists("GameKit/record.txt"));

    SignIn();
    EXPECT_EQ("", Report("win.first", 50.0));
    EXPECT_EQ("", Report("win.first", 20.0)) << "answered, but progress never goes down";
    EXPECT_EQ("", Report("streak", 250.0));
    auto score = std::make_shared<GKScore>("rating");
    score->setValue(1200);
    std::string answer = "<none>";
    GKScore::reportScores({score}, [&](const GKError* error) { answer = error ? error->localizedDescription : ""; });
    EXPECT_EQ("", answer);
    score->setValue(900);
    GKScore::reportScores({score}, nullptr);

    EXPECT_EQ("tevra-gamekit-record 1\n"
              "achievement\tG:1000000001\tstreak\t100\t1000\n"
              "achievement\tG:1000000001\twin.first\t50\t1000\n"
              "score\tG:1000000001\trating\t1200\t1000\n",
              ReadFile("GameKit/record.txt"));

    // The next run reads it back.
    gamekit::SetRecordPath(PathOf("GameKit/record.txt"));
    GKAchievement::List loaded;
    GKAchievement::loadAchievements([&](const GKAchievement::List& achievements, const GKError* error) {
        EXPECT_EQ(nullptr, error);
        loaded = achievements;
    });
    ASSERT_EQ(2u, loaded.size());
    EXPECT_EQ("streak", loaded[0]->identifier());
    EXPECT_TRUE(loaded[0]->isCompleted());
    EXPECT_EQ(50.0, loaded[1]->percentComplete());
    EXPECT_EQ(1000, loaded[1]->lastReportedDate());

    std::string reset = "<none>";
    GKAchievement::resetAchievements([&](const GKError* error) { reset = error ? "error" : ""; });
    EXPECT_EQ("", reset);
    EXPECT_TRUE(gamekit::GetRecord().achievements.empty());
    EXPECT_EQ(1u, gamekit::GetRecord().scores.size());
}

TEST_F(GameKitStandInTest, HeldAnswersRunInOrderWhenDelivered)
{
    SignIn();
    gamekit::SetHoldAnswers(true);
    std::string order;
    auto a = std::make_shared<GKAchievement>("a");
    a->setPercentComplete(10.0);
    GKAchievement::reportAchievements({a}, [&](const GKError*) { order += "a"; });
    a->setPercentComplete(90.0); // after the request: not what was reported
    GKScore::reportScores({std::make_shared<GKScore>("b")}, [&](const GKError*) { order += "b"; });
    EXPECT_EQ("", order);
    EXPECT_EQ(2u, gamekit::HeldAnswerCount());
    EXPECT_EQ(2u, gamekit::DeliverHeldAnswers());
    EXPECT_EQ("ab", order);
    EXPECT_EQ(10.0, (gamekit::GetRecord().achievements[{"G:1000000001", "a"}].percentComplete));
}

TEST_F(GameKitStandInTest, FailingAnswersAndBadIdentifiersRecordNothing)
{
    SignIn();
    gamekit::SetFailAnswers(true);
    EXPECT_NE("", Report("a", 10.0));
    gamekit::SetFailAnswers(false);
    EXPECT_NE("", Report("tab\there", 10.0));
    EXPECT_NE("", Report("", 10.0));
    EXPECT_TRUE(gamekit::GetRecord().achievements.empty());
}

TEST_F(GameKitStandInTest, ARefusedRecordFileIsLeftAsItIs)
{
    MakeFolder("GameKit");
    WriteFile("GameKit/record.txt", "tevra-gamekit-record 1\nscore\tG:1\tr\tbroken\t0\n");
    gamekit::SetRecordPath(PathOf("GameKit/record.txt"));
    SignIn();
    LogCapture capture;
    EXPECT_NE("", Report("a", 10.0));
    EXPECT_TRUE(capture.Contains("is refused"));
    EXPECT_EQ("tevra-gamekit-record 1\nscore\tG:1\tr\tbroken\t0\n", ReadFile("GameKit/record.txt"));
}

TEST_F(GameKitStandInTest, ScreensAreRecordedAndClosed)
{
    GKGameCenterViewController controller;
    bool finished = false;
    controller.setViewState(GKGameCenterViewController::GKGameCenterViewControllerStateAchievements);
    controller.setGameCenterDelegate([&]() { finished = true; });
    controller.present();
    EXPECT_TRUE(finished);
    ASSERT_EQ(1u, gamekit::GetPresentedViews().size());
    EXPECT_EQ(1, gamekit::GetPresentedViews()[0].viewState);
}

TEST_F(GameKitStandInTest, ShellOptionValues)
{
    EXPECT_TRUE(gamekit::ApplyShellOption("signed-in"));
    EXPECT_TRUE(GKLocalPlayer::localPlayer()->isAuthenticated());
    EXPECT_TRUE(gamekit::ApplyShellOption("signs-in"));
    EXPECT_FALSE(GKLocalPlayer::localPlayer()->isAuthenticated());
    EXPECT_TRUE(gamekit::ApplyShellOption("absent"));
    EXPECT_EQ(nullptr, GKLocalPlayer::localPlayer());
    EXPECT_FALSE(gamekit::ApplyShellOption("maybe"));
}
} // namespace

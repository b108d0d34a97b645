// The Game Center stand-in: its record file read back whole or refused (and then left as it is),
// sign-in as the settings say, reports recorded for the signed-in player only, held and failing
// answers, and the shell's option.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "Platform/GameKit/GKAchievement.h"
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/GameKit/GKLeaderboard.h"
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GKScore.h"
#include "Platform/GameKit/GameKitState.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// One line of the table: a whole record file as text, whether Parse must accept it, and a piece of
// text its error must contain.
struct RecordCase
{
    const char* text;
    bool accepted;
    // Left empty on accepted rows: find locates an empty string at position 0 of any text, so
    // those rows demand nothing of the error.
    const char* errorFragment;
};

// Each text is parsed once; an accepted one is then formatted and parsed again, which has to give
// the same text a second time.
TEST(GameKitRecordTest, ReadsWhatItWritesAndRefusesAnythingElse)
{
    // Tabs separate the fields: achievement and score lines need five, player lines three. The
    // "win" line ending in 50 has only four and is refused with "five"; the player line with 1 and
    // 0 added has five and is refused with "three". A carriage return is not stripped, so "0\r"
    // fails as a date, while a blank line is accepted.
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
        {"tevra-gamekit-record 1\nplayer\tG:2\tAna Lee\nscore\tG:2\trating\t5\t0\n", true, ""},
        {"tevra-gamekit-record 1\nplayer\tG:2\n", false, "three"},
        {"tevra-gamekit-record 1\nplayer\tG:2\tAna\t1\t0\n", false, "three"},
        {"tevra-gamekit-record 1\nplayer\tG:2\t\n", false, "alias"},
        {"tevra-gamekit-record 1\nplayer\tG:2\tAna\nplayer\tG:2\tBo\n", false, "twice"},
    };
    for (const RecordCase& c : cases)
    {
        GameKitRecord record;
        std::string error;
        EXPECT_EQ(c.accepted, record.Parse(c.text, error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.errorFragment)) << c.text << ": " << error;
        if (c.accepted)
        {
            // Two formatted texts are compared, not the input, so a row need not be laid out
            // exactly as Format writes it.
            GameKitRecord again;
            ASSERT_TRUE(again.Parse(record.Format(), error)) << error;
            EXPECT_EQ(record.Format(), again.Format());
        }
        else
        {
            // A refusal must also drop lines read before the bad one: in the "twice" rows the
            // first score or player line is valid, yet nothing of it may remain.
            EXPECT_TRUE(record.achievements.empty() && record.scores.empty() && record.players.empty()) << c.text;
        }
    }
}

// 100.0 / 3.0 has no finite decimal form, so Format must write enough digits for Parse to find the
// very same double. The ends of the 64-bit range and a date before 1970 must pass as well.
TEST(GameKitRecordTest, PercentsAndDatesRoundTripExactly)
{
    GameKitRecord record;
    record.achievements[{"G:1", "a"}] = {100.0 / 3.0, -5};
    record.scores[{"G:1", "b"}] = {INT64_MIN, INT64_MAX};
    GameKitRecord again;
    std::string error;
    ASSERT_TRUE(again.Parse(record.Format(), error)) << error;
    // The inner parentheses keep the comma of the braced key from splitting the macro's arguments.
    // A key lost on the way would be inserted here with a default value and so fail the
    // comparison.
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
        // The reset goes before the path and the clock, since it returns both to their defaults.
        gamekit::ResetStandIn();
        gamekit::SetRecordPath(PathOf("GameKit/record.txt"));
        // Reports are stamped with this time, which is why 1000 is the last field of the record
        // lines expected below.
        gamekit::SetNow(1000);
    }
    void TearDown() override
    {
        gamekit::ResetStandIn();
        TemporaryFolderTest::TearDown();
    }

    // Only the state is set; the default alias "Player" and ID "G:1000000001" are the ones the
    // expected texts carry.
    static void SignIn(gamekit::PlayerState state = gamekit::PlayerState::SignedIn)
    {
        gamekit::PlayerSettings settings;
        settings.state = state;
        gamekit::SetPlayer(settings);
    }

    // The error text of a report, "" when it succeeded, "<none>" when it was not answered.
    static std::string Report(const char* identifier, double percent)
    {
        // Call this only while answers are not held: the handler writes to a local variable by
        // reference, and a held answer would run after that variable is gone.
        auto achievement = std::make_shared<GKAchievement>(identifier);
        achievement->setPercentComplete(percent);
        std::string answer = "<none>";
        GKAchievement::reportAchievements({achievement}, [&](const GKError* error) {
            answer = error != nullptr ? error->localizedDescription : "";
        });
        return answer;
    }
};

// Setting the handler is what asks for sign-in. The last row pairs a player who could sign in with
// failing answers, and must end signed out with an error.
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
        // Setting the player also undoes the sign-in left by the row before; without it the last
        // row would start out authenticated.
        SignIn(c.state);
        gamekit::SetFailAnswers(c.fail);
        GKLocalPlayer* player = GKLocalPlayer::localPlayer();
        ASSERT_NE(nullptr, player);
        // Counted because the handler must be called exactly once, even for the player who was
        // signed in from the start.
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
    // The refusal comes before anything is written, so no record file may appear.
    EXPECT_NE("", Report("win.first", 50.0)) << "not signed in";
    EXPECT_FALSE(PathExists("GameKit/record.txt"));

    SignIn();
    EXPECT_EQ("", Report("win.first", 50.0));
    EXPECT_EQ("", Report("win.first", 20.0)) << "answered, but progress never goes down";
    // Percentages above the top are cut to it: 250 is stored as 100, although a record file that
    // holds 150 is refused.
    EXPECT_EQ("", Report("streak", 250.0));
    auto score = std::make_shared<GKScore>("rating");
    score->setValue(1200);
    std::string answer = "<none>";
    GKScore::reportScores({score}, [&](const GKError* error) { answer = error ? error->localizedDescription : ""; });
    EXPECT_EQ("", answer);
    // The lower score must leave the recorded 1200 in place, and a report without a handler must
    // be accepted.
    score->setValue(900);
    GKScore::reportScores({score}, nullptr);

    // Lines are ordered by identifier, not by time of report: "streak" was reported last but
    // stands first. Achievements come before scores.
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
    // Stops the test here on a wrong count, as the lines below index into the list.
    ASSERT_EQ(2u, loaded.size());
    EXPECT_EQ("streak", loaded[0]->identifier());
    EXPECT_TRUE(loaded[0]->isCompleted());
    EXPECT_EQ(50.0, loaded[1]->percentComplete());
    EXPECT_EQ(1000, loaded[1]->lastReportedDate());

    std::string reset = "<none>";
    GKAchievement::resetAchievements([&](const GKError* error) { reset = error ? "error" : ""; });
    EXPECT_EQ("", reset);
    EXPECT_TRUE(gamekit::GetRecord().achievements.empty());
    // Resetting achievements must leave the scores alone; the rating is still recorded.
    EXPECT_EQ(1u, gamekit::GetRecord().scores.size());
}

// Two requests of different classes share one queue, so their handlers must run in the order in
// which the requests were made.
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
    // Delivery returns the number of answers it ran, here both of them.
    EXPECT_EQ(2u, gamekit::DeliverHeldAnswers());
    EXPECT_EQ("ab", order);
    // The test and the request share the achievement object, so its percentage must be taken when
    // the report is made. Read at delivery, it would be 90, and that would be recorded.
    EXPECT_EQ(10.0, (gamekit::GetRecord().achievements[{"G:1000000001", "a"}].percentComplete));
}

TEST_F(GameKitStandInTest, FailingAnswersAndBadIdentifiersRecordNothing)
{
    SignIn();
    gamekit::SetFailAnswers(true);
    EXPECT_NE("", Report("a", 10.0));
    // Failing is switched off again so that the next two errors can come only from the
    // identifiers.
    gamekit::SetFailAnswers(false);
    // A tab separates fields in the record file: this identifier would turn a five-field line into
    // six, and the file could not be read back.
    EXPECT_NE("", Report("tab\there", 10.0));
    EXPECT_NE("", Report("", 10.0));
    EXPECT_TRUE(gamekit::GetRecord().achievements.empty());
}

// One bad score field refuses the whole file. Writing the new report over it would lose whatever
// else the file held.
TEST_F(GameKitStandInTest, ARefusedRecordFileIsLeftAsItIs)
{
    MakeFolder("GameKit");
    WriteFile("GameKit/record.txt", "tevra-gamekit-record 1\nscore\tG:1\tr\tbroken\t0\n");
    gamekit::SetRecordPath(PathOf("GameKit/record.txt"));
    SignIn();
    // The record is read on first use, which is the report below, so the capture has to begin
    // before it.
    LogCapture capture;
    EXPECT_NE("", Report("a", 10.0));
    EXPECT_TRUE(capture.Contains("is refused"));
    EXPECT_EQ("tevra-gamekit-record 1\nscore\tG:1\tr\tbroken\t0\n", ReadFile("GameKit/record.txt"));
}

// The file is the 23-byte header line and 16,777,217 newlines, 16,777,240 bytes in all.
TEST_F(GameKitStandInTest, AnOversizedRecordFileIsRefusedAndLeftAsItIs)
{
    // Blank lines are valid, so only its size can refuse this file.
    const std::string text = "tevra-gamekit-record 1\n" + std::string((size_t(16) << 20) + 1, '\n');
    MakeFolder("GameKit");
    WriteFile("GameKit/record.txt", text);
    SignIn();
    LogCapture capture;
    EXPECT_NE("", Report("a", 10.0));
    EXPECT_TRUE(capture.Contains("is refused"));
    EXPECT_TRUE(capture.Contains("larger than"));
    // Comparing the sizes keeps a failure readable; comparing the texts would print over 16
    // million characters.
    EXPECT_EQ(text.size(), ReadFile("GameKit/record.txt").size());
}

TEST_F(GameKitStandInTest, ARecordPathThatIsNoRegularFileIsRefusedWithoutReading)
{
    // A pipe would block the read for good; a folder cannot be read as text.
    MakeFolder("GameKit");
    const std::string pipe = PathOf("GameKit/record.pipe");
    // Nothing opens this pipe for writing, so an ordinary open for reading would wait forever. The
    // kind of file must therefore be checked before it is opened that way.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    for (const std::string& path : {pipe, PathOf("GameKit")})
    {
        // Each path starts from a full reset, so the refusal of the pipe cannot pass for that of
        // the folder. The reset also clears the path and the clock, which are set again.
        gamekit::ResetStandIn();
        gamekit::SetRecordPath(path);
        gamekit::SetNow(1000);
        SignIn();
        LogCapture capture;
        EXPECT_NE("", Report("a", 10.0)) << path;
        EXPECT_TRUE(capture.Contains("is refused")) << path;
        EXPECT_TRUE(capture.Contains("not a regular file")) << capture.Text();
    }
    unlink(pipe.c_str());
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

// Each value takes effect at once and replaces the one before: "signs-in" after "signed-in" leaves
// the player unauthenticated until sign-in is asked for. An unknown value returns false.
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
// Leaderboards are the scores of every player in the record: the local player (signed in as
// G:1000000001), two players the record names and one it does not.
class GKLeaderboardTest : public GameKitStandInTest
{
protected:
    // Large enough that the oldest score, 30 days or 2,592,000 seconds earlier, still has a
    // positive date.
    static constexpr int64_t kNow = 10000000;
    static constexpr int64_t kDay = 86400;

    void SetUp() override
    {
        GameKitStandInTest::SetUp();
        gamekit::SetNow(kNow);
        MakeFolder("GameKit");
        // The ages of the rating scores are chosen to fall on different sides of the time scopes:
        // 10 and 100 seconds, 3 days and 30 days. G:4 has a score but no player line, so its alias
        // comes out empty.
        WriteFile("GameKit/record.txt",
                  "tevra-gamekit-record 1\n"
                  "player\tG:2\tAna\n"
                  "player\tG:3\tBo\n"
                  "score\tG:1000000001\trating\t1200\t" + std::to_string(kNow - 10) + "\n"
                  "score\tG:2\trating\t1500\t" + std::to_string(kNow - 3 * kDay) + "\n"
                  "score\tG:3\trating\t1200\t" + std::to_string(kNow - 30 * kDay) + "\n"
                  "score\tG:4\trating\t900\t" + std::to_string(kNow - 100) + "\n"
                  "score\tG:2\tstreak\t7\t" + std::to_string(kNow) + "\n");
        gamekit::SetRecordPath(PathOf("GameKit/record.txt"));
        SignIn();
    }

    // One load's results flattened to text, so that a whole page of scores can be compared in a
    // single check.
    struct Answer
    {
        std::string scores; // "<player>:<alias>:<value text>@<rank>" each, space-separated
        std::string error;  // "" when none
        std::string local;  // the local player's "<value>@<rank>", "" when none
        uint32_t maxRange = 0;
        bool answered = false;
    };
    // Works only while answers come at once, because the handler fills a local variable by
    // reference. The local score and the maximum range are read inside the handler, when the load
    // has set them on the board.
    static Answer Load(const std::shared_ptr<GKLeaderboard>& board)
    {
        Answer answer;
        board->loadScoresWithCompletionHandler([&](const GKScore::List& scores, const GKError* error) {
            answer.answered = true;
            answer.error = error != nullptr ? error->localizedDescription : "";
            for (const auto& score : scores)
                answer.scores += (answer.scores.empty() ? "" : " ") + score->player()->playerID() + ":" +
                                 score->player()->alias() + ":" + score->formattedValue() + "@" +
                                 std::to_string(score->rank());
            // Null when the local player has no score on this board within its scopes.
            if (auto local = board->localPlayerScore())
                answer.local = std::to_string(local->value()) + "@" + std::to_string(local->rank());
            answer.maxRange = board->maxRange();
        });
        return answer;
    }
    // The range starts at 1, not 0: from 2 with a count of 2 asks for ranks 2 and 3.
    static std::shared_ptr<GKLeaderboard> Board(const char* identifier, int32_t timeScope, int32_t playerScope,
                                                int32_t from, int32_t count)
    {
        auto board = std::make_shared<GKLeaderboard>();
        board->setIdentifier(identifier);
        board->setTimeScope(timeScope);
        board->setPlayerScope(playerScope);
        board->setRange(from, count);
        return board;
    }
};

// Ranks are counted after the scopes have filtered the scores, and the range then cuts out a page.
// The local player is third of all, but first in time scope 0, where the scores of 3 and 30 days
// ago drop out.
TEST_F(GKLeaderboardTest, ScoresAreRankedBestFirstWithinTheirScopesAndRange)
{
    struct Case
    {
        // Time scope 0 keeps the scores of the last day, 1 those of the last week and 2 all of
        // them. Player scope 1 leaves just the local player here.
        int32_t timeScope, playerScope, from, count;
        const char* scores;
        const char* local;
        // Counts the scores within the scopes, not those on the page: range 2+2 returns two scores
        // but still answers 4. A range past the end, 5+3, gives an empty page without an error.
        uint32_t maxRange;
    } cases[] = {
        // Equal values: the earlier one ranks first.
        {2, 0, 1, 10, "G:2:Ana:1500@1 G:3:Bo:1200@2 G:1000000001:Player:1200@3 G:4::900@4", "1200@3", 4},
        {2, 0, 2, 2, "G:3:Bo:1200@2 G:1000000001:Player:1200@3", "1200@3", 4},
        {2, 0, 5, 3, "", "1200@3", 4},
        {0, 0, 1, 10, "G:1000000001:Player:1200@1 G:4::900@2", "1200@1", 2},
        {1, 0, 1, 10, "G:2:Ana:1500@1 G:1000000001:Player:1200@2 G:4::900@3", "1200@2", 3},
        {2, 1, 1, 10, "G:1000000001:Player:1200@1", "1200@1", 1},
        {2, 0, 1, 100, "G:2:Ana:1500@1 G:3:Bo:1200@2 G:1000000001:Player:1200@3 G:4::900@4", "1200@3", 4},
    };
    for (const Case& c : cases)
    {
        const Answer answer = Load(Board("rating", c.timeScope, c.playerScope, c.from, c.count));
        const std::string where = "time " + std::to_string(c.timeScope) + " players " + std::to_string(c.playerScope) +
                                  " range " + std::to_string(c.from) + "+" + std::to_string(c.count);
        ASSERT_TRUE(answer.answered) << where;
        EXPECT_EQ("", answer.error) << where;
        EXPECT_EQ(c.scores, answer.scores) << where;
        EXPECT_EQ(c.local, answer.local) << where;
        EXPECT_EQ(c.maxRange, answer.maxRange) << where;
    }
    const Answer other = Load(Board("streak", 2, 0, 1, 10));
    EXPECT_EQ("G:2:Ana:7@1", other.scores);
    EXPECT_EQ("", other.local) << "the local player has no streak score";
    // An identifier with no scores is an empty leaderboard, not an error.
    const Answer unknown = Load(Board("unknown", 2, 0, 1, 10));
    EXPECT_EQ("", unknown.error);
    EXPECT_EQ("", unknown.scores);
    EXPECT_EQ(0u, unknown.maxRange);
}

// Found players come back in the order asked for. G:1000000001 has no player line in the record,
// yet is found, with the alias from the local player's settings.
TEST_F(GKLeaderboardTest, APlayerListChoosesThoseScoresWhateverTheRange)
{
    GKPlayer::List players;
    GKPlayer::loadPlayersForIdentifiers({"G:4", "G:3", "G:9", "G:3", "G:1000000001"},
                                        [&](const GKPlayer::List& loaded, const GKError* error) {
                                            EXPECT_EQ(nullptr, error);
                                            players = loaded;
                                        });
    ASSERT_EQ(2u, players.size()) << "G:4 and G:9 are not named; G:3 comes once";
    EXPECT_EQ("Bo", players[0]->alias());
    EXPECT_EQ("G:1000000001", players[1]->playerID());
    EXPECT_EQ("Player", players[1]->alias());

    auto board = std::make_shared<GKLeaderboard>(players);
    board->setIdentifier("rating");
    // Start 0 and count 0 are refused on a board without a player list, so success here shows that
    // the range is not looked at.
    board->setRange(0, 0);
    const Answer answer = Load(board);
    EXPECT_EQ("", answer.error);
    // Ranks are counted among the listed players only: Bo is second overall but first here.
    EXPECT_EQ("G:3:Bo:1200@1 G:1000000001:Player:1200@2", answer.scores);
    EXPECT_EQ(2u, answer.maxRange);
}

TEST_F(GKLeaderboardTest, BadRequestsAndRefusedOnesAnswerAnError)
{
    // Each board breaks one rule: time scope 0 to 2, player scope 0 or 1, start at least 1, count
    // 1 to 100, and an identifier that is neither empty nor holds a tab.
    const std::shared_ptr<GKLeaderboard> bad[] = {
        Board("rating", 3, 0, 1, 10), Board("rating", -1, 0, 1, 10), Board("rating", 2, 2, 1, 10),
        Board("rating", 2, 0, 0, 10), Board("rating", 2, 0, 1, 0),   Board("rating", 2, 0, 1, 101),
        Board("", 2, 0, 1, 10),       Board("a\tb", 2, 0, 1, 10),
    };
    for (const auto& board : bad)
    {
        const Answer answer = Load(board);
        EXPECT_TRUE(answer.answered);
        EXPECT_NE("", answer.error) << board->identifier();
        EXPECT_EQ("", answer.scores);
    }
    // The requests from here on are well formed, so their errors come from the failing answers or
    // the missing sign-in.
    gamekit::SetFailAnswers(true);
    EXPECT_NE("", Load(Board("rating", 2, 0, 1, 10)).error);
    gamekit::SetFailAnswers(false);
    SignIn(gamekit::PlayerState::SignedOut);
    EXPECT_NE("", Load(Board("rating", 2, 0, 1, 10)).error);
    // Starts empty, so a request that is never answered fails the last check as well.
    std::string error;
    GKPlayer::loadPlayersForIdentifiers({"G:2"}, [&](const GKPlayer::List& players, const GKError* refused) {
        EXPECT_TRUE(players.empty());
        error = refused != nullptr ? refused->localizedDescription : "";
    });
    EXPECT_NE("", error);
}

TEST_F(GKLeaderboardTest, ARequestIsLoadingUntilItsHeldAnswerIsDelivered)
{
    gamekit::SetHoldAnswers(true);
    // A range of one score, so the page holds just the best one, Ana's 1500.
    auto board = Board("rating", 2, 0, 1, 1);
    EXPECT_FALSE(board->isLoading());
    std::string scores = "<none>";
    bool loadingInHandler = true;
    // A plain pointer, because a shared one captured by the handler would itself keep the
    // leaderboard alive and defeat the lifetime checks below.
    GKLeaderboard* raw = board.get();
    board->loadScoresWithCompletionHandler([&, raw](const GKScore::List& loaded, const GKError*) {
        // The loading flag must already be cleared when the handler runs.
        loadingInHandler = raw->isLoading();
        scores = loaded.size() == 1 ? loaded[0]->player()->alias() : "?";
    });
    // Watches the leaderboard without owning it. After the reset only the pending load can keep it
    // alive, and delivery must let it go.
    std::weak_ptr<GKLeaderboard> watched = board;
    board.reset();
    ASSERT_FALSE(watched.expired()) << "the load keeps its leaderboard";
    // The owner that lock() returns lasts only for this statement, so it does not extend the
    // leaderboard's life.
    EXPECT_TRUE(watched.lock()->isLoading());
    EXPECT_EQ("<none>", scores);
    EXPECT_EQ(1u, gamekit::DeliverHeldAnswers());
    EXPECT_EQ("Ana", scores);
    EXPECT_FALSE(loadingInHandler);
    EXPECT_TRUE(watched.expired());
}
} // namespace

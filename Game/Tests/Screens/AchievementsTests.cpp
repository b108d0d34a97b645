// Achievements following the player's statistics: each kind's rule over a run of finished
// matches, counters kept under the achievement's object name, completion ending the listening,
// the top rank's share, and the rating reaching its leaderboard value.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Screens/Services/Achievements.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace
{
using namespace Game;

// One finished match, its fields in the order RecordMatch takes them, with losses as plain counts.
// Kind 0 is a rated match, 1 a custom one and 2 the introduction.
struct Match
{
    int32_t kind;
    bool victory;
    int32_t ownMobileLosses;
    int32_t enemyMobileLosses;
    int32_t resources;
    float seconds;
};

// Builds a table with a single entry under unit kind 2, the unitKind the loss achievements in
// these tests look up. A count of 3 gives {2: 3}; a count of 0 still makes an entry.
osk::DictionaryObject* MobileLosses(int32_t count)
{
    osk::DictionaryObject* table =
        osk::NewDictionary(osk::GetDictionaryClass(osk::Corlib().int32, osk::Corlib().int32));
    const int32_t kind = 2;
    osk::DictionarySet(table, &kind, &count, true);
    return table;
}

class AchievementsTest : public StoredProgressTest
{
protected:
    template <class T>
    T* Make(const char* className, const char* name)
    {
        // The object's name serves twice: alone it is the PlayerPrefs key of the achievement's
        // counter, and with "ach." in front it is the key of its value.
        T* achievement = AddGame<T>(*MakeGameObject(name), className);
        achievement->key = osk::NewString((std::string("ach.") + name).c_str());
        return achievement;
    }
    static void Play(std::initializer_list<Match> matches)
    {
        for (const Match& match : matches)
            GameStatistics::RecordMatch(match.kind, match.victory, MobileLosses(match.ownMobileLosses),
                                        MobileLosses(match.enemyMobileLosses), match.resources, match.seconds);
    }
};

TEST_F(AchievementsTest, EachKindJudgesTheMatchesItFollows)
{
    auto* rated = Make<WinOfKindAchievement>("WinOfKindAchievement", "RatedWin");
    rated->requiredKind = 0;
    auto* enemy = Make<EnemyLossesAchievement>("EnemyLossesAchievement", "Hunter");
    enemy->unitKind = 2;
    enemy->targetCount = 10;
    auto* careful = Make<FewLossesAchievement>("FewLossesAchievement", "Careful");
    careful->unitKind = 2;
    careful->allowedLosses = 1;
    auto* rich = Make<ResourcesAchievement>("ResourcesAchievement", "Rich");
    rich->targetResources = 500;
    auto* quick = Make<QuickWinAchievement>("QuickWinAchievement", "Quick");
    quick->timeLimit = 300.0f;
    // Targets and limits are set before this frame and matches are played only after it, once the
    // new components have had a frame to start.
    RunFrame();

    // A defeat, an introduction victory and a slow custom victory with heavy losses.
    Play({{0, false, 0, 3, 450, 100.0f}, {2, true, 0, 1, 0, 50.0f}, {1, true, 5, 2, 100, 400.0f}});
    // The only rated match is a defeat. Hunter counts won and lost matches alike: 3 + 1 + 2 = 6 of
    // 10. Rich judges each match alone, for 450 + 0 + 100 would pass 500 if summed. The
    // introduction victory, without losses and in 50 seconds, completes neither Careful nor Quick.
    EXPECT_EQ(rated->Get(), 0.0f);
    EXPECT_FLOAT_EQ(enemy->Get(), 0.6f);
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("Hunter")), 6);
    EXPECT_EQ(careful->Get(), 0.0f);
    EXPECT_EQ(rich->Get(), 0.0f);
    EXPECT_EQ(quick->Get(), 0.0f);

    // One rated victory meets all five rules, two of them narrowly: 1 loss where 1 is allowed, and
    // 299 seconds against a limit of 300. Hunter goes from 6 to 11, past its target of 10.
    Play({{0, true, 1, 5, 600, 299.0f}});
    for (FloatSetting* done : std::initializer_list<FloatSetting*>{rated, enemy, careful, rich, quick})
        EXPECT_TRUE(done->IsComplete()) << osk::ToUtf8(done->key);

    // Complete achievements listen no more: a cleared one stays cleared. The losses count alone
    // keeps listening (it only ignores matches while complete) and its counter outlives a clear.
    rated->Clear();
    enemy->Clear();
    Play({{0, true, 0, 9, 900, 10.0f}});
    EXPECT_EQ(rated->Get(), 0.0f);
    // The counter went on from 11, so 11 + 9 = 20 completes the cleared achievement again in one
    // match. Twice the target still gives a value of 1.
    EXPECT_EQ(enemy->Get(), 1.0f);
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("Hunter")), 20);
}

TEST_F(AchievementsTest, AStreakCountsRatedWinsInARow)
{
    auto* streak = Make<WinStreakAchievement>("WinStreakAchievement", "Streak");
    streak->targetWins = 3;
    RunFrame();
    Play({{0, true, 0, 0, 0, 1.0f}, {0, true, 0, 0, 0, 1.0f}, {1, false, 0, 0, 0, 1.0f},
          {0, false, 0, 0, 0, 1.0f}, {0, true, 0, 0, 0, 1.0f}});
    // The rated defeat wipes out the two opening wins, which leaves the last win alone: 1 of 3.
    EXPECT_FLOAT_EQ(streak->Get(), 1.0f / 3.0f);
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("Streak")), 1);
}

TEST_F(AchievementsTest, TheTopRankFollowsRankChangesUntilReached)
{
    auto* top = Make<TopRankAchievement>("TopRankAchievement", "Top");
    RunFrame();
    GameStatistics::SetRank(5);
    GameStatistics::RankUp();
    // The value is the rank divided by 7, and it may fall again while the top is not reached: 6/7
    // after the rise from 5, then back to 5/7.
    EXPECT_FLOAT_EQ(top->Get(), 6.0f / 7.0f);
    GameStatistics::RankDown();
    EXPECT_FLOAT_EQ(top->Get(), 5.0f / 7.0f);
    GameStatistics::SetRank(6);
    GameStatistics::RankUp();
    EXPECT_TRUE(top->IsComplete());
    // The rank drops to 6 here, but the completed achievement no longer follows it.
    GameStatistics::RankDown();
    EXPECT_TRUE(top->IsComplete());
}

TEST_F(AchievementsTest, TheLeaderboardValueFollowsTheRating)
{
    auto* score = AddGame<RatingScore>(*MakeGameObject("Score"), "RatingScore");
    score->key = osk::NewString("board.rating");
    RunFrame();
    GameStatistics::AddRating(100);
    // The expected values fit a rating that starts at 25 and has 25 as its floor: 25 + 100 = 125,
    // and taking away 1000 stops at 25 instead of -875.
    EXPECT_EQ(score->Get(), 125);
    GameStatistics::AddRating(-1000);
    EXPECT_EQ(score->Get(), 25);
}

// A menu scene loaded again makes new achievements; those of the scene before are destroyed and
// must stop listening, or every match is counted once per load.
TEST_F(AchievementsTest, DestroyedAchievementsStopListeningSoAReloadedMenuCountsEachMatchOnce)
{
    // Hunter and Streak have the same names in both loads and so share their stored counters. The
    // rank and rating keys differ from load to load, which shows whose listener wrote a value.
    auto makeScene = [this](const char* rankKey, const char* ratingKey)
    {
        auto* hunter = Make<EnemyLossesAchievement>("EnemyLossesAchievement", "Hunter");
        hunter->unitKind = 2;
        hunter->targetCount = 100;
        auto* streak = Make<WinStreakAchievement>("WinStreakAchievement", "Streak");
        streak->targetWins = 10;
        auto* top = Make<TopRankAchievement>("TopRankAchievement", "Top");
        top->key = osk::NewString(rankKey);
        auto* score = AddGame<RatingScore>(*MakeGameObject("Score"), "RatingScore");
        score->key = osk::NewString(ratingKey);
        RunFrame();
        return std::vector<TevraEngine::Component*>{hunter, streak, top, score};
    };
    // The first scene has had its frame inside makeScene, so its listeners are in place when they
    // are destroyed, and DestroyImmediate removes them before the second scene is made.
    for (TevraEngine::Component* old : makeScene("ach.OldTop", "board.old"))
        TevraEngine::Object::DestroyImmediate(TevraEngine::Component::get_gameObject(old));
    makeScene("ach.Top", "board.rating");

    Play({{0, true, 0, 3, 0, 100.0f}});
    // A leftover listener would count the match a second time and give 6 and 2 in place of 3 and
    // 1.
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("Hunter")), 3);
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("Streak")), 1);
    GameStatistics::RankUp();
    GameStatistics::AddRating(100);
    // The keys of the first load must not exist at all, since a single write by a destroyed
    // listener would create them.
    EXPECT_FALSE(TevraEngine::PlayerPrefs::HasKey(osk::NewString("ach.OldTop")));
    EXPECT_FALSE(TevraEngine::PlayerPrefs::HasKey(osk::NewString("board.old")));
    EXPECT_FLOAT_EQ(TevraEngine::PlayerPrefs::GetFloat(osk::NewString("ach.Top")), 1.0f / 7.0f);
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("board.rating")), 125);
}
} // namespace

// The player's record: a fresh install's values, the rating's limits, the rating change of rated
// matches, the rank's single steps along the tables, the record of each match (surviving the next
// run of the game) and a new career.
#include <gtest/gtest.h>
#include <string>
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include "Platform/ScriptRuntime/Collector.h"

namespace gametests
{
// GameTests.StatisticsWatcher: logs "rating <n>", "rank <n>" and "match <kind> <won> <resources>".
struct StatisticsWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnRating(int32_t rating) { Log().push_back("rating " + std::to_string(rating)); }
    void OnRank(int32_t rank) { Log().push_back("rank " + std::to_string(rank)); }
    void OnMatch(Game::MatchInfo* info)
    {
        Log().push_back("match " + std::to_string(info->kind) + " " + (info->victory ? "won" : "lost") + " " +
                        std::to_string(info->resourcesCollected));
    }
};

OSK_DEFINE_CLASS(StatisticsWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnRating, "rating");
    OSK_METHOD(OnRank, "rank");
    OSK_METHOD(OnMatch, "info");
}
} // namespace gametests

namespace
{
using Game::GameStatistics;
typedef std::vector<std::string> Lines;

// Builds an int-to-int table of losses by kind. An empty list gives an empty table, which is a
// different input from the null table also passed to ComputeRatingChange below.
osk::DictionaryObject* Losses(std::initializer_list<std::pair<int32_t, int32_t>> entries)
{
    osk::DictionaryObject* table =
        osk::NewDictionary(osk::GetDictionaryClass(osk::Corlib().int32, osk::Corlib().int32));
    for (const auto& [kind, count] : entries)
        osk::DictionarySet(table, &kind, &count, true);
    return table;
}

class GameStatisticsTest : public StoredProgressTest
{
protected:
    // Subscribes one new watcher to the three static events. What happens before this call is not
    // logged, so tests prepare their state first when only the later events matter.
    void Watch()
    {
        auto* watcher = static_cast<gametests::StatisticsWatcher*>(
            osk::AllocateObject(gametests::StatisticsWatcher::GetClass()));
        GameStatistics::RatingChanged.Subscribe<&gametests::StatisticsWatcher::OnRating>(watcher);
        GameStatistics::RankChanged.Subscribe<&gametests::StatisticsWatcher::OnRank>(watcher);
        GameStatistics::MatchFinished.Subscribe<&gametests::StatisticsWatcher::OnMatch>(watcher);
    }
};

TEST_F(GameStatisticsTest, AFreshInstallStartsAtTheLowestRatingAndRank)
{
    EXPECT_EQ(GameStatistics::GetRating(), 25);
    EXPECT_EQ(GameStatistics::GetRank(), 0);
    EXPECT_FALSE(GameStatistics::IsIntroductionDone());
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 0);
    // At rank 0 progress runs from the demotion line of rank 0 to the promotion line of rank 1.
    // The band is a float so that the division below keeps its fraction.
    const float band = static_cast<float>(GameStatistics::GetPromotionThreshold(1) - GameStatistics::GetDemotionThreshold(0));
    EXPECT_FLOAT_EQ(GameStatistics::GetRankProgress(), (25 - GameStatistics::GetDemotionThreshold(0)) / band);
}

TEST_F(GameStatisticsTest, TheRatingStaysWithinItsLimits)
{
    const struct
    {
        int32_t start;
        int32_t points;
        // The sums are limited, not wrapped: 60 - 100 = -40 is stored as 25 and 999990 + 50 =
        // 1000040 as 1000000. 1000000 + INT32_MAX does not fit in 32 bits and must still end at
        // the upper limit.
        int32_t stored;
    } cases[] = {{60, -100, 25}, {999990, 50, 1000000}, {100, 23, 123}, {1000000, INT32_MAX, 1000000},
                 {25, INT32_MIN, 25}};
    GameStatistics::SetRating(10);
    EXPECT_EQ(GameStatistics::GetRating(), 25);
    GameStatistics::SetRating(2000000);
    EXPECT_EQ(GameStatistics::GetRating(), 1000000);
    Watch();
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.start << " + " << test.points);
        GameStatistics::SetRating(test.start);
        GameStatistics::AddRating(test.points);
        EXPECT_EQ(GameStatistics::GetRating(), test.stored);
        // Exactly one line per case means SetRating raises no event (there is no "rating 60") and
        // AddRating reports the limited value, even where 1000000 stays 1000000.
        EXPECT_EQ(gametests::TakeLog(), Lines{"rating " + std::to_string(test.stored)});
    }
}

TEST_F(GameStatisticsTest, RatedMatchesChangeTheRatingByBaseAndBonuses)
{
    const struct
    {
        const char* what;
        int32_t rank;
        int32_t streak;
        bool victory;
        int32_t ownKindTwo;
        int32_t enemyKindTwo;
        int32_t resources;
        int32_t seconds;
        int32_t change;
    } cases[] = {
        {"win with streak, pace and losses", 0, 1, true, 2, 4, 300, 100, 73},
        {"defeat at rank three", 3, 0, false, 0, 0, 100, 200, -62},
        {"no seconds count as one", 0, 0, true, 0, 0, 10, 0, 62},
        {"long streak and huge pace cap", 7, 9, true, 0, 0, 1000000, 1, 225 + 225 + 56},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        // ComputeRatingChange takes neither rank nor streak as an argument; it reads the stored
        // ones, so both must be set before each call.
        GameStatistics::SetRank(test.rank);
        GameStatistics::SetWinStreak(test.streak);
        // The own table also holds five losses of kind 1 in each case, beside the kind-2 count
        // that varies. In the third case 0 seconds is taken as 1, which keeps a pace per second
        // defined.
        EXPECT_EQ(GameStatistics::ComputeRatingChange(test.victory, Losses({{1, 5}, {2, test.ownKindTwo}}),
                                                      Losses({{2, test.enemyKindTwo}}), test.resources, test.seconds),
                  test.change);
    }
    // Tables without a kind-2 entry count as no losses.
    GameStatistics::SetRank(0);
    // The last case left rank 7 and streak 9 behind; both go back to 0 so that the defeat gives
    // the plain -25 of rank 0. One table is null and the other empty, and both are accepted.
    GameStatistics::SetWinStreak(0);
    EXPECT_EQ(GameStatistics::ComputeRatingChange(false, nullptr, Losses({}), 0, 60), -25);
}

TEST_F(GameStatisticsTest, TheRankMovesOneStepPerUpdate)
{
    Watch();
    GameStatistics::SetRating(1000000);
    EXPECT_TRUE(GameStatistics::UpdateRank());
    EXPECT_TRUE(GameStatistics::UpdateRank());
    EXPECT_EQ(GameStatistics::GetRank(), 2);
    // From rank 2 five of these ten calls climb to 7, the last rank; the others change nothing,
    // which is why the next call returns false.
    for (int i = 0; i < 10; ++i)
        GameStatistics::UpdateRank();
    EXPECT_EQ(GameStatistics::GetRank(), 7);
    EXPECT_FALSE(GameStatistics::UpdateRank());
    EXPECT_FLOAT_EQ(GameStatistics::GetRankProgress(), 1.0f);
    // Drops the lines logged during the climb, so that the comparison below sees the demotion
    // alone.
    gametests::TakeLog();

    // The lowest rating at the highest rank still costs a single rank per call: 7 becomes 6, not
    // 0.
    GameStatistics::SetRating(25);
    EXPECT_TRUE(GameStatistics::UpdateRank());
    EXPECT_EQ(GameStatistics::GetRank(), 6);
    EXPECT_EQ(gametests::TakeLog(), Lines{"rank 6"});
    GameStatistics::SetRank(0);
    EXPECT_FALSE(GameStatistics::UpdateRank());
    EXPECT_EQ(GameStatistics::GetRank(), 0);

    // Between the demotion and the promotion line of a rank nothing moves.
    GameStatistics::SetRank(2);
    // Demotion is looked up at the current rank and promotion at the next one. A rating equal to
    // the demotion line still holds rank 2, as does one point below the promotion line of rank 3.
    GameStatistics::SetRating(GameStatistics::GetDemotionThreshold(2));
    EXPECT_FALSE(GameStatistics::UpdateRank());
    GameStatistics::SetRating(GameStatistics::GetPromotionThreshold(3) - 1);
    EXPECT_FALSE(GameStatistics::UpdateRank());
}

TEST_F(GameStatisticsTest, EveryRecordedMatchCountsAndOnlyRatedOnesMoveTheStreak)
{
    Watch();
    GameStatistics::RecordMatch(0, true, Losses({}), Losses({}), 120, 300.0f);
    GameStatistics::RecordMatch(0, true, Losses({}), Losses({}), 0, 1.0f);
    EXPECT_EQ(GameStatistics::GetWinStreak(), 2);
    // Kinds 1 and 2 are unrated: these defeats leave the streak at 2, yet they count as matches
    // and overwrite the last result. The kind 0 defeat further down sets the streak to 0.
    GameStatistics::RecordMatch(1, false, Losses({}), Losses({}), 5, 1.0f);
    GameStatistics::RecordMatch(2, false, Losses({}), Losses({}), 6, 1.0f);
    EXPECT_EQ(GameStatistics::GetWinStreak(), 2);
    EXPECT_FALSE(GameStatistics::WasLastMatchWon());
    GameStatistics::RecordMatch(0, false, Losses({}), Losses({}), 7, 1.0f);
    EXPECT_EQ(GameStatistics::GetWinStreak(), 0);
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 5);
    // The log holds five match lines and nothing else, so RecordMatch itself raises neither the
    // rating nor the rank event, even for kind 0.
    EXPECT_EQ(gametests::TakeLog(),
              (Lines{"match 0 won 120", "match 0 won 0", "match 1 lost 5", "match 2 lost 6", "match 0 lost 7"}));

    RestartStore();
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 5);
    // The count goes on from the stored 5 to 6, and an unrated win is enough to turn the last
    // result to won.
    GameStatistics::RecordMatch(1, true, Losses({}), Losses({}), 0, 1.0f);
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 6);
    EXPECT_TRUE(GameStatistics::WasLastMatchWon());
}

TEST_F(GameStatisticsTest, ANewCareerStartsFromAFreshRecordWithoutAStreak)
{
    // Each value is first moved away from its fresh state, since a reset that skipped one would
    // otherwise go unnoticed. Watching starts after these calls, so the empty log at the end
    // speaks for ResetAll alone: it raises no event.
    GameStatistics::SetIntroductionDone(true);
    GameStatistics::SetRating(5000);
    GameStatistics::SetRank(5);
    GameStatistics::SetLastMatchWon(true);
    GameStatistics::SetMatchesPlayed(40);
    GameStatistics::SetWinStreak(6);
    Watch();
    GameStatistics::ResetAll();
    EXPECT_FALSE(GameStatistics::IsIntroductionDone());
    EXPECT_EQ(GameStatistics::GetRating(), 25);
    EXPECT_EQ(GameStatistics::GetRank(), 0);
    EXPECT_FALSE(GameStatistics::WasLastMatchWon());
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 0);
    EXPECT_EQ(GameStatistics::GetWinStreak(), 0);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
}

TEST_F(GameStatisticsTest, AnInsigniaMissingFromTheResourcesIsNull)
{
    // A hand-edited rank outside the tables reads within them.
    GameStatistics::SetRank(40);
    EXPECT_EQ(GameStatistics::GetRankInsignia(), nullptr);
    // An index past the end reads the last row, 40 as 7, and a negative one the first, -3 as 0. A
    // damaged stored rank therefore cannot read outside the tables.
    EXPECT_EQ(GameStatistics::GetDemotionThreshold(40), GameStatistics::GetDemotionThreshold(7));
    EXPECT_EQ(GameStatistics::GetPromotionThreshold(-3), GameStatistics::GetPromotionThreshold(0));
}
} // namespace

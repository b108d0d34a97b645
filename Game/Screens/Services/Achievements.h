#pragma once
// The game's achievement kinds, each a progress setting that follows the player's statistics from
// its start-up until it is complete, and the leaderboard value that follows the rating:
//   WinOfKindAchievement     a victory in a match of the required kind;
//   EnemyLossesAchievement   enemy units of a kind destroyed over all matches (counted under the
//                            achievement's game object name);
//   FewLossesAchievement     a victory outside the introduction losing no more than allowed;
//   TopRankAchievement       the rank's share of the top rank (a demotion lowers it);
//   ResourcesAchievement     the target resources collected in one match;
//   QuickWinAchievement      a victory outside the introduction within the time limit;
//   WinStreakAchievement     rated victories in a row (counted like the enemy losses);
//   RatingScore              the rating, for the leaderboard.
#include <cstdint>
#include "Game/Screens/Services/FloatSetting.h"
#include "Game/Screens/Services/IntSetting.h"
#include "Game/Screens/Menus/MatchInfo.h"

namespace Game
{
// What the kinds that follow finished matches share: subscribing at start-up unless complete,
// completing (progress 1, then no more listening) and the counter under the object's name.
struct MatchAchievement : FloatSetting
{
    OSK_CLASS(FloatSetting);

    void Start();
    // The statistics' events outlive the scene: a destroyed achievement leaves them, or a
    // reloaded menu would count each match once more for every copy it ever had.
    void OnDestroy();
    void Subscribe();
    void OnMatchFinished(MatchInfo* info);
    // Handles one match; called only while the achievement is not complete.
    void Judge(MatchInfo* info);

protected:
    void Complete();
    int32_t GetCounter();
    void SetCounter(int32_t value);
};

struct WinOfKindAchievement : MatchAchievement
{
    OSK_CLASS(MatchAchievement);
    int32_t requiredKind;
    void Judge(MatchInfo* info);
};

struct EnemyLossesAchievement : MatchAchievement
{
    OSK_CLASS(MatchAchievement);
    int32_t unitKind;
    int32_t targetCount;
    void Judge(MatchInfo* info);
};

struct FewLossesAchievement : MatchAchievement
{
    OSK_CLASS(MatchAchievement);
    int32_t unitKind;
    int32_t allowedLosses;
    void Judge(MatchInfo* info);
};

struct ResourcesAchievement : MatchAchievement
{
    OSK_CLASS(MatchAchievement);
    int32_t targetResources;
    void Judge(MatchInfo* info);
};

struct QuickWinAchievement : MatchAchievement
{
    OSK_CLASS(MatchAchievement);
    float timeLimit;
    void Judge(MatchInfo* info);
};

struct WinStreakAchievement : MatchAchievement
{
    OSK_CLASS(MatchAchievement);
    int32_t targetWins;
    void Judge(MatchInfo* info);
};

struct TopRankAchievement : FloatSetting
{
    OSK_CLASS(FloatSetting);
    void Start();
    void OnDestroy();
    void Subscribe();
    void OnRankChanged(int32_t rank);
};

struct RatingScore : IntSetting
{
    OSK_CLASS(IntSetting);
    void Start();
    void OnDestroy();
    void Subscribe();
    void OnRatingChanged(int32_t rating);
};
} // namespace Game

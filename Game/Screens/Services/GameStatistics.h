#pragma once
// Game.GameStatistics: the player's long-term record in the preferences: rating points (25 to
// 1000000), the rank 0..7 they earn, whether the introduction was won, the last result, the win
// streak of rated matches and the matches played. It computes a rated match's rating change,
// moves the rank one step at a time along the promotion and demotion tables, and raises
// class-wide events for the rating, the rank and each finished match.
#include <cstdint>
#include "Game/Screens/Menus/MatchInfo.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace TevraEngine
{
struct Texture;
}

namespace Game
{
struct GameStatistics : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr int32_t kLowestRating = 25;
    static constexpr int32_t kHighestRating = 1000000;
    static constexpr int32_t kTopRank = 7;

    static osk::Event<int32_t> RatingChanged;
    static osk::Event<int32_t> RankChanged;
    static osk::Event<MatchInfo*> MatchFinished;

    void Ctor();

    static int32_t GetRating();
    static void SetRating(int32_t value); // clamped to 25..1000000
    static int32_t GetRank();
    static void SetRank(int32_t value);
    static bool IsIntroductionDone();
    static void SetIntroductionDone(bool value);
    static bool WasLastMatchWon();
    static void SetLastMatchWon(bool value);
    static int32_t GetWinStreak();
    static void SetWinStreak(int32_t value);
    static int32_t GetMatchesPlayed();
    static void SetMatchesPlayed(int32_t value);
    static osk::String* GetBriefingCaption();

    // Table entries; the rank index is clamped to 0..7.
    static int32_t GetDemotionThreshold(int32_t rank);
    static int32_t GetPromotionThreshold(int32_t rank);
    // How far the rating has come within the current rank's band, 0..1.
    static float GetRankProgress();
    // The current rank's insignia texture; null when it is missing or not a texture.
    static TevraEngine::Object* GetRankInsignia();
    static int32_t ComputeRatingChange(bool victory, osk::DictionaryObject* ownLosses,
                                       osk::DictionaryObject* enemyLosses, int32_t resourcesCollected,
                                       int32_t matchSeconds);
    static void AddRating(int32_t points);
    static void RankUp();
    static void RankDown();
    // One promotion or demotion at most; true when the rank changed.
    static bool UpdateRank();
    static void RecordMatch(int32_t kind, bool victory, osk::DictionaryObject* ownLosses,
                            osk::DictionaryObject* enemyLosses, int32_t resourcesCollected, float duration);
    // A fresh career: introduction not done, rating 25, no last win, no matches, rank 0 and no
    // win streak.
    static void ResetAll();
    static float GetBandQuotient(int32_t points, int32_t rank);
};
} // namespace Game

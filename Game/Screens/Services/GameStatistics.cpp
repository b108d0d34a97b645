/*
 * Keeps the player's career figures in the preferences, works out rating changes and ranks from
 * them, and raises static events for listeners. The figures are not held in fields, so a read goes
 * to the preferences each time. A finished match is counted first and then announced. Rating and
 * rank move in separate steps: adding points does not change the rank until UpdateRank is called.
 * The plain setters store silently; the events come from the methods that add points, step the
 * rank or record a match.
 */
#include "Game/Screens/Services/GameStatistics.h"
#include <algorithm>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game
{
using TevraEngine::Mathf;
using TevraEngine::PlayerPrefs;

namespace
{
constexpr const char* kRatingKey = "rating";
constexpr const char* kRankKey = "rank";
constexpr const char* kIntroductionKey = "introductionDone";
constexpr const char* kLastWonKey = "lastMatchWon";
constexpr const char* kStreakKey = "winStreak";
constexpr const char* kPlayedKey = "matchesPlayed";
constexpr const char* kBriefingCaption = "Destroy every enemy structure";

// The insignia textures among the bundle's resources, ranks 0 to 7.
constexpr const char* kInsigniaPaths[] = {
    "insignia/rank0", "insignia/rank1", "insignia/rank2", "insignia/rank3",
    "insignia/rank4", "insignia/rank5", "insignia/rank6", "insignia/rank7",
};
// A player of rank i > 0 drops to i - 1 below entry i; a player of rank i < 7 rises to i + 1 on
// reaching entry i + 1. The demotion line sits under the promotion line, so a rating that just
// earned a rank does not lose it at once. The first rank is the introduction's: its win takes the
// first rating (25) to 50, and a rating never falls below 25, so the first rank is never lost;
// the rated matches earn the others.
constexpr int32_t kDemotion[] = {0, 25, 400, 850, 1600, 2700, 4600, 7400};
// Rank 2, for example, is earned at 500, kept down to 400, lost at 399 and left upwards at 1000.
// Both tables need one entry for each rank, since ClampRank bounds the index by kTopRank.
constexpr int32_t kPromotion[] = {0, 50, 500, 1000, 1800, 3000, 5000, 8000};

int32_t ClampRank(int32_t rank)
{
    return std::clamp(rank, 0, GameStatistics::kTopRank);
}

// The fallback is returned for a key that was never written; reading does not create the key.
int32_t GetStored(const char* key, int32_t fallback)
{
    return PlayerPrefs::GetInt(osk::NewString(key), fallback);
}

void Store(const char* key, int32_t value)
{
    PlayerPrefs::SetInt(osk::NewString(key), value);
}
} // namespace

osk::Event<int32_t> GameStatistics::RatingChanged;
osk::Event<int32_t> GameStatistics::RankChanged;
osk::Event<MatchInfo*> GameStatistics::MatchFinished;

void GameStatistics::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

int32_t GameStatistics::GetRating()
{
    return GetStored(kRatingKey, kLowestRating);
}

void GameStatistics::SetRating(int32_t value)
{
    Store(kRatingKey, std::clamp(value, kLowestRating, kHighestRating));
}

int32_t GameStatistics::GetRank()
{
    return GetStored(kRankKey, 0);
}

void GameStatistics::SetRank(int32_t value)
{
    Store(kRankKey, value);
}

bool GameStatistics::IsIntroductionDone()
{
    return GetStored(kIntroductionKey, 0) > 0;
}

void GameStatistics::SetIntroductionDone(bool value)
{
    Store(kIntroductionKey, value ? 1 : 0);
}

bool GameStatistics::WasLastMatchWon()
{
    return GetStored(kLastWonKey, 0) > 0;
}

void GameStatistics::SetLastMatchWon(bool value)
{
    Store(kLastWonKey, value ? 1 : 0);
}

int32_t GameStatistics::GetWinStreak()
{
    return GetStored(kStreakKey, 0);
}

void GameStatistics::SetWinStreak(int32_t value)
{
    Store(kStreakKey, value);
}

int32_t GameStatistics::GetMatchesPlayed()
{
    return GetStored(kPlayedKey, 0);
}

void GameStatistics::SetMatchesPlayed(int32_t value)
{
    Store(kPlayedKey, value);
}

osk::String* GameStatistics::GetBriefingCaption()
{
    return osk::NewString(kBriefingCaption);
}

int32_t GameStatistics::GetDemotionThreshold(int32_t rank)
{
    return kDemotion[ClampRank(rank)];
}

int32_t GameStatistics::GetPromotionThreshold(int32_t rank)
{
    return kPromotion[ClampRank(rank)];
}

// Measures from the current rank's demotion line to the next rank's promotion line. At rank 1 with
// rating 250 that is (250 - 25) / (500 - 25), about 0.47. At the top rank there is no next line,
// so its own entry serves: 7700 gives (7700 - 7400) / (8000 - 7400) = 0.5.
float GameStatistics::GetRankProgress()
{
    const int32_t rank = GetRank();
    const int32_t low = GetDemotionThreshold(rank);
    const int32_t high = GetPromotionThreshold(std::min(rank + 1, kTopRank));
    const int32_t rating = GetRating();
    // Subtracted in 64 bits, because a stored rating is not clamped on reading and an extreme
    // value could overflow 32. Taking the larger of line and rating makes a rating beyond the line
    // give exactly 1.
    const int64_t span = static_cast<int64_t>(std::max(high, rating)) - low;
    if (span == 0)
        return rating >= low ? 1.0f : 0.0f; // a rating exactly on the top rank's line
    return Mathf::Clamp01(static_cast<float>(static_cast<int64_t>(rating) - low) / static_cast<float>(span));
}

TevraEngine::Object* GameStatistics::GetRankInsignia()
{
    // A preferences file edited by hand may hold any rank: the path is read within the table.
    return TevraEngine::Resources::Load(osk::NewString(kInsigniaPaths[ClampRank(GetRank())]),
                                        osk::GetTypeObject(TevraEngine::Texture::GetClass()));
}

// Example at rank 2: base 100; a streak of 3 gives 60; 3000 resources in 600 seconds is a pace of
// 5, giving 12; 12 enemy losses against 8 own is a ratio of 1.5, giving 12. The bonus is 84, so a
// victory earns 184 and a defeat 84 - 50 = 34. The streak is read from the preferences, so calling
// this before or after RecordMatch can change the result.
int32_t GameStatistics::ComputeRatingChange(bool victory, osk::DictionaryObject* ownLosses,
                                            osk::DictionaryObject* enemyLosses, int32_t resourcesCollected,
                                            int32_t matchSeconds)
{
    const int32_t base = 50 + 25 * ClampRank(GetRank());
    // Grows by a fifth of the base for each win and is full at five; longer streaks add nothing
    // more.
    const int32_t streakBonus = TruncateToInt(Mathf::Clamp01(static_cast<float>(GetWinStreak()) / 5.0f) * base);
    // At least one second is assumed, which avoids a division by zero. A pace up to 2.5 earns
    // nothing, and 7.5 or more earns the full quarter of the base.
    const float pace = static_cast<float>(resourcesCollected) / static_cast<float>(std::max(matchSeconds, 1));
    const int32_t paceBonus = TruncateToInt(Mathf::Lerp(0.0f, base * 0.25f, Mathf::Clamp01((pace - 2.5f) / 5.0f)));
    const int32_t own = MatchInfo::LossesOf(ownLosses, 2);
    const int32_t enemy = MatchInfo::LossesOf(enemyLosses, 2);
    // With no own losses the divisor is 1, so 3 enemy losses give a ratio of 3, cut to 2 for the
    // full bonus. Equal or worse losses give 0, never a penalty.
    const float ratio = static_cast<float>(enemy) / static_cast<float>(std::max(own, 1));
    const int32_t lossesBonus = TruncateToInt(Mathf::Lerp(0.0f, base * 0.25f, std::clamp(ratio, 1.0f, 2.0f) - 1.0f));
    const int32_t bonus = streakBonus + paceBonus + lossesBonus;
    return victory ? bonus + base : bonus - base / 2;
}

void GameStatistics::AddRating(int32_t points)
{
    // The sum is formed in 64 bits and cut to the 32-bit range before the cast, so huge points
    // saturate instead of wrapping round. SetRating then applies the rating's own bounds.
    SetRating(static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(GetRating()) + points, INT32_MIN, INT32_MAX)));
    // Listeners get the stored rating, not the raw sum: 30 with -100 points is announced as 25.
    RatingChanged.Raise(GetRating());
}

void GameStatistics::RankUp()
{
    // Stored before the event, so a listener that reads the rank sees the new one. At the top rank
    // the value stays the same, yet the event is still raised.
    SetRank(ClampRank(GetRank() + 1));
    RankChanged.Raise(GetRank());
}

void GameStatistics::RankDown()
{
    SetRank(ClampRank(GetRank() - 1));
    RankChanged.Raise(GetRank());
}

// Moves at most one rank per call. At rank 1 with rating 1200 the first call gives rank 2, the
// second rank 3, and the third returns false because 1200 is below 1800. A result of true
// therefore means that another call may move the rank again.
bool GameStatistics::UpdateRank()
{
    const int32_t rank = GetRank();
    const int32_t rating = GetRating();
    if (rank < kTopRank && rating >= GetPromotionThreshold(rank + 1))
    {
        RankUp();
        return true;
    }
    if (rank > 0 && rating < GetDemotionThreshold(rank))
    {
        RankDown();
        return true;
    }
    return false;
}

void GameStatistics::RecordMatch(int32_t kind, bool victory, osk::DictionaryObject* ownLosses,
                                 osk::DictionaryObject* enemyLosses, int32_t resourcesCollected, float duration)
{
    SetMatchesPlayed(GetMatchesPlayed() + 1);
    SetLastMatchWon(victory);
    // Only matches of kind 0 touch the streak; any other kind neither extends nor breaks it.
    if (kind == 0)
        SetWinStreak(victory ? GetWinStreak() + 1 : 0);
    // Raised last, so handlers that read the statistics already find this match counted.
    MatchFinished.Raise(MatchInfo::New(kind, victory, ownLosses, enemyLosses, resourcesCollected, duration));
}

// Goes through the plain setters, so neither RatingChanged nor RankChanged is raised and listeners
// are not told of the reset.
void GameStatistics::ResetAll()
{
    SetIntroductionDone(false);
    SetRating(kLowestRating);
    SetLastMatchWon(false);
    SetMatchesPlayed(0);
    SetRank(0);
    // A new career starts without the old one's streak of wins.
    SetWinStreak(0);
}

float GameStatistics::GetBandQuotient(int32_t points, int32_t rank)
{
    // The lookups clamp the rank, so at the top rank the promotion entry is its own: 8000 - 7400 =
    // 600.
    const int32_t width = GetPromotionThreshold(rank + 1) - GetDemotionThreshold(rank);
    return width == 0 ? 0.0f : static_cast<float>(points / width);
}

OSK_DEFINE_CLASS(GameStatistics, kGameImageName, kGameNamespace)
{
    OSK_FIELD(RatingChanged);
    OSK_FIELD(RankChanged);
    OSK_FIELD(MatchFinished);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetRating);
    OSK_METHOD(SetRating, "value");
    OSK_METHOD(GetRank);
    OSK_METHOD(SetRank, "value");
    OSK_METHOD(IsIntroductionDone);
    OSK_METHOD(SetIntroductionDone, "value");
    OSK_METHOD(WasLastMatchWon);
    OSK_METHOD(SetLastMatchWon, "value");
    OSK_METHOD(GetWinStreak);
    OSK_METHOD(SetWinStreak, "value");
    OSK_METHOD(GetMatchesPlayed);
    OSK_METHOD(SetMatchesPlayed, "value");
    OSK_METHOD(GetBriefingCaption);
    OSK_METHOD(GetDemotionThreshold, "rank");
    OSK_METHOD(GetPromotionThreshold, "rank");
    OSK_METHOD(GetRankProgress);
    OSK_METHOD(GetRankInsignia);
    OSK_METHOD(ComputeRatingChange, "victory", "ownLosses", "enemyLosses", "resourcesCollected", "matchSeconds");
    OSK_METHOD(AddRating, "points");
    OSK_METHOD(RankUp);
    OSK_METHOD(RankDown);
    OSK_METHOD(UpdateRank);
    OSK_METHOD(RecordMatch, "kind", "victory", "ownLosses", "enemyLosses", "resourcesCollected", "duration");
    OSK_METHOD(ResetAll);
    OSK_METHOD(GetBandQuotient, "points", "rank");
}
} // namespace Game

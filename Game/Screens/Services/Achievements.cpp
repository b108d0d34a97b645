/*
 * Turns finished matches, rank changes and rating changes into achievement progress and a score.
 * Start subscribes each object to a static event of GameStatistics, and OnDestroy must take that
 * back, because the event outlives the scene's objects. For match achievements OnMatchFinished
 * passes the match to the subclass's Judge, which either completes at once or reports a share,
 * where 1 means done. Counts that run over several matches are kept in the player preferences.
 */
#include "Game/Screens/Services/Achievements.h"
#include <algorithm>
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
using TevraEngine::PlayerPrefs;

void MatchAchievement::Start()
{
    Subscribe();
}

void MatchAchievement::OnDestroy()
{
    GameStatistics::MatchFinished.Unsubscribe<&MatchAchievement::OnMatchFinished>(this);
}

void MatchAchievement::Subscribe()
{
    // An achievement already earned never joins the event, so it costs nothing in later matches.
    if (!IsComplete())
        GameStatistics::MatchFinished.Subscribe<&MatchAchievement::OnMatchFinished>(this);
}

void MatchAchievement::OnMatchFinished(MatchInfo* info)
{
    // Checked again here because an achievement can become complete while still subscribed, as
    // EnemyLossesAchievement does: its Judge reports the full share but does not unsubscribe.
    if (!IsComplete())
        osk::CallVirtual<&MatchAchievement::Judge>(this, info);
}

void MatchAchievement::Judge(MatchInfo*) {}

void MatchAchievement::Complete()
{
    Set(1.0f);
    GameStatistics::MatchFinished.Unsubscribe<&MatchAchievement::OnMatchFinished>(this);
}

int32_t MatchAchievement::GetCounter()
{
    // The object's name is the storage key. Renaming the object starts its count again at 0, and
    // two objects of one name would share a count.
    return PlayerPrefs::GetInt(TevraEngine::Object::get_name(this), 0);
}

void MatchAchievement::SetCounter(int32_t value)
{
    PlayerPrefs::SetInt(TevraEngine::Object::get_name(this), value);
}

void WinOfKindAchievement::Judge(MatchInfo* info)
{
    if (info->kind == requiredKind && info->victory)
        Complete();
}

void EnemyLossesAchievement::Judge(MatchInfo* info)
{
    // Adds up over all matches, won or lost. With 40 stored, 10 new losses and a target of 200, it
    // stores 50 and reports 50 / 200 = 0.25.
    const int32_t counter = GetCounter() + MatchInfo::LossesOf(info->enemyLosses, unitKind);
    SetCounter(counter);
    // The lower bound of 1 keeps a target of 0 from dividing by zero.
    Set(static_cast<float>(counter) / static_cast<float>(std::max(targetCount, 1)));
}

void FewLossesAchievement::Judge(MatchInfo* info)
{
    if (!info->victory || info->kind == MatchSetup::kIntroduction)
        return;
    // The limit itself still counts: with allowedLosses 0 the player must lose no unit of that
    // kind, with 2 he may lose two.
    if (MatchInfo::LossesOf(info->playerLosses, unitKind) <= allowedLosses)
        Complete();
}

void ResourcesAchievement::Judge(MatchInfo* info)
{
    const float share = static_cast<float>(info->resourcesCollected) / static_cast<float>(std::max(targetResources, 1));
    // Only a single match counts and nothing is carried over: 750 of 1000 gives 0.75 and is
    // dropped without a report, while 1000 of 1000 earns it.
    if (share < 1.0f)
        return;
    Set(share);
    GameStatistics::MatchFinished.Unsubscribe<&MatchAchievement::OnMatchFinished>(this);
}

void QuickWinAchievement::Judge(MatchInfo* info)
{
    if (info->duration <= timeLimit && info->kind != MatchSetup::kIntroduction && info->victory)
        Complete();
}

void WinStreakAchievement::Judge(MatchInfo* info)
{
    // Matches of other kinds neither lengthen nor break the streak.
    if (info->kind != MatchSetup::kRated)
        return;
    if (!info->victory)
    {
        // Only the stored count falls to 0; the share reported earlier is not reported anew here.
        // With a target of 5, three wins report 0.6, and after a loss the next win reports 0.2.
        SetCounter(0);
        return;
    }
    const int32_t counter = GetCounter() + 1;
    SetCounter(counter);
    const float share = static_cast<float>(counter) / static_cast<float>(std::max(targetWins, 1));
    Set(share);
    if (share >= 1.0f)
        GameStatistics::MatchFinished.Unsubscribe<&MatchAchievement::OnMatchFinished>(this);
}

void TopRankAchievement::Start()
{
    Subscribe();
}

void TopRankAchievement::OnDestroy()
{
    GameStatistics::RankChanged.Unsubscribe<&TopRankAchievement::OnRankChanged>(this);
}

void TopRankAchievement::Subscribe()
{
    if (!IsComplete())
        GameStatistics::RankChanged.Subscribe<&TopRankAchievement::OnRankChanged>(this);
}

void TopRankAchievement::OnRankChanged(int32_t rank)
{
    if (IsComplete())
        return;
    // Both sides are made float first, since an integer division would give 0 for every rank below
    // the top.
    const float share = static_cast<float>(rank) / static_cast<float>(GameStatistics::kTopRank);
    Set(share);
    if (share >= 1.0f)
        GameStatistics::RankChanged.Unsubscribe<&TopRankAchievement::OnRankChanged>(this);
}

void RatingScore::Start()
{
    Subscribe();
}

void RatingScore::OnDestroy()
{
    GameStatistics::RatingChanged.Unsubscribe<&RatingScore::OnRatingChanged>(this);
}

void RatingScore::Subscribe()
{
    // No completeness test here: a score has no end, so it follows the rating until the object is
    // destroyed.
    GameStatistics::RatingChanged.Subscribe<&RatingScore::OnRatingChanged>(this);
}

void RatingScore::OnRatingChanged(int32_t rating)
{
    // Passes the rating itself, not a share of some target as the achievements do.
    Set(rating);
}

OSK_DEFINE_CLASS(MatchAchievement, kGameImageName, kGameNamespace)
{
    // Abstract in the script runtime: only the subclasses, each with its own Judge, are meant to
    // be placed on objects.
    d.Abstract();
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnDestroy);
    OSK_METHOD(Subscribe);
    OSK_METHOD(OnMatchFinished, "info");
    OSK_METHOD(Judge, "info", osk::kVirtual);
}

OSK_DEFINE_CLASS(WinOfKindAchievement, kGameImageName, kGameNamespace)
{
    OSK_FIELD(requiredKind);
    OSK_METHOD(Judge, "info", osk::kVirtual);
}

OSK_DEFINE_CLASS(EnemyLossesAchievement, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unitKind);
    OSK_FIELD(targetCount);
    OSK_METHOD(Judge, "info", osk::kVirtual);
}

OSK_DEFINE_CLASS(FewLossesAchievement, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unitKind);
    OSK_FIELD(allowedLosses);
    OSK_METHOD(Judge, "info", osk::kVirtual);
}

OSK_DEFINE_CLASS(ResourcesAchievement, kGameImageName, kGameNamespace)
{
    OSK_FIELD(targetResources);
    OSK_METHOD(Judge, "info", osk::kVirtual);
}

OSK_DEFINE_CLASS(QuickWinAchievement, kGameImageName, kGameNamespace)
{
    OSK_FIELD(timeLimit);
    OSK_METHOD(Judge, "info", osk::kVirtual);
}

OSK_DEFINE_CLASS(WinStreakAchievement, kGameImageName, kGameNamespace)
{
    OSK_FIELD(targetWins);
    OSK_METHOD(Judge, "info", osk::kVirtual);
}

OSK_DEFINE_CLASS(TopRankAchievement, kGameImageName, kGameNamespace)
{
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnDestroy);
    OSK_METHOD(Subscribe);
    OSK_METHOD(OnRankChanged, "rank");
}

OSK_DEFINE_CLASS(RatingScore, kGameImageName, kGameNamespace)
{
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnDestroy);
    OSK_METHOD(Subscribe);
    OSK_METHOD(OnRatingChanged, "rating");
}
} // namespace Game

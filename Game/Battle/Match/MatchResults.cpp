/*
 * Turns a finished match into statistics, screen figures and a rating change. ShowResultsPage
 * comes first, as the match ends; RecordFinishedMatch then gathers the figures once and returns
 * them, so the caller can choose between a rated and an unrated display. ShowRatingChange follows
 * for rated matches only. The result screen is optional throughout: without it the records and the
 * rating still change.
 */
#include "Game/Battle/Match/MatchResults.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Screens/Menus/ScreenTextures.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
constexpr int32_t kMobileKind = 2;

bool IsSet(TevraEngine::Object* object)
{
    return TevraEngine::Object::op_Inequality(object, nullptr);
}
} // namespace

// Each call adds a match to the statistics, so it must run once per match.
MatchRecord RecordFinishedMatch(TeamInfo* playerSide, MatchTimer* timer, float measuredSeconds, bool victory)
{
    MatchRecord record{};
    record.screen = MatchResultScreen::Find();
    TeamInfo* enemySide = IsSet(playerSide) ? playerSide->opponent.Get() : nullptr;
    // Turns an opponent the engine counts as missing into a plain null, so the checks below can
    // compare pointers.
    if (!IsSet(enemySide))
        enemySide = nullptr;
    PlayerResources* resources = PlayerResources::Instance();
    record.collected = IsSet(resources) ? resources->GetTotalCollected() : 0;
    record.seconds = IsSet(timer) ? timer->GetTime() : measuredSeconds;
    if (record.screen != nullptr)
    {
        record.screen->SetFirstCount(IsSet(playerSide) ? playerSide->GetLossCount(kMobileKind) : 0);
        record.screen->SetSecondCount(enemySide != nullptr ? enemySide->GetLossCount(kMobileKind) : 0);
        record.screen->SetThirdCount(record.collected);
        record.screen->SetTimeText(MatchTimer::FormatTime(record.seconds));
    }
    // Outside the screen block, so a scene without a result screen still records the match.
    record.kind = MatchSetup::GetMatchKind();
    GameStatistics::RecordMatch(record.kind, victory, IsSet(playerSide) ? playerSide->losses.Get() : nullptr,
                                enemySide != nullptr ? enemySide->losses.Get() : nullptr, record.collected,
                                record.seconds);
    return record;
}

void ShowRatingChange(MatchResultScreen* screen, bool victory, int32_t change, TevraEngine::Color colour)
{
    // Progress and insignia are read before AddRating, so the screen can show the old state and
    // move on from it.
    const float before = GameStatistics::GetRankProgress();
    TevraEngine::Texture* icon = CurrentInsignia();
    GameStatistics::AddRating(change);
    const float after = GameStatistics::GetRankProgress();
    if (screen != nullptr)
    {
        screen->ShowRatedResult(ResultTitle(victory), change, icon, colour);
        screen->AnimateProgress(before, after);
    }
    // UpdateRank stands first in the condition because it must run even without a screen; swapping
    // the two tests would skip it. If the rank moved, a progress above 0 is taken as a promotion
    // and the new bar starts at 0, otherwise at 1.
    if (!GameStatistics::UpdateRank() || screen == nullptr)
        return;
    // A promotion fills the new rank's bar from empty, a demotion empties it from full.
    screen->AnimateRankChange(CurrentInsignia(), after > 0.0f ? 0.0f : 1.0f, GameStatistics::GetRankProgress());
}

// Shared by the rated and unrated displays, so both use the same wording.
osk::String* ResultTitle(bool victory)
{
    return osk::NewString(victory ? "Victory" : "Defeat");
}

void ShowResultsPage()
{
    ScreenNavigator* navigator = ScreenNavigator::Find(osk::NewString(kNavigatorName));
    if (TevraEngine::Object::op_Implicit(navigator))
        navigator->ShowPageByName(osk::NewString(kResultsPageName));
}
} // namespace Game

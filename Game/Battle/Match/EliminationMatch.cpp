/*
 * Runs a battle between two sides that ends when one has no unit of kind 1 left. Start places the
 * sides and then hands over to MatchRules::Start, which calls StartMatch directly or once the
 * briefing asks for it. From then on the strength events of both sides, a single check in
 * LateUpdate, Surrender and the debug entries all lead to Finish, which stores the outcome and
 * calls EndMatch. EndMatch tells the listeners and schedules ShowResults, which records the match,
 * shows the outcome and waits for the screen's Continue event to load the menu.
 */
#include "Game/Battle/Match/EliminationMatch.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Match/MatchResults.h"
#include "Game/Battle/Match/MusicPlayer.h"
#include "Game/Battle/Match/StartPointSet.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Screens/Menus/ScreenTextures.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace
{
constexpr float kResultsDelay = 1.0f;

osk::Class* ContextMenuClass()
{
    return TevraEngine::ContextMenu::GetClass();
}

void VictoryMenu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute), osk::NewString("Victory"));
}

void DefeatMenu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute), osk::NewString("Defeat"));
}

// Gives the element type both for the working copy in PlaceSides and for the registered
// startPointSets field, so the two lists stay of one type.
osk::Class* SetListClass()
{
    return osk::GetListClass(StartPointSet::GetClass());
}

// Uses the engine's own inequality operator instead of a pointer comparison, so the engine decides
// what counts as missing.
bool IsSet(TevraEngine::Object* object)
{
    return TevraEngine::Object::op_Inequality(object, nullptr);
}

// Draws a set of the list, removes it, and gives its drawn area to the side; the drawn area, or
// null when the set is missing or draws none.
ControlArea* PlaceFromDrawnSet(osk::ListObject* sets, TeamInfo* side)
{
    // The list must not be empty here; PlaceSides checks the size before each call.
    const int32_t index = TevraEngine::Random::RangeInt(0, sets->size);
    auto* set = *static_cast<StartPointSet**>(osk::ListElementAddress(sets, index));
    // Removed before the null check, so a missing set is used up too and the second side cannot
    // draw it again.
    osk::ListRemoveAt(sets, index);
    if (set == nullptr)
    {
        TevraEngine::Debug::LogWarning(osk::NewString("A start point set is missing; the side is not placed"));
        return nullptr;
    }
    // The area is returned even when the side is missing, so PlaceSides can still move the view
    // there.
    ControlArea* area = set->PickPoint();
    if (area != nullptr && IsSet(side))
        area->SetOwner(side);
    return area;
}
} // namespace

void EliminationMatch::Ctor()
{
    MatchRules::Ctor();
    result = false;
    victoryColour = kVictoryColour;
    defeatColour = kDefeatColour;
}

void EliminationMatch::Start()
{
    // Placing comes first because MatchRules::Start may start the match within the same call when
    // the scene has no briefing.
    PlaceSides();
    MatchRules::Start();
}

void EliminationMatch::PlaceSides()
{
    if (startPointSets == nullptr || startPointSets->size == 0)
        return;
    // Drawing removes entries, so it works on a copy and startPointSets keeps its content. With
    // two sets the player draws one of them and the enemy gets the other.
    osk::ListObject* sets = osk::NewList(SetListClass());
    for (int32_t i = 0; i < startPointSets->size; ++i)
        osk::ListAdd(sets, osk::ListElementAddress(startPointSets, i));
    ControlArea* playerStart = PlaceFromDrawnSet(sets, playerSide);
    ScreenLayout* view = ScreenLayout::FindTaggedComponent();
    if (playerStart != nullptr && view != nullptr)
        view->SetPosition(playerStart->GetPosition());
    if (sets->size > 0)
        PlaceFromDrawnSet(sets, enemySide);
}

void EliminationMatch::StartMatch()
{
    // Subscribed before the listeners are told, but Finish ignores losses until NotifyMatchStarted
    // has set running. A side emptied during the notification is caught by the check in
    // LateUpdate.
    if (IsSet(playerSide))
        playerSide->StrengthChanged.Subscribe<&EliminationMatch::OnPlayerStrengthChanged>(this);
    if (IsSet(enemySide))
        enemySide->StrengthChanged.Subscribe<&EliminationMatch::OnEnemyStrengthChanged>(this);
    MusicPlayer::PlayNextIfPresent();
    NotifyMatchStarted();
    // At the end of the first frame, once the starting placements of the scene have acted.
    sidesToCheck = true;
}

void EliminationMatch::LateUpdate()
{
    if (!sidesToCheck)
        return;
    // Cleared before the check, so each StartMatch leads to one check and later frames return at
    // once.
    sidesToCheck = false;
    CheckSides();
}

void EliminationMatch::CheckSides()
{
    // A side that is not set is skipped and so neither wins nor loses by this check.
    if (IsSet(playerSide) && CountKindOneUnits(playerSide->units) == 0)
        Finish(false);
    else if (IsSet(enemySide) && CountKindOneUnits(enemySide->units) == 0)
        Finish(true);
}

void EliminationMatch::EndMatch()
{
    // Only the first call while running gets through, so the results are scheduled and recorded
    // once. A direct call, not through Finish, keeps result as it stands, which is false from the
    // constructor.
    if (!IsRunning())
        return;
    if (IsSet(playerSide))
        playerSide->StrengthChanged.Unsubscribe<&EliminationMatch::OnPlayerStrengthChanged>(this);
    if (IsSet(enemySide))
        enemySide->StrengthChanged.Unsubscribe<&EliminationMatch::OnEnemyStrengthChanged>(this);
    ShowResultsPage();
    // The method is found by its name, so the string must match the ShowResults registration
    // below.
    TevraEngine::ScriptBehaviour::Invoke(this, osk::NewString("ShowResults"), kResultsDelay);
    // Freezes the played time as well: a match started at 10 s and ended at 130 s still gives 120
    // s when ShowResults asks for it after the delay.
    NotifyMatchEnded();
}

void EliminationMatch::Finish(bool victory)
{
    // After the end the result stays as it was recorded.
    if (!IsRunning())
        return;
    // Stored before EndMatch, so listeners told of the end can already read the outcome.
    result = victory;
    EndMatch();
}

void EliminationMatch::Surrender()
{
    Finish(false);
}

void EliminationMatch::OnPlayerStrengthChanged(TeamInfo* side, int32_t)
{
    // The strength value is ignored because it does not say which kinds are left; the units are
    // counted afresh on each change.
    if (CountKindOneUnits(side->units) == 0)
        Finish(false);
}

void EliminationMatch::OnEnemyStrengthChanged(TeamInfo* side, int32_t)
{
    if (CountKindOneUnits(side->units) == 0)
        Finish(true);
}

// A null list counts as 0, which the callers take as a lost side. Missing entries are skipped:
// kinds 1, 2, 1 and one missing entry give 2.
int32_t EliminationMatch::CountKindOneUnits(osk::ListObject* units)
{
    int32_t count = 0;
    for (int32_t i = 0; units != nullptr && i < units->size; ++i)
    {
        auto* unit = *static_cast<CombatUnit**>(osk::ListElementAddress(units, i));
        if (IsSet(unit) && unit->kind == 1)
            ++count;
    }
    return count;
}

void EliminationMatch::ShowResults()
{
    // Called even when the scene has no result screen, since it also writes the match to the
    // statistics.
    const MatchRecord record = RecordFinishedMatch(playerSide, timer, GetPlayedSeconds(), result);
    MatchResultScreen* screen = record.screen;
    const TevraEngine::Color colour = result ? victoryColour : defeatColour;
    if (record.kind != 0)
    {
        if (screen != nullptr)
            screen->ShowUnratedResult(ResultTitle(result), CurrentInsignia(), colour);
    }
    else
    {
        // Only matches of kind 0 move the rating. The enemy's losses come through the player's
        // opponent, as in RecordFinishedMatch, not from enemySide.
        const int32_t change = GameStatistics::ComputeRatingChange(
            result, IsSet(playerSide) ? playerSide->losses.Get() : nullptr,
            IsSet(playerSide) && IsSet(playerSide->opponent) ? playerSide->opponent->losses.Get() : nullptr,
            record.collected, TruncateToInt(record.seconds));
        ShowRatingChange(screen, result, change, colour);
    }
    if (screen == nullptr)
        return;
    screen->Continue.Subscribe<&EliminationMatch::OnResultsClosed>(this);
    screen->Open();
}

void EliminationMatch::OnResultsClosed(MatchResultScreen*)
{
    GameFlow::LoadMenuScene();
}

// Goes through Finish like a real victory, so it does nothing unless a match is running.
void EliminationMatch::DebugVictory()
{
    Finish(true);
}

void EliminationMatch::DebugDefeat()
{
    Finish(false);
}

OSK_DEFINE_CLASS(EliminationMatch, kGameImageName, kGameNamespace)
{
    OSK_FIELD(playerSide);
    OSK_FIELD(enemySide);
    OSK_FIELD(startPointSets, osk::TypeIs(&SetListClass));
    OSK_FIELD(timer);
    // The outcome and the pending check belong to one running match and are kept out of the
    // serialized data, unlike the sides, sets, timer and colours.
    OSK_FIELD(result, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(sidesToCheck, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(victoryColour);
    OSK_FIELD(defeatColour);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(LateUpdate);
    OSK_METHOD(PlaceSides);
    OSK_METHOD(StartMatch, osk::kVirtual);
    OSK_METHOD(EndMatch, osk::kVirtual);
    OSK_METHOD(Surrender, osk::kVirtual);
    OSK_METHOD(OnPlayerStrengthChanged, "side", "strength");
    OSK_METHOD(OnEnemyStrengthChanged, "side", "strength");
    OSK_METHOD(ShowResults);
    OSK_METHOD(OnResultsClosed, "screen");
    OSK_METHOD(CountKindOneUnits, "units");
    OSK_METHOD(CheckSides);
    OSK_METHOD(DebugVictory, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &VictoryMenu));
    OSK_METHOD(DebugDefeat, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &DefeatMenu));
}
} // namespace Game

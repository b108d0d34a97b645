#pragma once
// Game.ObjectiveMatch: a match that something else ends (the tutorial's steps, through the rules
// found in the scene). Any end counts as a victory worth 25 rating points, giving up as a defeat
// worth none; the results follow two seconds later. It ends once, while it runs. Only the
// player's side is placed, at its start point.
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Battle/Match/MatchTimer.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "ScriptApi/CoreModule/Color.h"

namespace Game
{
struct MatchResultScreen;

struct ObjectiveMatch : MatchRules
{
    OSK_CLASS(MatchRules);

    osk::Ref<TeamInfo> playerSide;
    osk::Ref<ControlArea> startPoint; // where the player's side starts
    osk::Ref<MatchTimer> timer;
    bool result;
    TevraEngine::Color victoryColour;
    TevraEngine::Color defeatColour;

    void Ctor();
    // Places the player's side, then starts as every rule set does.
    void Start();
    void PlaceSide();
    void StartMatch();
    void EndMatch();
    void Surrender();
    void ShowResults();
    // The result screen's continue: back to the menu.
    void OnResultsClosed(MatchResultScreen* screen);
    // The area's build sites that have an occupant.
    static int32_t CountOccupiedSlots(ControlArea* area);
};
} // namespace Game

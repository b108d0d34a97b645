#pragma once
// Game.ScenarioMatch: a rule set that sets a battle up from two fixed side setups instead of
// random start points, and may stop after a time limit. It keeps no score and shows no results:
// its end only freezes the game (time scale 0), without telling the match listeners, which then
// stand still with no game time passing. Giving up does nothing.
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Battle/Setup/SideSetup.h"
#include "Game/Battle/Match/TimeLimit.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct ScenarioMatch : MatchRules
{
    OSK_CLASS(MatchRules);

    osk::Ref<TevraEngine::Transform> cameraStart; // where the view starts; null for the first area
    osk::Ref<SideSetup> firstSetup;
    osk::Ref<SideSetup> secondSetup;
    osk::Ref<TimeLimit> timeLimit;

    void Ctor();
    // Places the view, then starts as every rule set does.
    void Start();
    void PlaceCamera();
    // Overrides: both setups, the time limit, then the listeners; and the freeze.
    void StartMatch();
    void EndMatch();
};
} // namespace Game

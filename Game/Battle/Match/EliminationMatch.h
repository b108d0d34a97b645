#pragma once
// Game.EliminationMatch: the ordinary battle. It ends in victory when the enemy's side has no
// structure (unit kind 1) left, in defeat when the player's side has none left or the player
// gives up; mobile units do not keep a side alive. A match ends once, while it runs: anything
// that would end it again afterwards changes nothing. The results follow one second later. The
// sides start in control areas drawn from different start-point sets. A side that has no
// structure at the end of the match's first frame (once the starting placements have acted)
// ends the match at once.
#include <cstdint>
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Battle/Match/MatchTimer.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "ScriptApi/CoreModule/Color.h"

namespace Game
{
struct MatchResultScreen;

struct EliminationMatch : MatchRules
{
    OSK_CLASS(MatchRules);

    osk::Ref<TeamInfo> playerSide;
    osk::Ref<TeamInfo> enemySide;
    osk::Ref<osk::ListObject> startPointSets; // List<StartPointSet>
    osk::Ref<MatchTimer> timer;
    bool result;
    bool sidesToCheck;
    TevraEngine::Color victoryColour;
    TevraEngine::Color defeatColour;

    void Ctor();
    // Places the sides, then starts as every rule set does.
    void Start();
    // The first frame's end after the start: a side without structure ends the match.
    void LateUpdate();
    // The player's side takes an area of a set drawn at random, the enemy's an area of another
    // set; no sets place nobody, one set only the player.
    void PlaceSides();
    void StartMatch();
    void EndMatch();
    void Surrender();
    void OnPlayerStrengthChanged(TeamInfo* side, int32_t strength);
    void OnEnemyStrengthChanged(TeamInfo* side, int32_t strength);
    void ShowResults();
    // The result screen's continue: back to the menu.
    void OnResultsClosed(MatchResultScreen* screen);
    static int32_t CountKindOneUnits(osk::ListObject* units);
    // Ends the match when a side has no structure: defeat first when both have none.
    void CheckSides();
    void DebugVictory();
    void DebugDefeat();

private:
    void Finish(bool victory);
};
} // namespace Game

#pragma once
// Game.MatchReport: ends a run that plays one whole match by itself. It listens to the match
// rules it sits under; when the match ends it writes one line to the log (the winner, the game
// time the match took and each side's losses, once the last loss is counted, a frame later) and
// has the application quit with status 0. A
// match that has not ended within the time limit (game seconds) is written off with a line
// saying so, and the application quits with status 1. While the match runs it writes a line on
// both sides' state every `courseInterval` game seconds (none when it is not positive): what each
// has in store and fields, and how much of each deposit has been mined.
#include <cstdint>
#include "Game/Battle/Match/EliminationMatch.h"
#include "Game/Battle/Match/IMatchListener.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct MatchReport : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    static constexpr int32_t kTimeOutStatus = 1;

    osk::Ref<EliminationMatch> match;
    float timeLimit;      // game seconds from the match's start
    float courseInterval; // game seconds between lines on the sides' state
    float nextCourse;
    bool running;
    bool reported;
    bool ended;
    float startTime;
    float endTime;

    void Ctor();
    void Update();
    void OnMatchStarted(MatchRules* rules);
    void OnMatchEnded(MatchRules* rules);
    // "Match over: Blue won after 123.4 s of game time; losses: Blue 3 mechs, 0 structures; Red 5
    // mechs, 1 structure"
    osk::String* ResultLine(float gameTime);
    static osk::String* LossesOf(TeamInfo* side);
    // "Blue 230 in store, 3 mobile units, 4 structures", from the side's resources and units.
    static osk::String* StateOf(TeamInfo* side);
    // "mined: West Home Deposit 1200 of 6000, ...", over the scene's deposits.
    static osk::String* MinedText();
};
} // namespace Game

#pragma once
// Game.MatchRules: the base of a battle scene's one rule set. It gathers the match listeners on
// its object and below it when it starts, starts the match at once or when the player taps start
// on the briefing, and tells the listeners of the start and the end. The concrete rule
// sets decide how a match starts, ends and is given up; those that show results hold the match
// timer themselves (a timer field here would make the listener interface, the rules and the timer
// define one another while the game's classes are being defined). The rules measure the match's
// game time themselves as well, which a scene without a timer records as the match's length.
#include "Game/Battle/Match/IMatchListener.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct BriefingScreen;

struct MatchRules : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    bool running;
    osk::Ref<osk::ListObject> listeners; // List<IMatchListener>
    float startedAt;                     // game time of the start
    float playedSeconds;                 // game time from the start to the end, once ended

    void Ctor();
    void Start();

    void StartMatch();
    void EndMatch();
    // Giving up; nothing in the base.
    void Surrender();

    // The first rule set the engine finds; null without one.
    static MatchRules* FindAny();
    bool IsRunning();
    void SetRunning(bool value);
    // Each listener in order, then running is set (or cleared): a listener reading IsRunning
    // from its notification sees the previous state.
    void NotifyMatchStarted();
    void NotifyMatchEnded();
    // Scaled game seconds since the start while running, from the start to the end once ended;
    // 0 before the start.
    float GetPlayedSeconds();
    // The briefing's start: start, then show the in-match page.
    void OnStartRequested(BriefingScreen* screen);
};
} // namespace Game

#pragma once
// Game.MatchTimer: the match's playing time in scaled game seconds; it runs only between the
// match's start and end (it listens to the match rules) and stops while the game is paused.
#include "Game/Battle/Match/IMatchListener.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct MatchTimer : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    bool paused;
    float time;

    void Ctor();
    void Update();

    float GetTime();
    void SetTime(float value);
    static MatchTimer* FindAny();
    void OnMatchStarted(MatchRules* rules);
    void OnMatchEnded(MatchRules* rules);
    // "mm:ss": minutes and the seconds left over, each of one digit with a leading zero.
    osk::String* ToString();
    // That text of a playing time in seconds.
    static osk::String* FormatTime(float seconds);
    void PrintTime();
};
} // namespace Game

#pragma once
// Game.IMatchListener: objects that run only while a match is on; the match rules they sit
// under tell them when it starts and when it ends.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct MatchRules;

struct IMatchListener : osk::Object
{
    OSK_CLASS(osk::Object);

    void OnMatchStarted(MatchRules* rules);
    void OnMatchEnded(MatchRules* rules);
};
} // namespace Game

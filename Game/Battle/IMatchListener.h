#pragma once
// Game.IMatchListener: objects that run only while a match is on; the match rules they sit
// under tell them when it starts and when it ends.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct IMatchListener : osk::Object
{
    OSK_CLASS(osk::Object);

    void OnMatchStarted(TevraEngine::ScriptBehaviour* rules);
    void OnMatchEnded(TevraEngine::ScriptBehaviour* rules);
};
} // namespace Game

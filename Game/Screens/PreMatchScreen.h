#pragma once
// Game.PreMatchScreen: the screen before a match; StartRequested is raised when the player
// confirms the start. Here only what the match rules use of it; its pages and buttons come with
// the interface toolkit.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct PreMatchScreen : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Event<> StartRequested;

    void Ctor();
    // The first loaded pre-match screen; null when the scene has none.
    static PreMatchScreen* Find();
    // The player's confirmation.
    void RequestStart();
};
} // namespace Game

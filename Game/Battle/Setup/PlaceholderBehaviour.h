#pragma once
// Game.PlaceholderBehaviour: a behaviour without settings that does nothing; it keeps a place for
// scene objects that need a script component.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct PlaceholderBehaviour : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    void Ctor();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game

#pragma once
// Game.ScenePreparer: the base of behaviours that get a scene ready before the scene starter leaves
// it; Prepare is their one (abstract) operation.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct ScenePreparer : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    void Prepare();
};
} // namespace Game

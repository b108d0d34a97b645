#pragma once
// Game.SceneTransition: the base of the effects played between two scenes. BeginTransition starts
// the effect and calls the parameterless callback once it is over (the scene starter loads the
// next scene there).
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct SceneTransition : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    void BeginTransition(osk::Delegate* onFinished);
};
} // namespace Game

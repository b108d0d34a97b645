#pragma once
// Game.SceneLoader: a behaviour that loads a named scene on request; the base of scene text
// holders. Its first two settings are kept for the scenes that carry them and read by nothing here.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct SceneLoader : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::String> caption;
    osk::Ref<osk::String> note;
    osk::Ref<osk::String> sceneName;

    void Ctor();
    void LoadScene();
    // Runs a parameterless callback; null does nothing.
    static void InvokeAction(osk::Delegate* action);
};
} // namespace Game

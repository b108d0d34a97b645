#pragma once
// Game.SceneStarter: leaves the scene for the next one: stores its two flags, lets every preparer
// get ready, then loads the next scene at once or, when a transition is set, once the transition
// calls back.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct SceneTransition;

struct SceneStarter : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> preparers; // ScenePreparer[]
    osk::Ref<SceneTransition> transition;
    osk::Ref<osk::String> sceneName;
    bool firstFlag;
    bool secondFlag;

    void Ctor();
    void Begin();
    void LoadSceneNamed(osk::String* name);
    // The transition's completion callback: loads sceneName.
    void LoadNextScene();
};
} // namespace Game

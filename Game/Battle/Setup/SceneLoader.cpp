/*
 * Passes sceneName to the scene manager for loading, and runs a delegate on request, which
 * SceneTextHolder also uses.
 */
#include "Game/Battle/Setup/SceneLoader.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/SceneManager.h"

namespace Game
{
void SceneLoader::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void SceneLoader::LoadScene()
{
    // The load is asynchronous: the call returns at once and the current scene keeps running until
    // the new one is ready.
    TevraEngine::SceneManager::LoadSceneAsync(sceneName);
}

void SceneLoader::InvokeAction(osk::Delegate* action)
{
    if (action != nullptr)
        osk::InvokeDelegate(action, nullptr, nullptr);
}

OSK_DEFINE_CLASS(SceneLoader, kGameImageName, kGameNamespace)
{
    OSK_FIELD(caption);
    OSK_FIELD(note);
    OSK_FIELD(sceneName);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(LoadScene);
    OSK_METHOD(InvokeAction, "action");
}
} // namespace Game

/*
 * Drives the way out of a scene. Begin stores the flags, runs the preparers in array order and
 * then either loads sceneName itself or leaves that to LoadNextScene, which the transition calls
 * when it is done. Both paths end in LoadSceneNamed.
 */
#include "Game/Battle/Setup/SceneStarter.h"
#include "Game/Battle/Setup/ScenePreparer.h"
#include "Game/Battle/Setup/SceneTransition.h"
#include "Game/Screens/Menus/SceneStarterFlags.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/SceneManager.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* PreparerArrayClass()
{
    return osk::GetArrayClass(ScenePreparer::GetClass(), 1);
}
} // namespace

void SceneStarter::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void SceneStarter::Begin()
{
    // Stored first, so the flags are already in place when the preparers and the transition run.
    SceneStarterFlags::Store(firstFlag, secondFlag);
    if (preparers != nullptr)
    {
        for (uint64_t i = 0; i < preparers->length; ++i)
        {
            ScenePreparer* preparer = osk::ArrayElements<ScenePreparer*>(preparers)[i];
            // A preparer destroyed with its scene object has nothing left to prepare.
            if (te::Object::op_Implicit(preparer))
                osk::CallVirtual<&ScenePreparer::Prepare>(preparer);
        }
    }
    // An unset or destroyed transition could never call back, so the scene is loaded directly
    // here.
    if (!te::Object::op_Implicit(transition.Get()))
    {
        LoadSceneNamed(sceneName);
        return;
    }
    // The delegate is bound to this starter, so LoadNextScene reads sceneName when the transition
    // ends, not when Begin ran.
    osk::Delegate* done =
        osk::NewDelegate(osk::Corlib().multicastDelegate, this, osk::detail::HandlerMethod<&SceneStarter::LoadNextScene>());
    osk::CallVirtual<&SceneTransition::BeginTransition>(transition.Get(), done);
}

void SceneStarter::LoadSceneNamed(osk::String* name)
{
    te::SceneManager::LoadSceneAsync(name);
}

void SceneStarter::LoadNextScene()
{
    LoadSceneNamed(sceneName);
}

OSK_DEFINE_CLASS(SceneStarter, kGameImageName, kGameNamespace)
{
    OSK_FIELD(preparers, osk::TypeIs(&PreparerArrayClass));
    OSK_FIELD(transition);
    OSK_FIELD(sceneName);
    OSK_FIELD(firstFlag);
    OSK_FIELD(secondFlag);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Begin);
    OSK_METHOD(LoadSceneNamed, "name");
    OSK_METHOD(LoadNextScene);
}
} // namespace Game

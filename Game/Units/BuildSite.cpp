#include "Game/Units/BuildSite.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
void BuildSite::Ctor()
{
    BehaviourBase::Ctor();
}

bool BuildSite::IsFree()
{
    // The engine's equality: a destroyed occupant leaves the site free. Structures that leave play
    // are not destroyed but go back to the pool inactive: they free the site too.
    return !TevraEngine::Object::op_Implicit(occupant.Get()) || !TevraEngine::GameObject::get_activeSelf(occupant);
}

OSK_DEFINE_CLASS(BuildSite, kGameImageName, kGameNamespace)
{
    OSK_FIELD(occupant);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(IsFree);
}
} // namespace Game

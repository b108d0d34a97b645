#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Common/GameImage.h"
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

void BuildSite::SetOccupant(CombatUnit* unit)
{
    occupant = TevraEngine::Object::op_Implicit(unit) ? TevraEngine::Component::get_gameObject(unit) : nullptr;
}

void BuildSite::Open()
{
}

OSK_DEFINE_CLASS(BuildSite, kGameImageName, kGameNamespace)
{
    OSK_FIELD(occupant);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(IsFree);
    OSK_METHOD(SetOccupant, "unit", osk::kVirtual);
    OSK_METHOD(Open, osk::kVirtual);
}
} // namespace Game

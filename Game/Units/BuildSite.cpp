#include "Game/Units/BuildSite.h"
#include "Game/Units/GameImage.h"

namespace Game
{
void BuildSite::Ctor()
{
    BehaviourBase::Ctor();
}

bool BuildSite::IsFree()
{
    // The engine's equality: a destroyed occupant leaves the site free.
    return !TevraEngine::Object::op_Implicit(occupant.Get());
}

OSK_DEFINE_CLASS(BuildSite, kGameImageName, kGameNamespace)
{
    OSK_FIELD(occupant);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(IsFree);
}
} // namespace Game

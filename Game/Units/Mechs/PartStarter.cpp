/*
 * Activates the part from the Start message, through the virtual slot, so that the derived part's
 * own version runs; a missing part is skipped.
 */
#include "Game/Units/Mechs/PartStarter.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void PartStarter::Ctor()
{
    BehaviourBase::Ctor();
}

void PartStarter::Start()
{
    if (TevraEngine::Object::op_Implicit(part))
        osk::CallVirtual<&AnimatedPart::Activate>(part.Get());
}

OSK_DEFINE_CLASS(PartStarter, kGameImageName, kGameNamespace)
{
    OSK_FIELD(part);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
}
} // namespace Game

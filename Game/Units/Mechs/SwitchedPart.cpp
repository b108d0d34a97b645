/*
 * Keeps the active flag for parts that run over time, switching it through the virtual Activate,
 * Deactivate and Finish.
 */
#include "Game/Units/Mechs/SwitchedPart.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void SwitchedPart::Ctor()
{
    AnimatedPart::Ctor();
}

void SwitchedPart::Activate()
{
    active = true;
}

void SwitchedPart::Deactivate()
{
    active = false;
}

void SwitchedPart::Finish()
{
    // The base runs first because its listeners may still look at the active flag.
    AnimatedPart::Finish();
    active = false;
}

void SwitchedPart::Start()
{
    // Goes through virtual dispatch so that a derived part's own Activate runs.
    if (autoStart)
        osk::CallVirtual<&AnimatedPart::Activate>(static_cast<AnimatedPart*>(this));
}

OSK_DEFINE_CLASS(SwitchedPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(autoStart);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
    OSK_METHOD(Deactivate, osk::kVirtual);
    OSK_METHOD(Finish, osk::kVirtual);
    OSK_MESSAGE(Start);
}
} // namespace Game

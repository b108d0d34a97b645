/*
 * Extends the visibility switch to a list of behaviours and leaves the position tests to the base
 * class.
 */
#include "Game/Units/Battlefield/UnitVisibilityWithBehaviours.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Battlefield/RevealedAreaTest.h"

namespace Game
{
void UnitVisibilityWithBehaviours::Ctor()
{
    UnitVisibility::Ctor();
}

void UnitVisibilityWithBehaviours::SetVisible(bool value)
{
    // The qualified call runs the base version directly; it stores the flag that Poll compares.
    UnitVisibility::SetVisible(value);
    SetBehavioursEnabled(behaviours, value);
}

OSK_DEFINE_CLASS(UnitVisibilityWithBehaviours, kGameImageName, kGameNamespace)
{
    OSK_FIELD(behaviours, osk::TypeIs(&BehaviourArrayType));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetVisible, "value", osk::kVirtual);
}
} // namespace Game

#pragma once
// Game.UnitVisibilityWithBehaviours: the unit follower of UnitVisibility that also switches a list
// of behaviours off while the unit is hidden and on again when it shows.
#include "Game/Units/Battlefield/UnitVisibility.h"

namespace Game
{
struct UnitVisibilityWithBehaviours : UnitVisibility
{
    OSK_CLASS(UnitVisibility);

    osk::Ref<osk::Array> behaviours; // Behaviour[]

    void Ctor();
    // Override: the objects, the collider and the behaviours.
    void SetVisible(bool value);
};
} // namespace Game

#pragma once
// Game.TargetOrder: an order that can be handed a unit to fight; the base takes no target.
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Orders/UnitOrder.h"

namespace Game
{
struct TargetOrder : UnitOrder
{
    OSK_CLASS(UnitOrder);

    void Ctor();

    // Virtual, in this order after those of UnitOrder.
    void SetTarget(CombatUnit* target);
};
} // namespace Game

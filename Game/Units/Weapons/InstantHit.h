#pragma once
// The attack of the instant-hit weapons: a ray from the weapon's position raised by one unit
// along its forward axis, tested against the target's own collider only (nothing else in the
// scene blocks it) up to the weapon's range. A hit deals the weapon's damage to the target at
// once, with the carrying mech's serial and the hit point.
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Weapons/WeaponBase.h"

namespace Game
{
// True, with the distance to the hit, when the ray hit and the damage was dealt; false on a miss.
// A missing target or one without a collider is refused with a logged error.
bool InstantHit(WeaponBase* weapon, CombatUnit* target, float& hitDistance);
} // namespace Game

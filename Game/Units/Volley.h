#pragma once
// The volleys of the launchers: an attack releases one shot per muzzle, shotInterval apart,
// starting at a random muzzle and taking them in turn. The weapon's cooldown runs while the
// volley is released, and every shot raises Shot.
#include <cstdint>
#include "Game/Units/WeaponBase.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
// A volley of one shot per muzzle from a random muzzle on, and the cooldown restarted (callers
// have checked that the weapon is armed). A weapon without muzzles is refused with a
// logged error and keeps its cooldown. True when a volley began.
bool BeginVolley(WeaponBase* weapon, osk::Array* muzzles, int32_t& shotIndex, int32_t& volleyLeft);
// One frame of the volley: the muzzle of the shot that is due now, or null. The caller launches
// its shot from it and then calls CountVolleyShot. A volley whose muzzles are gone ends.
TevraEngine::Transform* DueVolleyShot(osk::Array* muzzles, float shotInterval, int32_t shotIndex,
                                      int32_t& volleyLeft, float& shotTimer);
// After a shot left: Shot is raised and the volley moves to the next muzzle.
void CountVolleyShot(WeaponBase* weapon, int32_t& shotIndex, int32_t& volleyLeft);
} // namespace Game

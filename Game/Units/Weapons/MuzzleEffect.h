#pragma once
// The weapon effects' shot flash: a pooled copy of an effect prefab at a muzzle's pose.
#include "Game/Units/Effects/PooledEffect.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
// Nothing without an effect or a muzzle (a gun without muzzles has nowhere to flash).
void SpawnAtMuzzle(PooledEffect* effect, TevraEngine::Transform* muzzle);
} // namespace Game

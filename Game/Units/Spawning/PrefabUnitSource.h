#pragma once
// Game.PrefabUnitSource: produces pooled copies of one mech prefab at its spawn point's pose.
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Spawning/SpawnPoint.h"
#include "Game/Units/Spawning/UnitSource.h"

namespace Game
{
struct PrefabUnitSource : UnitSource
{
    OSK_CLASS(UnitSource);

    osk::Ref<Mech> unitPrefab;
    osk::Ref<SpawnPoint> spawnPoint;

    void Ctor();
    // Override: a copy at the spawn point; null (logged) without a prefab or a spawn pose.
    CombatUnit* Produce();
};
} // namespace Game

#pragma once
// Game.InstantSpawner: a unit spawner whose units appear at once: a pooled copy of its prefab at
// the pose its spawn point offers, announced to the spawner's listeners. Without a spawn point, a
// pose or a prefab nothing spawns (logged) and the spawner answers null.
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Spawning/SpawnPoint.h"
#include "Game/Units/Spawning/UnitSpawner.h"

namespace Game
{
struct InstantSpawner : UnitSpawner
{
    OSK_CLASS(UnitSpawner);

    osk::Ref<SpawnPoint> spawnPointSource;
    osk::Ref<Mech> prefab;

    void Ctor();
    // Override.
    CombatUnit* SpawnUnit();
};
} // namespace Game

#pragma once
// Game.EffectUnitSpawner: each production request plays an arrival effect at the spawn point;
// when the effect has played, a unit prefab chosen at random is spawned where the effect stands.
// Requests made while an effect plays run side by side, each with its own effect.
#include "Game/Units/Spawning/ArrivalEffect.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Spawning/SpawnPoint.h"
#include "Game/Units/Spawning/UnitSpawner.h"

namespace Game
{
struct EffectUnitSpawner : UnitSpawner
{
    OSK_CLASS(UnitSpawner);

    osk::Ref<SpawnPoint> spawnPoint;
    osk::Ref<ArrivalEffect> arrivalEffect; // prefab
    osk::Ref<osk::Array> unitPrefabs;      // Mech[]

    void Ctor();
    // Override: the arrival effect at the spawn point.
    void StartProduction();
    void OnEffectFinished(ArrivalEffect* effect);
    // A prefab of unitPrefabs drawn from the engine's random; null (logged) for an empty list.
    Mech* PickPrefab();
    static osk::Class* PrefabArrayClass();
};
} // namespace Game

#pragma once
// Game.MechProductionLine: the mech factory's line. A production request plays the arrival
// effect at the spawn point (which the bot commanders may replace at any time) and, when the
// effect has played, spawns a bare copy of mechPrefab at the effect's pose and announces it;
// SpawnUnit does the same at once, without the effect. A production that cannot be played or
// whose mech cannot be made is announced through ProductionRefused.
#include "Game/Units/Spawning/ArrivalEffect.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Spawning/SpawnPoint.h"
#include "Game/Units/Spawning/UnitSpawner.h"

namespace Game
{
struct MechProductionLine : UnitSpawner
{
    OSK_CLASS(UnitSpawner);

    osk::Ref<SpawnPoint> spawnPoint;
    osk::Ref<Mech> mechPrefab;
    osk::Ref<ArrivalEffect> arrivalEffect; // prefab

    void Ctor();
    // Override: the arrival effect at the spawn point.
    void StartProduction();
    // Override: a bare mech at the spawn point now, announced; null (logged) when none can be made.
    CombatUnit* SpawnUnit();
    void OnEffectFinished(ArrivalEffect* effect);
};
} // namespace Game

/*
 * Makes the mech within the SpawnUnit call itself and announces it before returning, so listeners
 * have already handled the unit when the caller receives it; a failed spawn returns null and
 * announces nothing.
 */
#include "Game/Units/Spawning/InstantSpawner.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/SpawnSteps.h"

namespace Game
{
void InstantSpawner::Ctor()
{
    UnitSpawner::Ctor();
}

CombatUnit* InstantSpawner::SpawnUnit()
{
    Mech* unit = SpawnMechAtPoint(this, prefab, spawnPointSource);
    if (unit == nullptr)
        return nullptr;
    RaiseUnitSpawned(unit);
    return unit;
}

OSK_DEFINE_CLASS(InstantSpawner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(spawnPointSource);
    OSK_FIELD(prefab);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SpawnUnit, osk::kVirtual);
}
} // namespace Game

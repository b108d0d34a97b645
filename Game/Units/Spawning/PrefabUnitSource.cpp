/*
 * Passes its prefab and spawn point to the shared spawning step and returns the result as it is;
 * no event is raised here, so the caller handles the new unit.
 */
#include "Game/Units/Spawning/PrefabUnitSource.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/SpawnSteps.h"

namespace Game
{
void PrefabUnitSource::Ctor()
{
    UnitSource::Ctor();
}

CombatUnit* PrefabUnitSource::Produce()
{
    return SpawnMechAtPoint(this, unitPrefab, spawnPoint);
}

OSK_DEFINE_CLASS(PrefabUnitSource, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unitPrefab);
    OSK_FIELD(spawnPoint);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Produce, osk::kVirtual);
}
} // namespace Game

/*
 * Splits a production in two: StartProduction plays the effect and returns, and OnEffectFinished
 * makes the mech later. Each ends in either UnitSpawned or ProductionRefused, which lets a
 * listener match results to requests.
 */
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/SpawnSteps.h"

namespace Game
{
void MechProductionLine::Ctor()
{
    UnitSpawner::Ctor();
}

void MechProductionLine::StartProduction()
{
    ArrivalEffect* effect = PlayArrival(this, spawnPoint, arrivalEffect);
    if (effect != nullptr)
        effect->Finished.Subscribe<&MechProductionLine::OnEffectFinished>(this);
    else
        RaiseProductionRefused();
}

CombatUnit* MechProductionLine::SpawnUnit()
{
    Mech* unit = SpawnMechAtPoint(this, mechPrefab, spawnPoint);
    // A failure here is told by the null result alone; no refusal is raised, as no production was
    // requested.
    if (unit != nullptr)
        RaiseUnitSpawned(unit);
    return unit;
}

void MechProductionLine::OnEffectFinished(ArrivalEffect* effect)
{
    // The subscription serves one play; left in place, a replay of the same effect object would
    // call this handler twice.
    effect->Finished.Unsubscribe<&MechProductionLine::OnEffectFinished>(this);
    // The pose comes from the effect, so replacing the spawn point during the play does not move
    // the mech.
    Mech* unit = SpawnMechCopy(this, mechPrefab, effect->GetPosition(), effect->GetRotation());
    if (unit != nullptr)
        RaiseUnitSpawned(unit);
    else
        RaiseProductionRefused();
}

OSK_DEFINE_CLASS(MechProductionLine, kGameImageName, kGameNamespace)
{
    OSK_FIELD(spawnPoint);
    OSK_FIELD(mechPrefab);
    OSK_FIELD(arrivalEffect);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(StartProduction, osk::kVirtual);
    OSK_METHOD(SpawnUnit, osk::kVirtual);
    OSK_METHOD(OnEffectFinished, "effect");
}
} // namespace Game

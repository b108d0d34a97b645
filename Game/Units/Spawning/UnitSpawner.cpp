/*
 * Supplies the do-nothing defaults and the event raisers that concrete spawners build on: a kind
 * overrides StartProduction or SpawnUnit and reports the result through RaiseUnitSpawned or
 * RaiseProductionRefused, as neither default raises anything.
 */
#include "Game/Units/Spawning/UnitSpawner.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void UnitSpawner::Ctor()
{
    BehaviourBase::Ctor();
}

void UnitSpawner::StartProduction()
{
}

CombatUnit* UnitSpawner::SpawnUnit()
{
    return nullptr;
}

void UnitSpawner::RaiseUnitSpawned(CombatUnit* unit)
{
    UnitSpawned.Raise(unit);
}

void UnitSpawner::RaiseProductionRefused()
{
    ProductionRefused.Raise(this);
}

OSK_DEFINE_CLASS(UnitSpawner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(UnitSpawned);
    OSK_FIELD(ProductionRefused);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(StartProduction, osk::kVirtual);
    OSK_METHOD(SpawnUnit, osk::kVirtual);
    OSK_METHOD(RaiseUnitSpawned, "unit");
    OSK_METHOD(RaiseProductionRefused);
}
} // namespace Game

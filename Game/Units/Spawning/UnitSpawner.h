#pragma once
// Game.UnitSpawner: brings units into play and announces each new one through UnitSpawned. The
// kinds decide how a unit is made (from a source on a timer, after an arrival effect, ...); the
// mech factory and the bot commanders listen to the event.
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/CombatUnit.h"

namespace Game
{
struct UnitSpawner : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Event<CombatUnit*> UnitSpawned;
    // A requested production that will not come (no spawn point, nothing it offers, no prefab):
    // whoever waits for the unit stops waiting.
    osk::Event<UnitSpawner*> ProductionRefused;

    void Ctor();

    // Virtual, in this order after those of BehaviourBase.
    // Asks for one unit; the base makes none.
    void StartProduction();
    // Makes one unit now and announces it; the base makes none and answers null.
    CombatUnit* SpawnUnit();

    void RaiseUnitSpawned(CombatUnit* unit);
    void RaiseProductionRefused();
};
} // namespace Game

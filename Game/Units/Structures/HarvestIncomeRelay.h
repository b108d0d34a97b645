#pragma once
// Game.HarvestIncomeRelay: turns the deliveries of harvesters that a unit spawner produces into
// income: every delivery adds amount to the counter, for as long as the harvester stays in play.
// A harvester taken from the pool again is listened to anew when the spawner reports it.
#include <cstdint>
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Orders/HarvestOrder.h"
#include "Game/Units/Structures/ResourceCounterBase.h"
#include "Game/Units/Spawning/UnitSpawner.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct HarvestIncomeRelay : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<ResourceCounterBase> counter;
    osk::Ref<UnitSpawner> spawner;
    int32_t amount;

    void Ctor();
    void Start();
    void Initialise();
    void OnUnitSpawned(CombatUnit* unit);
    void OnDelivered(HarvestOrder* order);
    void OnUnitRemoved(CombatUnit* unit);
};
} // namespace Game

#pragma once
// Game.CollectorStructure: a resource collector. Once built it keeps a fleet of harvesters alive
// (maxHarvesters, spawned every spawnInterval while the fleet is short, beside the collector and
// facing the nearest deposit), and adds each delivery (the load plus deliveryBonus) to its side's
// resource counter. It registers with its side's registry when placed; leaving play it destroys
// its harvesters and stops listening to them, since their objects go back to the pool.
#include <cstdint>
#include "Game/Units/Orders/HarvestOrder.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Structures/ResourceCounterBase.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"

namespace Game
{
struct CollectorStructure : TunedBehaviour
{
    OSK_CLASS(TunedBehaviour);

    // How far from the collector harvesters appear and unload.
    static constexpr float kDropDistance = 5.4f;

    osk::Ref<Mech> harvesterPrefab;
    int32_t harvesterLoad;
    int32_t maxHarvesters;
    float spawnInterval;
    int32_t deliveryBonus;
    osk::Ref<osk::ListObject> harvesters; // List<Mech>
    osk::Ref<ResourceCounterBase> economy;
    osk::Ref<osk::Array> resourcePoints; // ResourceDeposit[]
    float spawnTimer;
    bool producing;
    osk::Ref<UnitComponentRegistry> registry;

    void Ctor();
    void Start();
    void FindWorld();
    TevraEngine::Vector3 NearestResourcePoint();
    TevraEngine::Vector3 PointToward(TevraEngine::Vector3 target);
    void SpawnHarvester();
    void OnHarvesterRemoved(CombatUnit* unit);
    void OnDelivered(HarvestOrder* order);
    UnitComponentRegistry* GetRegistry();
    int32_t GetHarvesterCount();

    // Virtual overrides.
    void RemoveFromPlay();
    void OnBuilt();
    void Tick(float dt);
    void Place(bool instant);

    static osk::Class* MechListClass();
};
} // namespace Game

#pragma once
// Game.CollectorPlacer: the bot module that buys the side's resource collector (product 0) for
// an own, enemy-free area beside a deposit that still holds resources, nearest to the side's
// territory first. Short of money it pays instalments, larger as the side's deposits run low;
// every collector the side's factory places gets the module's delivery bonus.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Bots/SiteReservations.h"
#include "Game/Battle/Commanders/TimedTask.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Spawning/UnitFactory.h"

namespace Game
{
struct CollectorPlacer : BotController
{
    OSK_CLASS(BotController);

    static constexpr int32_t kDecideEvery = 100;
    static constexpr int32_t kTickOffset = 2;

    int32_t taskPriority;
    float taskDuration;
    int32_t saveBase;
    float instalmentScale;
    int32_t deliveryBonus;
    int32_t collectorsPerPoint;
    osk::Ref<SiteReservations> reservations;
    osk::Ref<SideResources> economy;
    osk::Ref<UnitFactory> factory;
    osk::Ref<TimedTask> task;
    osk::Ref<osk::Array> areas; // ControlArea[]
    osk::Ref<BuildSite> chosenSite;
    osk::Ref<TunedBehaviour> boughtProduct;
    osk::Ref<TunedBehaviour> product;
    osk::Ref<osk::ListObject> resourcePoints;      // List<ResourceDeposit>
    osk::Ref<osk::DictionaryObject> resourceIndex; // Dictionary<ResourceDeposit, ControlArea>
    osk::Ref<DistanceComparer> pointComparer;
    int32_t saved;

    void Ctor();
    void Start();
    // Override: decides when (tick + 2) is a multiple of 100 and no purchase is pending.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only with its economy, factory, collector prefab and reservations.
    bool IsReady();
    void OnTaskStateChanged(TimedTask* changed, int32_t state);
    void OnBuilt(UnitFactory* source, TunedBehaviour* structure);
    // The mean position of the own areas (the origin when there is none).
    TevraEngine::Vector3 MeanOwnAreaPosition();
    // Opponent units strictly within the area's radius.
    int32_t EnemiesInArea(ControlArea* area);
    float MeanRemaining();
};
} // namespace Game

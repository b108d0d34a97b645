#pragma once
// Game.BuilderBot: the bot module that keeps a side's economy growing: first a collector beside
// a deposit of its own areas that can take one, otherwise the tiered structures of its product
// list for the own area with the fewest enemy units. It saves towards each separately, and tells
// the commander (as its resource signal) when the side needs new ground: a listed structure is
// missing and no own site is free, or the side's deposits run low.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Bots/IProductSource.h"
#include "Game/Battle/Commanders/OccupancyAreaRanker.h"
#include "Game/Battle/Commanders/TimedTask.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Game/Units/Spawning/UnitFactory.h"

namespace Game
{
struct BuilderBot : BotController
{
    OSK_CLASS(BotController);

    static constexpr int32_t kDecideEvery = 100;
    static constexpr int32_t kTickOffset = 2;
    // Collector savings stop growing here.
    static constexpr int32_t kCollectorSavingsLimit = 200;

    int32_t taskPriority;
    float taskDuration;
    float lowResource;
    int32_t saveBase;
    int32_t collectorLoad;
    int32_t collectorsPerPoint;
    int32_t collectorSaved;
    int32_t productSaved;
    osk::Ref<IProductSource> productSource;
    osk::Ref<SideResources> economy;
    osk::Ref<UnitFactory> factory;
    osk::Ref<UnitComponentRegistry> registry;
    osk::Ref<TimedTask> task;
    osk::Ref<osk::ListObject> areas; // List<ControlArea>
    osk::Ref<BuildSite> chosenSite;
    osk::Ref<TunedBehaviour> chosenProduct;
    osk::Ref<OccupancyAreaRanker> ranker;
    osk::Ref<TunedBehaviour> collectorProduct;
    osk::Ref<osk::Array> resourcePoints;           // ResourceDeposit[]
    osk::Ref<osk::DictionaryObject> resourceIndex; // Dictionary<ResourceDeposit, ControlArea>

    void Ctor();
    void Start();
    // Override: decides when (tick + 2) is a multiple of 100 and no purchase is pending.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only with its economy, factory, registry and collector prefab.
    bool IsReady();
    void OnTaskStateChanged(TimedTask* changed, int32_t state);
    void OnBuilt(UnitFactory* source, TunedBehaviour* structure);
    // True when a collector purchase was paid and queued.
    bool TryCollector(TaskManager* manager);
    void TryProducts(TaskManager* manager);
    bool CanBuy(TunedBehaviour* prefab);
    BuildSite* ChooseProductSite();
    int32_t FreeSiteCount();
    float MeanRemaining();
    // The resource signal the commander asks.
    bool NeedsResources();
};
} // namespace Game

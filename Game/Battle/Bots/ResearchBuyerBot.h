#pragma once
// Game.ResearchBuyerBot: the bot module that spends on research. It watches the first upgrade
// structure its side's factory places (until it leaves play) and, every 200 ticks while that
// structure runs, starts the latest unlock whose prerequisite is researched, else the first
// level upgrade it can pay.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Game/Units/Structures/UpgradeStructure.h"

namespace Game
{
struct ResearchBuyerBot : BotController
{
    OSK_CLASS(BotController);

    static constexpr int32_t kBuyEvery = 200;
    static constexpr int32_t kTickOffset = 7;

    osk::Ref<SideResources> economy;
    osk::Ref<UnitFactory> unitFactory;
    osk::Ref<UnitComponentRegistry> registry;
    osk::Ref<UpgradeStructure> watched;

    void Ctor();
    void Start();
    void OnUnitSpawned(UnitFactory* source, TunedBehaviour* unit);
    void OnWatchedRemoved(CombatUnit* unit);
    // Override: acts when (tick + 7) is a multiple of 200 while the watched structure runs.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only with its economy, factory and registry.
    bool IsReady();
    // The latest unlock of the list (List<UnlockItem>) neither unlocked nor started whose
    // target is researched; null when none.
    UnlockItem* Candidate(osk::ListObject* unlocks);
};
} // namespace Game

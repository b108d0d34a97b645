#pragma once
// Game.PlacerBot: the bot module that buys the structures of its product list, the first it may
// still buy, for the own area where building is safest. Short of money, it pays instalments
// that grow with the side's used capacity and keeps the chosen site reserved while it saves, so the
// side's cheaper purchases cannot fill the last site the structure could stand on (a side that
// lost its headquarters to a full home area could never field a mech again); paid, it thinks for
// its task's duration and then places the structure, or refunds the price when the site was lost.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Bots/IProductSource.h"
#include "Game/Battle/Bots/SiteReservations.h"
#include "Game/Battle/Commanders/TimedTask.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Game/Units/Spawning/UnitFactory.h"

namespace Game
{
struct PlacerBot : BotController
{
    OSK_CLASS(BotController);

    static constexpr int32_t kDecideEvery = 100;
    static constexpr int32_t kTickOffset = 2;

    int32_t taskPriority;
    float taskDuration;
    int32_t saveBase;
    osk::Ref<IProductSource> productSource;
    osk::Ref<SiteReservations> reservations;
    osk::Ref<SideResources> economy;
    osk::Ref<UnitFactory> factory;
    osk::Ref<UnitComponentRegistry> registry;
    osk::Ref<TimedTask> task;
    osk::Ref<BuildSite> chosenSite;
    osk::Ref<BuildSite> heldSite; // reserved while saving for chosenProduct; null when none
    osk::Ref<TunedBehaviour> chosenProduct;
    int32_t saved;

    void Ctor();
    void Start();
    // Override: decides when (tick + 2) is a multiple of 100 and no purchase is pending. Each
    // decision first gives back the site it held, then chooses afresh.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only with its economy, factory, registry and reservations.
    bool IsReady();
    void OnTaskStateChanged(TimedTask* changed, int32_t state);
    // Not while the side has one standing; a tiered product not while the list offers a later
    // tier of its group.
    bool CanBuy(TunedBehaviour* prefab);
    void ReleaseHeldSite();
};
} // namespace Game

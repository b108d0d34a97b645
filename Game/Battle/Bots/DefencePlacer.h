#pragma once
// Game.DefencePlacer: the bot module that buys the side's defence structure (product 10) for an
// own area that enemy mobile units are approaching while the area is not yet overrun. Short of
// money, it pays instalments into its savings, which count towards the price; paid, it reserves
// the site, thinks for its task's duration and then places the structure, or refunds the price
// when the site was lost meanwhile. It leaves alone an area that the side's reservations have
// paused for defence, so that an area under an attack the structure cannot hold does not take one
// rebuilt structure after another.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Bots/SiteReservations.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Battle/Commanders/TimedTask.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Spawning/UnitFactory.h"

namespace Game
{
struct DefencePlacer : BotController
{
    OSK_CLASS(BotController);

    static constexpr int32_t kDecideEvery = 100;
    static constexpr int32_t kTickOffset = 6;

    int32_t taskPriority;
    float taskDuration;
    int32_t maxPerArea;
    float pressureLimit;
    float approachRadius;
    float approachRatio;
    int32_t maxSaveSteps;
    float instalment;
    int32_t saveSteps;
    osk::Ref<SiteReservations> reservations;
    osk::Ref<TeamInfo> side;
    osk::Ref<SideResources> economy;
    osk::Ref<UnitFactory> factory;
    osk::Ref<BuildSite> chosenSite;
    osk::Ref<TunedBehaviour> product;
    osk::Ref<TimedTask> task;
    osk::Ref<osk::Array> areas; // ControlArea[]
    int32_t saved;
    osk::Ref<ControlArea> chosenArea; // area of chosenSite
    int32_t lastTick;                 // tick of the last decision

    void Ctor();
    void Start();
    // Override: decides when (tick + 6) is a multiple of 100 and no purchase is pending.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only with its side, economy, factory, product and reservations.
    bool IsReady();
    void OnTaskStateChanged(TimedTask* changed, int32_t state);
    // The own area whose need is greatest (left in chosenArea), with its free site, or null.
    BuildSite* FindSite();
    // The side's (or the opponent's) mobile units strictly within the radius of the point.
    static int32_t CountMobileUnits(TeamInfo* team, TevraEngine::Vector3 point, float radius);
};
} // namespace Game

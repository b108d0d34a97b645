#pragma once
// Game.MechBuyerBot: the bot module that buys a side's mechs. Every 20 ticks, with no purchase
// pending, it picks the best design of its list that the side has researched, can pay and has
// room for, and whose rating (with unlocked upgrades) beats a limit that rises as the side
// fills; it pays at once and orders the mech from the side's factory when its thinking task
// finishes. Without thresholds it buys nothing.
#include <cstdint>
#include "Game/Battle/BotController.h"
#include "Game/Battle/IDesignThresholds.h"
#include "Game/Battle/TimedTask.h"
#include "Game/Screens/SideResources.h"
#include "Game/Units/Mechs/MechDesign.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Mechs/MechPart.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct MechBuyerBot : BotController
{
    OSK_CLASS(BotController);

    static constexpr int32_t kBuyEvery = 20;

    int32_t taskPriority;
    float taskDuration;
    osk::Ref<osk::ListObject> designs; // List<MechDesign>, preferred first among equals
    osk::Ref<IDesignThresholds> thresholds;
    osk::Ref<SideResources> economy;
    osk::Ref<MechFactory> factory;
    osk::Ref<UnitComponentRegistry> registry;
    int32_t chosenA;
    int32_t chosenB;
    osk::Ref<TimedTask> task;

    void Ctor();
    void Start();
    // Override: buys when the tick is a multiple of 20 and no purchase is pending.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only with its economy, factory and registry.
    bool IsReady();
    void OnTaskStateChanged(TimedTask* changed, int32_t state);
    // The design to buy now; null when none qualifies.
    MechDesign* ChooseDesign();
    // The part's upgraded variant once the side has unlocked the part; else the part.
    MechPart* ResolvePart(MechPart* part);
    int32_t ResolvedIndexA(int32_t index);
    int32_t ResolvedIndexB(int32_t index);
    float ResolvedRating(MechPart* partB, MechPart* partA);

    static osk::Class* DesignListClass();
};
} // namespace Game

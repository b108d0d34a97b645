#pragma once
// Game.MechBuyerBot: the bot module that buys a side's mechs. Every 20 ticks, with no purchase
// pending, it picks a design of its list that the side has researched and has room for, and whose
// rating (with unlocked upgrades) beats a limit that rises as the side fills; it pays at once and
// orders the mech from the side's factory when its thinking task finishes. Without thresholds it
// buys nothing.
// With a fresh weight of 0 it takes the best such design it can pay. With a positive fresh weight
// it draws one with the seeded random numbers instead, weighted by its rating raised to the heavy
// bias (which the side's strategy mode sets), divided by one more than the times this buyer has
// bought it, halved where the enemy's mechs rate higher on average, and multiplied by the fresh
// weight where one of its parts is one the side has not fielded yet; it then saves for that design
// until it can pay it, and draws again only once it is bought or no longer qualifies. Drawing,
// a side whose store is full and that has room draws from every researched design it can pay,
// however low its rating, when none beats the limit: money that can only pile up buys nothing.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Bots/IDesignThresholds.h"
#include "Game/Battle/Commanders/TimedTask.h"
#include "Game/Screens/Match/SideResources.h"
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
    float freshWeight;
    float heavyBias;
    int32_t wanted;                    // the drawn design's index in the list, -1 before a draw
    osk::Ref<osk::ListObject> bought;  // List<int>: purchases per design index
    int32_t fieldedA;                  // bit per catalogue index of the parts bought so far
    int32_t fieldedB;

    void Ctor();
    void Start();
    // Override: buys when the tick is a multiple of 20 and no purchase is pending.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only with its economy, factory and registry.
    bool IsReady();
    void OnTaskStateChanged(TimedTask* changed, int32_t state);
    // The design to buy now; null when none qualifies (or, drawing, the drawn one is not paid for yet).
    MechDesign* ChooseDesign();
    // Whether one design of the list has both its parts researched: a side that lost the
    // structures researching them has none.
    bool HasResearchedDesign();
    // Whether a design of the list names the part (as its chassis or its weapon).
    bool UsesPart(TevraEngine::Object* part);
    // The designs that qualify now (indices in the list), paid for or not; for a drawing buyer
    // with the store full and none above the limit, those it can pay whatever their rating.
    void Qualifying(osk::ListObject* indices);
    // The draw's weight of the listed design; 0 for one the list does not hold.
    float DrawWeight(int32_t index, float enemyRating);
    // The mean rating of the enemy's mechs; 0 without any.
    float EnemyMechRating();
    // Counts the purchase of the listed design and marks its resolved parts as fielded.
    void RecordPurchase(int32_t index);
    int32_t BoughtCount(int32_t index);
    // The part's upgraded variant once the side has unlocked the part; else the part.
    MechPart* ResolvePart(MechPart* part);
    int32_t ResolvedIndexA(int32_t index);
    int32_t ResolvedIndexB(int32_t index);
    float ResolvedRating(MechPart* partB, MechPart* partA);

    static osk::Class* DesignListClass();
};
} // namespace Game

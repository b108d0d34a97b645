#pragma once
// Game.BotDirector: sets a bot side up for the match and steps its technology in it. At start it
// sets the thinking speed of the side's task manager from the chosen bot level (20 without one),
// takes the tech plan written for that level from its children (level 7 without one), chooses
// one of the five strategy modes that the side did not use in its last two matches, and lets the
// plan configure the side's frontier commander, mech buyer, placer and defence placers. Every
// 200 frames the plan updates. Each side keeps its own record of the modes it used, under keys
// that carry its tag, so two directors in one match never age each other's record.
#include <cstdint>
#include "Game/Battle/Bots/TechPlan.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct TaskManager;
struct FrontierCommander;
struct MechBuyerBot;
struct DefencePlacer;
struct PlacerBot;
struct TeamInfo;
struct SideResources;

struct BotDirector : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    static constexpr int32_t kUpdateEvery = 200;
    static constexpr float kRateWithoutLevel = 20.0f;
    static constexpr int32_t kLevelWithoutLevel = 7;

    osk::Ref<TaskManager> taskManager;
    osk::Ref<FrontierCommander> commander;
    osk::Ref<MechBuyerBot> buyer;
    osk::Ref<DefencePlacer> defencePlacer;
    osk::Ref<PlacerBot> placer;
    osk::Ref<DefencePlacer> savingPlacer;
    osk::Ref<TechPlan> plan;
    osk::Ref<TeamInfo> side;
    osk::Ref<SideResources> economy;

    void Ctor();
    TeamInfo* GetSide();
    void SetSide(TeamInfo* value);
    SideResources* GetEconomy();
    void SetEconomy(SideResources* value);

    void Start();
    void Update();
    void Tick(float deltaTime);
    TechPlan* FindPlan(int32_t planLevel);
    // A mode the side used in neither of its last two matches, recorded as just used; -1 when
    // every mode is still resting.
    static int32_t ChooseMode(osk::String* tag);
    static float GetModeWeight(osk::String* tag, int32_t mode);
    static void SetModeWeight(osk::String* tag, int32_t mode, float weight);

    float EnemyMechRating();
    float EnemyRating();
    float OwnRating();
    float FullShare();
    float MoneyShare();
};
} // namespace Game

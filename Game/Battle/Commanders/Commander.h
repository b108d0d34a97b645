#pragma once
// Game.Commander: the bot module that runs a computer-controlled side's army. Every 100 ticks it
// weighs the two sides, ranks the map's control areas around the side's main area, sends battle
// groups to own areas that enemy units approach, moves idle groups on to the next area worth
// taking or to the edge of the front, and picks the spawn point where the side's new mechs
// arrive; every 20 ticks each group gives its members their orders. Every mech the side's
// production line delivers joins the largest group with room, or founds a new one.
//
// The course of the battle goes to the log at the rate of the plan: groups formed, each group's
// new target and why, changes of mode, and the side's mobile units lost since the last plan.
#include <cstdint>
#include "Game/Battle/Commanders/BattleGroup.h"
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Battle/Commanders/GroupSizeComparer.h"
#include "Game/Battle/Commanders/GroupTargetDistanceComparer.h"
#include "Game/Battle/Bots/IResourceSignal.h"
#include "Game/Battle/Commanders/ModeAreaRanker.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct Commander : BotController
{
    OSK_CLASS(BotController);

    static constexpr int32_t kPlanEvery = CommanderPlanning::kPlanEvery;
    static constexpr int32_t kOrdersEvery = CommanderPlanning::kOrdersEvery;
    static constexpr int32_t kTickOffset = CommanderPlanning::kTickOffset;
    static constexpr int32_t kHold = 0;
    static constexpr int32_t kAttack = 1;
    static constexpr int32_t kResource = 2;

    int32_t groupCapacity;
    float gatherRadius;
    float engageRadius;
    float threatRadius;
    float advanceThreshold;
    float attackRatio;
    float holdRatio;
    osk::Ref<TevraEngine::Object> signalSource;
    osk::Ref<osk::ListObject> areas; // List<ControlArea>, in ranked order after each plan
    int32_t mode;
    osk::Ref<TeamInfo> side;
    osk::Ref<ModeAreaRanker> ranker;
    osk::Ref<GroupTargetDistanceComparer> distanceComparer;
    osk::Ref<GroupSizeComparer> sizeComparer;
    osk::Ref<osk::ListObject> groups;     // List<BattleGroup>
    osk::Ref<MechProductionLine> spawner;
    osk::Ref<osk::ListObject> freeGroups; // List<BattleGroup>, scratch of one plan
    osk::Ref<IResourceSignal> signal;
    int32_t unitCap;
    // Run-time bookkeeping of the log: mobile units lost at the last plan, groups founded so far,
    // and whether a missing side or factory has been reported.
    int32_t lossesReported;
    int32_t groupsFounded;
    bool missingReported;

    void Ctor();
    void Start();
    // Start's set-up: the side, the areas and their ranker, the factory's production line, the
    // rally point and the comparers; with the economy also the unit cap and the resource signal.
    void SetUp(bool withEconomy);
    // Override: plans and gives group orders by the tick.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only a commander that found its side, plan and factory is ticked.
    bool IsReady();
    // Virtual: one planning pass.
    void Plan();
    // A planning pass; a partial one keeps the mode and only sends groups to threatened own
    // areas (groups not needed there keep their targets).
    void PlanSteps(bool full);
    void OnUnitSpawned(CombatUnit* unit);
    void SetGroupCapacity(int32_t value);
    void UpdateRallyPoint();

    int32_t CountThreats(TevraEngine::Vector3 point, float radius);
    TevraEngine::Vector3 NearestEnemyPosition(TevraEngine::Vector3 point);
    TevraEngine::Vector3 NextAreaPosition(TevraEngine::Vector3 point);
    TevraEngine::Vector3 GatherPoint(TevraEngine::Vector3 point);
    static bool HasNeighbour(ControlArea* area, TeamInfo* owner, bool same);
    static float SumRating(osk::ListObject* units);
    void RemoveEmptyGroups();

    // Editor view: each group's centre (red wire sphere), its target (blue sphere) and the line
    // between them, and the rally point (yellow sphere).
    void OnDrawGizmos();
    void PrintBattleGroups();
    void PrintMainControlArea();
    void PrintDistanceFromMainControlArea();

    static osk::Class* GroupListClass();
    static osk::Class* AreaListClass();
};
} // namespace Game

#pragma once
// Game.AreaCommander: a strategy with any number of small groups, in one fixed order: own areas
// that enemy units approach are held first, by the groups nearest to them; groups that have
// arrived move on to the first area not owned once enough of them has assembled, else gather at
// the edge of the territory. The side's mobile units are taken into groups when command begins,
// each new mech while it commands; when command ends every group is dissolved.
#include <cstdint>
#include "Game/Battle/Commanders/BattleGroup.h"
#include "Game/Battle/Commanders/CommanderBase.h"
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Commanders/GroupSizeComparer.h"
#include "Game/Battle/Commanders/GroupTargetDistanceComparer.h"
#include "Game/Battle/Commanders/HoldAreaRanker.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct AreaCommander : CommanderBase
{
    OSK_CLASS(CommanderBase);

    osk::Ref<osk::ListObject> areas; // List<ControlArea>, in ranked order after each plan
    osk::Ref<FloatRange> groupSizeRange; // capacity of a new group: a random value, rounded
    float advanceThreshold; // assembly fraction an idle group needs before it advances
    osk::Ref<TeamInfo> side;
    osk::Ref<HoldAreaRanker> ranker;
    osk::Ref<GroupTargetDistanceComparer> distanceComparer;
    osk::Ref<GroupSizeComparer> sizeComparer;
    osk::Ref<osk::ListObject> groups; // List<BattleGroup>
    osk::Ref<MechProductionLine> spawner;
    osk::Ref<osk::ListObject> freeGroups; // List<BattleGroup>, scratch of one plan

    void Ctor();
    void Start();
    // Overrides.
    void OnTick(int32_t tick, TaskManager* manager);
    bool IsReady();
    void Begin();
    void End();

    void OnUnitSpawned(CombatUnit* unit);
    void AssignUnit(UnitAI* unit);
    void Plan();
    void UpdateRallyPoint();
    void RemoveEmptyGroups();
    int32_t CountThreats(TevraEngine::Vector3 point, float radius);
    TevraEngine::Vector3 NearestEnemyPosition(TevraEngine::Vector3 point);
    TevraEngine::Vector3 NextAreaPosition(TevraEngine::Vector3 point);
    // Halfway from the front area's centre toward its first neighbour the side does not own (the
    // area's own centre when it has none); the point when there is no front area.
    TevraEngine::Vector3 GatherPoint(TevraEngine::Vector3 point);
    static bool HasNeighbour(ControlArea* area, TeamInfo* owner, bool same);
    // Editor view: groups, rally point and the ranked areas from white to black.
    void OnDrawGizmos();
};
} // namespace Game

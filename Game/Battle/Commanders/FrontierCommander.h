#pragma once
// Game.FrontierCommander: a commander of the bot side with two postures. While its side is small
// it is cautious: it pulls its groups back to the edge of its territory and expands only into the
// frontier areas (the first foreign areas reached through its own territory) that a group
// outweighs. Once the side has grown, or clearly outweighs the enemy, it attacks: idle groups
// advance to the first area in ranked order that the side does not own. Own areas that enemy
// units approach are defended in both postures, the enemy's rating there weighed against the
// groups sent. New mechs join the largest group with room or found a group of a random size.
#include <cstdint>
#include "Game/Battle/Commanders/BattleGroup.h"
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Commanders/DualModeAreaRanker.h"
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Commanders/GroupSizeComparer.h"
#include "Game/Battle/Commanders/GroupTargetDistanceComparer.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct SideResources;

struct FrontierCommander : BotController
{
    OSK_CLASS(BotController);

    float groupNearRadius;
    float groupSearchRadius; // also the radius of the frontier weighing
    float defenceRadius;
    float cautiousBelow; // share of the unit cap in use at or below which it turns cautious
    float attackAbove;   // share at or above which a cautious commander attacks
    float ratingRatio;   // own-to-enemy rating ratio above which a cautious commander attacks
    osk::Ref<FloatRange> groupSizeRange;
    bool cautious;
    osk::Ref<osk::ListObject> areas; // List<ControlArea>, in ranked order after each plan
    osk::Ref<TeamInfo> side;
    osk::Ref<SideResources> economy;
    osk::Ref<DualModeAreaRanker> ranker;
    osk::Ref<GroupTargetDistanceComparer> distanceComparer;
    osk::Ref<GroupSizeComparer> sizeComparer;
    osk::Ref<osk::ListObject> groups;     // List<BattleGroup>
    osk::Ref<MechProductionLine> spawner;
    osk::Ref<osk::ListObject> freeGroups; // List<BattleGroup>, scratch of one plan
    osk::Ref<osk::ListObject> frontier;   // List<ControlArea>, the last frontier search
    osk::Ref<osk::ListObject> searchQueue; // List<ControlArea>, first in first out
    osk::Ref<osk::DictionaryObject> visited; // Dictionary<ControlArea, bool>, used as a set

    void Ctor();
    void Start();
    // Override: plans every 100 ticks and gives group orders every 20.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only a commander that found its side, economy and production line is ticked.
    bool IsReady();
    void Plan();
    void OnUnitSpawned(CombatUnit* unit);
    void AssignToGroup(UnitAI* unit);
    void UpdatePosture();
    void UpdateRallyPoint();
    TevraEngine::Vector3 RetreatPoint(TevraEngine::Vector3 point);
    TevraEngine::Vector3 FirstForeignAreaPosition(TevraEngine::Vector3 point);
    // Breadth-first through own territory from start; the foreign areas met are appended to
    // result (an area reached along two paths before it is taken may be listed twice).
    void FindFrontier(ControlArea* start, osk::ListObject* result);
    TevraEngine::Vector3 NearestEnemyPosition(TevraEngine::Vector3 point);
    static float RatingWithin(osk::ListObject* units, TevraEngine::Vector3 point, float radius);
    static float SumRating(osk::ListObject* units);
    static bool HasNeighbour(ControlArea* area, TeamInfo* owner, bool same);
    void RemoveEmptyGroups();
    void OnDrawGizmos();
};
} // namespace Game

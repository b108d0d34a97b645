#pragma once
// Game.BattleGroup: a band of a bot side's mobile units that moves and fights as one. Its
// commander gives it a target point and fills it up to its capacity; at each order pass the
// group recomputes its centre and gives every member one order: attack an enemy in reach, close
// in on the best enemy around it, fall back behind the group when losing health, or take a
// formation place around the target point. After each pass it queues its order task and gives no
// further orders until the side's task manager has run that task, which spaces out the orders of
// all the side's groups.
#include <cstdint>
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Battle/Commanders/TimedTask.h"
#include "Game/Units/Orders/UnitAI.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct BattleGroup : osk::Object
{
    OSK_CLASS(osk::Object);

    static constexpr int32_t kFormationPlaces = 8;
    static constexpr int32_t kOrderPriority = 10;
    static constexpr float kOrderSeconds = 0.5f;
    // How far behind the centre a wounded member falls back, and how far from the target point
    // the formation places lie.
    static constexpr float kFallBackDistance = 3.0f;
    static constexpr float kFormationSpread = 3.0f;

    float nearRadius;
    float searchRadius;
    osk::Ref<osk::Array> formation; // Vector3[8]
    osk::Ref<TeamInfo> side;
    osk::Ref<TimedTask> orderTask;
    TevraEngine::Vector3 target;
    TevraEngine::Vector3 centre;
    osk::Ref<osk::ListObject> members; // List<UnitAI>
    int32_t capacity;

    void Ctor(TeamInfo* groupSide, int32_t groupCapacity, float near, float search);
    static BattleGroup* New(TeamInfo* side, int32_t capacity, float nearRadius, float searchRadius);

    TevraEngine::Vector3 GetTarget();
    void SetTarget(TevraEngine::Vector3 value);
    TevraEngine::Vector3 GetCentre();
    void SetCentre(TevraEngine::Vector3 value);
    osk::ListObject* GetMembers();
    void SetMembers(osk::ListObject* value);
    int32_t GetCapacity();
    void SetCapacity(int32_t value);
    void AddCapacity(int32_t amount);

    int32_t Count();
    // capacity - Count; negative when over-filled.
    int32_t FreeSlots();
    UnitAI* MemberAt(int32_t index);
    // No duplicate or capacity check.
    void Add(UnitAI* member);
    void Remove(UnitAI* member);
    void OnMemberRemoved(UnitAI* member);
    void AddRange(osk::ListObject* list);
    void RemoveAll();

    void UpdateCentre();
    float AssembledFraction();
    float ArrivedFraction();
    TevraEngine::Vector3 MeanFacing();
    float MeanHealth();
    float MeanRating(bool sumOnly);
    // The enemy within radius of the point of the highest target priority; among equals the
    // nearest, the first of equally near.
    CombatUnit* BestTargetNear(TevraEngine::Vector3 point, float radius);
    // The mean rating of the enemies within radius of the point (0 when none).
    float EnemyRatingNear(TevraEngine::Vector3 point, float radius);
    void Update(TaskManager* manager);
    void GiveOrders(TaskManager* manager);
};
} // namespace Game

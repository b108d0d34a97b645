#pragma once
// Game.SimpleCommander: a strategy with exactly two battle groups. The attack group, which takes
// the side's mobile units when command begins, always pushes on to the first area in ranked order
// that the side does not own; the defence group, which takes every mech delivered while it
// commands, holds the first own area that enemy units approach, or follows the attack group's
// objective when none is threatened. Its groups take members without a capacity check.
#include <cstdint>
#include "Game/Battle/Commanders/AttackAreaRanker.h"
#include "Game/Battle/Commanders/BattleGroup.h"
#include "Game/Battle/Commanders/CommanderBase.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct SimpleCommander : CommanderBase
{
    OSK_CLASS(CommanderBase);

    osk::Ref<osk::ListObject> areas; // List<ControlArea>, in ranked order after each plan
    osk::Ref<TeamInfo> side;
    osk::Ref<AttackAreaRanker> ranker;
    osk::Ref<MechProductionLine> spawner;
    osk::Ref<BattleGroup> attackGroup;
    osk::Ref<BattleGroup> defenceGroup;

    void Ctor();
    void Start();
    // Overrides.
    void OnTick(int32_t tick, TaskManager* manager);
    bool IsReady();
    void Begin();
    void End();

    void OnUnitSpawned(CombatUnit* unit);
    void UpdateRallyPoint();
    int32_t CountThreats(TevraEngine::Vector3 point, float radius);
    TevraEngine::Vector3 NearestEnemyPosition(TevraEngine::Vector3 point);
    TevraEngine::Vector3 NextAreaPosition(TevraEngine::Vector3 point);
};
} // namespace Game

#pragma once
// Game.SpawnerSideLink: every unit that the listed spawners bring into play joins the side.
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct CombatUnit;

struct SpawnerSideLink : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<TeamInfo> team;
    osk::Ref<osk::Array> spawners; // UnitSpawner[]

    void Ctor();
    void Link();
    void OnUnitSpawned(CombatUnit* unit);

    // Engine messages.
    void Start();
};
} // namespace Game

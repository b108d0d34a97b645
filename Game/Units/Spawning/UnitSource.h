#pragma once
// Game.UnitSource: the pluggable producer a wave spawner draws its units from. Produce makes one
// unit (or none, answering null); announcing it is the spawner's business.
#include "Game/Units/Mechs/CombatUnit.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct UnitSource : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    void Ctor();
    // Abstract.
    CombatUnit* Produce();
};
} // namespace Game

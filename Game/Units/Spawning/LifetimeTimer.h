#pragma once
// Game.LifetimeTimer: removes its unit from play once a fixed time has passed since it became
// active, once per activation.
#include "Game/Units/Mechs/CombatUnit.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct LifetimeTimer : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<CombatUnit> unit;
    float lifetime;
    float elapsed;

    void Ctor();
    void OnEnable();
    void Update();
    // elapsed = 0, each time the behaviour becomes active.
    void Reset();
    // Per frame: counts time until lifetime, then removes the unit (once).
    void Tick();
};
} // namespace Game

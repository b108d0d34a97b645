#pragma once
// Game.DamageSmoke: a damaged unit smokes. While the unit's health is below the threshold its
// particle system plays; once repaired above it, or when the unit is disabled, the system stops
// emitting and its smoke thins out.
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"

namespace Game
{
struct DamageSmoke : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<CombatUnit> unit;
    osk::Ref<TevraEngine::ParticleSystem> system;
    float threshold; // share of full health, 0..1
    bool smoking;

    void Ctor();
    void Update();
    void OnDisable();
};
} // namespace Game

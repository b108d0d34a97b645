#pragma once
// Game.RemovalWatcher: switches another behaviour off when a watched unit leaves play. The
// behaviour's switch is the first virtual operation its class adds to those of its base, and it
// takes one flag (false switches off); a behaviour without such an operation is reported and left
// alone.
#include "Game/Units/Mechs/CombatUnit.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct RemovalWatcher : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<TevraEngine::Behaviour> target;
    osk::Ref<CombatUnit> unit;

    // Listens to the unit's removal; once, when the behaviour starts.
    void Start();
    void OnUnitRemoved(CombatUnit* removed);
};
} // namespace Game

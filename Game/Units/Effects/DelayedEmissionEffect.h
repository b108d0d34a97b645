#pragma once
// Game.DelayedEmissionEffect: emits its list of particle entries once per activation, on the first
// frame after a delay of game time has passed.
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Effects/EmissionEntry.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
struct DelayedEmissionEffect : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float delay;
    osk::Ref<osk::Array> entries; // EmissionEntry[]
    float elapsed;

    void Ctor();
    void Rearm();
    void Prepare();
    void Tick();

    // Engine messages.
    void OnEnable();
    void Start();
    void Update();
};
} // namespace Game

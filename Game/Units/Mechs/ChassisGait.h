#pragma once
// Game.ChassisGait: keeps a chassis's legacy animation in step with its movement: the walk state
// fades in once the chassis moves faster than walkSpeed, and the idle state fades back in once it
// slows below half that (the gap keeps a unit that creeps along at the threshold from flickering
// between the two). Only the look moves; the mover's speed is the mech's own.
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct ChassisGait : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::Animation> animation;
    osk::Ref<osk::String> idleState;
    osk::Ref<osk::String> walkState;
    float walkSpeed; // units per second
    float fadeLength; // seconds
    bool walking;
    TevraEngine::Vector3 lastPosition;

    void Ctor();

    // One frame's step: measures the distance moved since the last one.
    void Step();

    // Engine messages.
    void OnEnable();
    void Update();
};
} // namespace Game

#pragma once
// Game.LegSwingPart: swings a walker's two legs in opposite directions while the unit moves. The
// swing's amplitude follows the unit's speed: full at one unit per second or more, fading out as
// it slows, and none while it stands.
#include "Game/Units/Mechs/AnimatedPart.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct LegSwingPart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    osk::Ref<TevraEngine::Transform> leftLeg;
    osk::Ref<TevraEngine::Transform> rightLeg;
    TevraEngine::Vector3 swingAngles; // Euler amplitude, degrees
    float frequency;                  // radians per second
    float phaseTime;
    TevraEngine::Vector3 lastPosition;

    void Ctor();

    // Virtual override: stops, resets the phase and points both legs along the part's forward.
    void Deactivate();

    // When the behaviour starts: the swing measures movement from here.
    void Prepare();
    // One frame's swing.
    void Tick();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game

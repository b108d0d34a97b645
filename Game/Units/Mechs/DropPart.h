#pragma once
// Game.DropPart: a piece that drops onto its rest position from above. Activated (where it may
// play), it jumps dropHeight up and eases down toward half a unit below its rest, so that the
// descent crosses the rest height in finite time; the first frame at or below rest puts it exactly
// at rest and spawns its landing effect.
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Effects/PooledEffect.h"

namespace Game
{
struct DropPart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    float dropHeight;
    float smoothFactor;                   // the descent's smooth time is the frame's delta time times this
    osk::Ref<PooledEffect> landingEffect; // or null
    TevraEngine::Vector3 velocity;
    TevraEngine::Vector3 restTarget;

    void Ctor();
    // Virtual overrides.
    void Activate();
    void Deactivate();
    // One frame of the descent, while active.
    void Tick();
    void Update();
};
} // namespace Game

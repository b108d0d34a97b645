#pragma once
// Game.SwitchedPart: the base of the animated parts that run while their active flag is set (the
// colour pulse and the fades): Activate sets it, Deactivate clears it, Finish raises Finished
// while the part is still active and then clears it. Set to start by itself, the part activates
// when its behaviour starts.
#include "Game/Units/Mechs/AnimatedPart.h"

namespace Game
{
struct SwitchedPart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    bool autoStart;

    void Ctor();

    // Virtual overrides.
    void Activate();
    void Deactivate();
    void Finish();

    // Engine messages.
    void Start();
};
} // namespace Game

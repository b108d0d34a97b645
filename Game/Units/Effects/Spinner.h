#pragma once
// Game.Spinner: spins about its own axes at a constant rate of game time, from the identity
// rotation when resetOnStart is set.
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct Spinner : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    TevraEngine::Vector3 spinSpeed; // Euler degrees per second
    bool resetOnStart;

    void Ctor();
    void ResetRotation();
    void Tick();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game

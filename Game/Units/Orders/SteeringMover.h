#pragma once
// Game.SteeringMover: flies its unit along a goal direction at a fixed speed, blending its
// heading toward that direction at turnRate per second. A move order's goal is taken as a
// heading, not a point.
#include "Game/Units/Orders/UnitMover.h"

namespace Game
{
struct SteeringMover : UnitMover
{
    OSK_CLASS(UnitMover);

    float speed;
    float turnRate;
    TevraEngine::Vector3 direction;

    void Ctor();

    // Virtual overrides.
    void MoveTo(TevraEngine::Vector3 goal);
    void Stop();
    // Destroys this mover component.
    void Release();

    // One frame's turn and flight, only while moving.
    void Tick();
    void Update();
};
} // namespace Game

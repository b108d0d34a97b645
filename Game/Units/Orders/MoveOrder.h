#pragma once
// Game.MoveOrder: go to a point and stay there. Whenever the mover heads somewhere farther than
// arrivalRadius from the point, or has stopped, the unit is sent to the point again, so a unit
// that was stopped or sent elsewhere returns. It handles every frame. A unit taken from the pool
// holds the place where it appears until it is given a new point.
#include "Game/Units/Orders/UnitOrder.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct MoveOrder : UnitOrder
{
    OSK_CLASS(UnitOrder);

    float arrivalRadius;
    TevraEngine::Vector3 destination;
    // Set when the unit left play: its point belongs to that earlier life.
    bool leftPlay;

    void Ctor();
    void OnEnable();
    void OnDisable();
    // Virtual override.
    bool Update(float dt);
};
} // namespace Game

#pragma once
// Game.OrderRunner: runs the order tree of a unit that has no AI component, once per frame with
// the frame's time step.
#include "Game/Units/Orders/UnitOrder.h"

namespace Game
{
struct OrderRunner : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<Mech> unit;
    osk::Ref<UnitOrder> order; // or null

    void Ctor();
    void Update();
};
} // namespace Game

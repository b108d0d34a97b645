#pragma once
// Game.UnitOrder: the base of the behaviours that drive a mobile unit. An order runs once per
// frame with the frame's time step and answers whether it took care of the unit in that frame.
// Orders nest: the sub-order runs first and, when it handles the frame, pre-empts the order that
// holds it. The unit's AI component (or an OrderRunner) makes the per-frame call.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct Mech;

struct UnitOrder : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<Mech> unit;
    osk::Ref<UnitOrder> subOrder; // or null

    void Ctor();

    // Virtual: the sub-order's answer when there is one, otherwise false. Every order's own step
    // starts with this call and returns true at once when it does.
    bool Update(float dt);

    // Destroys an order component.
    static void Destroy(UnitOrder* order);

    // Whether the unit is set (and not destroyed); a missing unit is looked for again on the
    // order's own game object.
    bool HasUnit();
    // Whether the unit's mover has a path; false without a unit or mover.
    bool MoverHasPath();
};
} // namespace Game

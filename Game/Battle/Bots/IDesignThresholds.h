#pragma once
// Game.IDesignThresholds: what the mech buyer asks for the rating a design must beat: the limit
// grows with the side's used capacity along the slope (the limit at a full side) and never
// passes the cap.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct IDesignThresholds : osk::Object
{
    OSK_CLASS(osk::Object);

    float GetSlope();
    float GetCap();
};
} // namespace Game

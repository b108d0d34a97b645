#pragma once
// Game.MechDesign: a chosen pair of part indices, kept by whoever orders that design.
#include <cstdint>
#include "Game/Units/Mechs/PartPair.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct MechDesign : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t partA;
    int32_t partB;

    void Ctor();
    PartPair ToPair();
};
} // namespace Game

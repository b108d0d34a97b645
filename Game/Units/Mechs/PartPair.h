#pragma once
// Game.PartPair: a mech design as the factory takes it: the index of the first part in the first
// catalogue, then of the second part in the second.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
struct PartPair
{
    OSK_STRUCT;
    int32_t partA;
    int32_t partB;
};
} // namespace Game

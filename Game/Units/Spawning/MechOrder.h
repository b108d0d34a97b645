#pragma once
// Game.MechOrder: one order waiting in a mech factory: the two catalogue indices, the strength the
// finished mech will count for its side, and whether it waits for the productions before it.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
struct MechOrder
{
    OSK_STRUCT;
    int32_t partA;
    int32_t partB;
    int32_t strength;
    bool sequential;
};
} // namespace Game

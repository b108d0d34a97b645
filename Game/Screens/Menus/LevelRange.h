#pragma once
// Game.LevelRange: the bot levels one difficulty of the map selection plays against: from the
// minimum (inclusive) to the maximum (exclusive).
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct LevelRange : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t min;
    int32_t max;

    static LevelRange* New(int32_t minimum, int32_t maximum);
    // A level drawn uniformly from min to max - 1; min when the range is empty.
    int32_t Draw();
};
} // namespace Game

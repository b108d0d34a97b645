#pragma once
// Game.CharAdvance: the width of one character of a bitmap font, relative to its height.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
struct CharAdvance
{
    OSK_STRUCT;
    int32_t code; // a 16-bit character code
    float advance;
};
} // namespace Game

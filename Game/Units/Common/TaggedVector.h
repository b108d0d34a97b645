#pragma once
// Game.TaggedVector: a vector with an integer code.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct TaggedVector
{
    OSK_STRUCT;
    TevraEngine::Vector3 vector;
    int32_t code;
};
} // namespace Game

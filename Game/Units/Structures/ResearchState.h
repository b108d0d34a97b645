#pragma once
// Game.ResearchState: how far a side's research of one unit component has come.
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"

namespace Game
{
enum class ResearchState : int32_t
{
    NotStarted = 0,
    InProgress = 1,
    Done = 2,
};
OSK_ENUM(ResearchState);

// The value's member name ("NotStarted", ...); "Unknown" for a value outside the enum.
const char* ResearchStateName(ResearchState state);
} // namespace Game

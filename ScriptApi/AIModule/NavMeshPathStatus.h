#pragma once
// TevraEngine.AI.NavMeshPathStatus: how far a calculated path gets.
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"

namespace TevraEngine::AI
{
enum class NavMeshPathStatus : int32_t
{
    PathComplete = 0,
    PathPartial = 1, // it ends at the reachable point nearest to the target
    PathInvalid = 2,
};
OSK_ENUM(NavMeshPathStatus);
} // namespace TevraEngine::AI

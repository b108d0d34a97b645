#pragma once
// TevraEngine.QueryTriggerInteraction: whether a query hits trigger colliders.
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"

namespace TevraEngine
{
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0, // the physics settings decide
    Ignore = 1,
    Collide = 2,
};
OSK_ENUM(QueryTriggerInteraction);
} // namespace TevraEngine

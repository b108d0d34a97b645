#pragma once
// TevraEngine.Experimental.LowLevel.PlayerLoopSystemInternal: how script code sees one node of
// the player loop's flattened tree: the class that names the node, the delegate it updates
// through, the native update and loop-condition functions, and how many nodes follow below it.
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct PlayerLoopSystemInternal
{
    OSK_STRUCT;
    osk::Ref<osk::Object> type;           // System.Type
    osk::Ref<osk::Object> updateDelegate; // the delegate whose method the node invokes
    intptr_t updateFunction;              // address of the native update slot
    intptr_t loopConditionFunction;       // native function that repeats the node while true
    int32_t numSubSystems;                // nodes below this one, depth first
};
} // namespace TevraEngine

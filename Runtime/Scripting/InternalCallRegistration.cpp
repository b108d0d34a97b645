#include "Runtime/Scripting/InternalCallRegistration.h"
#include <iterator>
#include "Runtime/Export/AnimationBindings.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
template <class Result, class... Arguments>
const void* Body(Result (*function)(Arguments...))
{
    return reinterpret_cast<const void*>(function);
}

// Rows by class, the classes in case-insensitive order of their full names; within a class in
// the order the bindings declare them. The bodies of the engine's script classes join this list
// as they are written.
const InternalCallEntry kInternalCalls[] = {
    // TevraEngine.Animation
    {"TevraEngine.Animation::Play", Body(&Animation_Play)},
    {"TevraEngine.Animation::PlayDefaultAnimation", Body(&Animation_PlayDefaultAnimation)},
    {"TevraEngine.Animation::GetStateCount", Body(&Animation_GetStateCount)},
    {"TevraEngine.Animation::GetState", Body(&Animation_GetState)},
    {"TevraEngine.Animation::GetStateAtIndex", Body(&Animation_GetStateAtIndex)},
    // TevraEngine.AnimationState
    {"TevraEngine.AnimationState::set_speed", Body(&AnimationState_set_speed)},
};
} // namespace

std::span<const InternalCallEntry> GetInternalCallList()
{
    return {kInternalCalls, std::size(kInternalCalls)};
}

void RegisterAllInternalCalls()
{
    for (const InternalCallEntry& entry : GetInternalCallList())
        Scripting::RegisterInternalCall(entry.name, entry.function);
}

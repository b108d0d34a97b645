// TevraEngine.AI.NavMeshAgent's calls: each finds the agent through its script object and raises
// System.NullReferenceException for a null or destroyed one before any engine code runs.
#include <cstring>
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Scripting/AIModuleBindings.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Resolves the script object for each call below. The result is dereferenced unchecked, so this
// relies on GetNativeObjectOrThrow raising instead of returning null.
NavMeshAgent& AgentOf(osk::Object* self)
{
    return *ScriptingObjectArgument<NavMeshAgent>(self).GetNativeObjectOrThrow();
}

// Copies a vector into memory the script supplies. The calls below pass AgentOf(self) inside the
// argument, so the agent is resolved before out is tested and out stays untouched when that
// raises.
void WriteVector(void* out, const Vector3f& value)
{
    // The raise has to leave the function, because the copy below uses out without another test.
    if (out == nullptr)
        osk::RaiseNullReferenceException();
    // sizeof applied to a reference gives the size of Vector3f itself, not of a pointer.
    std::memcpy(out, &value, sizeof(value));
}

// Takes the target by address, as the other calls with the _Injected suffix take their vectors.
// The result is what SetDestination reports, turned into 1 or 0.
ScriptingBool NavMeshAgent_CUSTOM_SetDestination_Injected(osk::Object* self, const void* target)
{
    NavMeshAgent& agent = AgentOf(self);
    if (target == nullptr)
        osk::RaiseNullReferenceException();
    // Copying the bytes into a local avoids assuming anything about the alignment or type of the
    // script's memory.
    Vector3f value;
    std::memcpy(&value, target, sizeof(value));
    return agent.SetDestination(value) ? 1 : 0;
}

void NavMeshAgent_CUSTOM_get_destination_Injected(osk::Object* self, void* out)
{
    WriteVector(out, AgentOf(self).GetDestination());
}

void NavMeshAgent_CUSTOM_get_velocity_Injected(osk::Object* self, void* out)
{
    WriteVector(out, AgentOf(self).GetVelocity());
}

float NavMeshAgent_CUSTOM_get_remainingDistance(osk::Object* self)
{
    return AgentOf(self).GetRemainingDistance();
}

ScriptingBool NavMeshAgent_CUSTOM_get_hasPath(osk::Object* self)
{
    return AgentOf(self).HasPath() ? 1 : 0;
}

// One script property drives two engine calls: a non-zero value stops the agent and zero resumes
// it.
void NavMeshAgent_CUSTOM_set_isStopped(osk::Object* self, ScriptingBool stopped)
{
    NavMeshAgent& agent = AgentOf(self);
    if (stopped != 0)
        agent.Stop();
    else
        agent.Resume();
}

void NavMeshAgent_CUSTOM_ResetPath(osk::Object* self)
{
    AgentOf(self).ResetPath();
}

// Scripts have a signed mask and the agent an unsigned one. The cast keeps the bit pattern, so -1
// arrives as 0xFFFFFFFF with every area bit set.
void NavMeshAgent_CUSTOM_set_areaMask(osk::Object* self, int32_t mask)
{
    AgentOf(self).SetAreaMask(static_cast<uint32_t>(mask));
}

float NavMeshAgent_CUSTOM_get_speed(osk::Object* self)
{
    return AgentOf(self).GetSpeed();
}

void NavMeshAgent_CUSTOM_set_speed(osk::Object* self, float speed)
{
    AgentOf(self).SetSpeed(speed);
}

// Compares with zero instead of one, so whichever non-zero byte the script passes counts as true.
void NavMeshAgent_CUSTOM_set_updateRotation(osk::Object* self, ScriptingBool update)
{
    AgentOf(self).SetUpdateRotation(update != 0);
}
} // namespace

// Pairs each script-side name with its function. A new call needs an entry here as well as its
// function above, and the name has to match the script declaration, including the _Injected suffix
// where vectors go by address.
void RegisterNavMeshAgentBindings()
{
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::SetDestination_Injected",
                              &NavMeshAgent_CUSTOM_SetDestination_Injected),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::get_destination_Injected",
                              &NavMeshAgent_CUSTOM_get_destination_Injected),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::get_velocity_Injected",
                              &NavMeshAgent_CUSTOM_get_velocity_Injected),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::get_remainingDistance",
                              &NavMeshAgent_CUSTOM_get_remainingDistance),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::get_hasPath", &NavMeshAgent_CUSTOM_get_hasPath),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::set_isStopped", &NavMeshAgent_CUSTOM_set_isStopped),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::ResetPath", &NavMeshAgent_CUSTOM_ResetPath),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::set_areaMask", &NavMeshAgent_CUSTOM_set_areaMask),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::get_speed", &NavMeshAgent_CUSTOM_get_speed),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::set_speed", &NavMeshAgent_CUSTOM_set_speed),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshAgent::set_updateRotation",
                              &NavMeshAgent_CUSTOM_set_updateRotation),
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}

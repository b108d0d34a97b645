/*
 * Gives scripts control of a navigation agent by passing each call, with the agent object as first
 * argument, to the matching engine call. Nothing is cached on this side, so each getter asks the
 * engine again. Vectors travel by address and flags as InternalBool, while plain numbers are
 * passed and returned directly. The functions do not depend on one another, and no null check is
 * made here before the engine call.
 */
#include "ScriptApi/AIModule/NavMeshAgent.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/AIModule/AIModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine::AI
{
namespace
{
// The signature strings leave out the agent, though the function pointers take it as their first
// parameter. The _Injected calls take or fill a Vector3 through a pointer.
InternalCall<InternalBool (*)(osk::Object*, const void*)> s_SetDestination(
    "TevraEngine.AI.NavMeshAgent::SetDestination_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, void*)> s_GetDestination(
    "TevraEngine.AI.NavMeshAgent::get_destination_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, void*)> s_GetVelocity(
    "TevraEngine.AI.NavMeshAgent::get_velocity_Injected(TevraEngine.Vector3&)");
InternalCall<float (*)(osk::Object*)> s_GetRemainingDistance("TevraEngine.AI.NavMeshAgent::get_remainingDistance()");
InternalCall<InternalBool (*)(osk::Object*)> s_GetHasPath("TevraEngine.AI.NavMeshAgent::get_hasPath()");
InternalCall<void (*)(osk::Object*, InternalBool)> s_SetIsStopped(
    "TevraEngine.AI.NavMeshAgent::set_isStopped(System.Boolean)");
InternalCall<void (*)(osk::Object*)> s_ResetPath("TevraEngine.AI.NavMeshAgent::ResetPath()");
InternalCall<void (*)(osk::Object*, int32_t)> s_SetAreaMask("TevraEngine.AI.NavMeshAgent::set_areaMask(System.Int32)");
InternalCall<float (*)(osk::Object*)> s_GetSpeed("TevraEngine.AI.NavMeshAgent::get_speed()");
InternalCall<void (*)(osk::Object*, float)> s_SetSpeed("TevraEngine.AI.NavMeshAgent::set_speed(System.Single)");
InternalCall<void (*)(osk::Object*, InternalBool)> s_SetUpdateRotation(
    "TevraEngine.AI.NavMeshAgent::set_updateRotation(System.Boolean)");
} // namespace

bool NavMeshAgent::SetDestination(NavMeshAgent* self, Vector3 target)
{
    // The address is that of the by-value parameter, which lives only until this function returns.
    return s_SetDestination.Resolve()(self, &target) != 0;
}

Vector3 NavMeshAgent::get_destination(NavMeshAgent* self)
{
    // Starts at zero so that the result is defined even if the call leaves it unwritten; the
    // engine answers through the pointer and has no return value.
    Vector3 value{0.0f, 0.0f, 0.0f};
    s_GetDestination.Resolve()(self, &value);
    return value;
}

Vector3 NavMeshAgent::get_velocity(NavMeshAgent* self)
{
    Vector3 value{0.0f, 0.0f, 0.0f};
    s_GetVelocity.Resolve()(self, &value);
    return value;
}

float NavMeshAgent::get_remainingDistance(NavMeshAgent* self)
{
    return s_GetRemainingDistance.Resolve()(self);
}

bool NavMeshAgent::get_hasPath(NavMeshAgent* self)
{
    return s_GetHasPath.Resolve()(self) != 0;
}

void NavMeshAgent::set_isStopped(NavMeshAgent* self, bool value)
{
    // The engine call takes an InternalBool, not a C++ bool, so the flag is converted on the way
    // in; get_hasPath does the reverse with a comparison to 0.
    s_SetIsStopped.Resolve()(self, ToInternalBool(value));
}

void NavMeshAgent::ResetPath(NavMeshAgent* self)
{
    s_ResetPath.Resolve()(self);
}

void NavMeshAgent::set_areaMask(NavMeshAgent* self, int32_t value)
{
    // A bit mask like the one the NavMesh queries take: NavMesh::kAllAreas, -1, has every bit set.
    s_SetAreaMask.Resolve()(self, value);
}

float NavMeshAgent::get_speed(NavMeshAgent* self)
{
    return s_GetSpeed.Resolve()(self);
}

void NavMeshAgent::set_speed(NavMeshAgent* self, float value)
{
    s_SetSpeed.Resolve()(self, value);
}

void NavMeshAgent::set_updateRotation(NavMeshAgent* self, bool value)
{
    s_SetUpdateRotation.Resolve()(self, ToInternalBool(value));
}

OSK_DEFINE_CLASS(NavMeshAgent, kAIModuleImageName, kAINamespace)
{
    d.Sealed();
    // With kReceiverFirst the C++ parameter self is the script instance and not a script argument,
    // so only target is named. Names given here must stay in the order of the remaining
    // parameters.
    OSK_METHOD(SetDestination, osk::kReceiverFirst, "target");
    OSK_METHOD(get_destination, osk::kReceiverFirst);
    OSK_METHOD(get_velocity, osk::kReceiverFirst);
    OSK_METHOD(get_remainingDistance, osk::kReceiverFirst);
    OSK_METHOD(get_hasPath, osk::kReceiverFirst);
    OSK_METHOD(set_isStopped, osk::kReceiverFirst, "value");
    OSK_METHOD(ResetPath, osk::kReceiverFirst);
    OSK_METHOD(set_areaMask, osk::kReceiverFirst, "value");
    OSK_METHOD(get_speed, osk::kReceiverFirst);
    OSK_METHOD(set_speed, osk::kReceiverFirst, "value");
    OSK_METHOD(set_updateRotation, osk::kReceiverFirst, "value");
}
} // namespace TevraEngine::AI

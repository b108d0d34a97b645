#pragma once
// TevraEngine.AI.NavMeshAgent: the script face of the navigation agent component. It adds no
// field: the native agent is reached through the object's native pointer, and a null or destroyed
// agent raises System.NullReferenceException.
#include <cstdint>
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine::AI
{
struct NavMeshAgent : Behaviour
{
    OSK_CLASS(Behaviour);

    // False (and an error in the log) while the agent is not placed on a navigation mesh.
    static bool SetDestination(NavMeshAgent* self, Vector3 target);
    static Vector3 get_destination(NavMeshAgent* self);
    static Vector3 get_velocity(NavMeshAgent* self);
    static float get_remainingDistance(NavMeshAgent* self);
    static bool get_hasPath(NavMeshAgent* self);
    static void set_isStopped(NavMeshAgent* self, bool value);
    static void ResetPath(NavMeshAgent* self);
    static void set_areaMask(NavMeshAgent* self, int32_t value);
    static float get_speed(NavMeshAgent* self);
    static void set_speed(NavMeshAgent* self, float value);
    static void set_updateRotation(NavMeshAgent* self, bool value);
};
} // namespace TevraEngine::AI

/*
 * Adapts the mover interface to a navigation agent: the getters pass the agent's values through,
 * and MoveTo and Stop also record the moving or idle state. No path data is cached here, so
 * callers see what the agent reports at that moment. The agent reference has to be assigned before
 * the mover is used.
 */
#include "Game/Units/Orders/AgentMover.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
using TevraEngine::Vector3;
using TevraEngine::AI::NavMeshAgent;

void AgentMover::Ctor()
{
    UnitMover::Ctor();
}

float AgentMover::GetSpeed()
{
    return NavMeshAgent::get_speed(agent);
}

void AgentMover::SetSpeed(float speed)
{
    NavMeshAgent::set_speed(agent, speed);
}

float AgentMover::GetRemainingDistance()
{
    return NavMeshAgent::get_remainingDistance(agent);
}

Vector3 AgentMover::GetVelocity()
{
    return NavMeshAgent::get_velocity(agent);
}

Vector3 AgentMover::GetDestination()
{
    return NavMeshAgent::get_destination(agent);
}

bool AgentMover::HasPath()
{
    return NavMeshAgent::get_hasPath(agent);
}

void AgentMover::MoveTo(Vector3 point)
{
    // Stop switches the agent's turning off, so each move has to switch it on again or the unit
    // would travel without facing its way.
    NavMeshAgent::set_updateRotation(agent, true);
    NavMeshAgent::SetDestination(agent, point);
    SetState(kMoving);
}

void AgentMover::Stop()
{
    // With turning off, the agent no longer rotates the idle unit, which leaves its heading to
    // other code.
    NavMeshAgent::set_updateRotation(agent, false);
    NavMeshAgent::set_isStopped(agent, true);
    NavMeshAgent::ResetPath(agent);
    SetState(kIdle);
}

void AgentMover::SetAreaMode(int32_t mode)
{
    // The mask has one bit per area: mode 0 sets bit 4, giving 16, and mode 1 sets bits 3 and 4,
    // giving 24.
    if (mode == 0)
        NavMeshAgent::set_areaMask(agent, kPathsOnlyMask);
    else if (mode == 1)
        NavMeshAgent::set_areaMask(agent, kPathsAndRoughMask);
}

OSK_DEFINE_CLASS(AgentMover, kGameImageName, kGameNamespace)
{
    OSK_FIELD(agent);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetSpeed, osk::kVirtual);
    OSK_METHOD(SetSpeed, "speed", osk::kVirtual);
    OSK_METHOD(GetRemainingDistance, osk::kVirtual);
    OSK_METHOD(GetVelocity, osk::kVirtual);
    OSK_METHOD(GetDestination, osk::kVirtual);
    OSK_METHOD(HasPath, osk::kVirtual);
    OSK_METHOD(MoveTo, "point", osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(SetAreaMode, "mode", osk::kVirtual);
}
} // namespace Game

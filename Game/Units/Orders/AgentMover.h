#pragma once
// Game.AgentMover: moves its unit with the engine's navigation agent, which plans the path over
// the navigation mesh and steers the transform. Area mode 0 keeps to the game's paths (area 4),
// mode 1 also takes area 3.
#include <cstdint>
#include "Game/Units/Orders/UnitMover.h"
#include "ScriptApi/AIModule/NavMeshAgent.h"

namespace Game
{
struct AgentMover : UnitMover
{
    OSK_CLASS(UnitMover);

    static constexpr int32_t kPathsOnlyMask = 1 << 4;
    static constexpr int32_t kPathsAndRoughMask = (1 << 3) | (1 << 4);

    osk::Ref<TevraEngine::AI::NavMeshAgent> agent;

    void Ctor();

    // Virtual overrides, each a single access of the agent.
    float GetSpeed();
    void SetSpeed(float speed);
    float GetRemainingDistance();
    TevraEngine::Vector3 GetVelocity();
    TevraEngine::Vector3 GetDestination();
    bool HasPath();
    void MoveTo(TevraEngine::Vector3 point);
    void Stop();
    // Any mode but 0 and 1 leaves the agent's mask alone.
    void SetAreaMode(int32_t mode);
};
} // namespace Game

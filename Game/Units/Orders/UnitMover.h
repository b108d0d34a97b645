#pragma once
// Game.UnitMover: what moves a unit, as its callers see it: a movement state (0 idle, 1 moving)
// with a changed event, and overridable movement operations whose base versions do nothing or
// answer neutral values. A unit walks the navigation mesh or flies freely without its callers
// knowing which.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct UnitMover : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kMoving = 1;

    osk::Event<int32_t> StateChanged;
    int32_t state;

    void Ctor();

    // Virtual, in this order after those of BehaviourBase.
    TevraEngine::Vector3 GetVelocity();
    float GetSpeed();
    float GetRemainingDistance();
    void SetSpeed(float speed);
    // Within what distance of its destination the unit counts as there; no mover keeps one yet.
    float GetStoppingDistance();
    // The unit's own position in the base.
    TevraEngine::Vector3 GetDestination();
    bool HasPath();
    void MoveTo(TevraEngine::Vector3 goal);
    void Stop();
    void Release();
    void SetAreaMode(int32_t mode);

    int32_t GetState();
    // Stores the state without telling anyone.
    void SetStateField(int32_t value);
    // Raises StateChanged only when the state changes.
    void SetState(int32_t value);
};
} // namespace Game

#pragma once
// Game.AttackOrder: attack one given unit: chase it until it is within weapon range, then stop
// and fire (or, keeping a distance, back away from a target that came closer than 6 while
// firing). It handles every frame in which it has a target; a target that left play is dropped.
// A unit taken from the pool starts with no target.
#include "Game/Units/Orders/TargetOrder.h"

namespace Game
{
struct AttackOrder : TargetOrder
{
    OSK_CLASS(TargetOrder);

    // Nearer than this a distance-keeping unit backs away from its target.
    static constexpr float kKeepDistance = 6.0f;

    osk::Ref<CombatUnit> target;
    float weaponRange;
    bool keepDistance;

    void Ctor();
    void Start();
    void OnEnable();
    void OnAssembled(Mech* mech);
    void ClearTarget();
    // Virtual override: stops the attack when the new target is null or gone, then stores it.
    void SetTarget(CombatUnit* newTarget);
    // Virtual override.
    bool Update(float dt);
};
} // namespace Game

#pragma once
// Game.AutoAttackOrder: the standing behaviour of a combat mech. It attacks its target while the
// target is in play and within weapon range, looks for a better target every half second (a
// strictly higher target priority within range), and, unless told to hold its position, goes
// after a unit that damaged it from out of range. It never reports the frame as handled, so an
// order holding it still runs. A unit taken from the pool starts with no target and no attacker,
// and fights for the side whose tag it carries now.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Orders/TargetOrder.h"

namespace Game
{
struct AutoAttackOrder : TargetOrder
{
    OSK_CLASS(TargetOrder);

    // How near an attacker must be for the unit to go after it.
    static constexpr float kChaseRadius = 30.0f;
    // Where the chase stops: this share of the weapon's range short of the attacker.
    static constexpr float kChaseRangeShare = 0.8f;
    static constexpr float kRetargetSeconds = 0.5f;

    float weaponRange;
    osk::Ref<CombatUnit> target;
    bool holdPosition;
    osk::Ref<TeamInfo> team;
    int32_t attackerSerial; // -1 for none
    float retargetTimer;

    void Ctor();
    void Start();
    void OnEnable();
    void OnAssembled(Mech* mech);
    void OnDamaged(CombatUnit* damaged, int32_t sourceSerial);
    void ResetTarget();
    // Virtual override: stops the attack when the new target is null or gone, then stores it.
    void SetTarget(CombatUnit* newTarget);
    // The enemy within radius of strictly higher target priority than current (the first of
    // equals); current when there is none, or when the side is unknown.
    CombatUnit* FindBestTarget(CombatUnit* current, float radius);
    CombatUnit* FindFirstInRange(float radius);
    CombatUnit* FindEnemyBySerial(int32_t serial);
    // Virtual override.
    bool Update(float dt);
};
} // namespace Game

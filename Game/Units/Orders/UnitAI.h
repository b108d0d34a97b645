#pragma once
// Game.UnitAI: the component through which the battle logic commands one mobile unit. Bots,
// battle groups and the player's commands ask it for the unit's state, target, destination,
// health and recent damage, tell it to move or attack, and hear its Lost event when the unit
// leaves play. It runs the unit's order tree every frame: a move clears the attack order's target
// and sends the unit off; an attack hands the target to the attack order, which chases and fires.
// A unit taken from the pool comes back out of any group, without a target and with a fresh
// damage sample.
#include "Game/Units/Orders/AttackOrder.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Orders/UnitOrder.h"
#include "Game/Units/Battlefield/UnitStatusDisplay.h"

namespace Game
{
struct BattleGroup;
struct Mech;

struct UnitAI : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kMoving = 1;
    static constexpr int32_t kAttacking = 2;
    // RecentDamage refreshes its sample on every this-many-th call, from the first.
    static constexpr float kSampleEvery = 5.0f;

    osk::Event<UnitAI*> Lost;
    osk::Ref<Mech> unit;
    osk::Ref<UnitStatusDisplay> marker; // the display that shows the selection marker
    osk::Ref<UnitOrder> order;          // root of the order tree, or null
    osk::Ref<AttackOrder> attackOrder;  // or null
    osk::Ref<BattleGroup> group;        // or null
    float healthSample;
    float sampleCounter;

    void Ctor();
    void Start();
    void OnEnable();
    void Update();

    BattleGroup* GetGroup();
    void SetGroup(BattleGroup* value);
    // 2 attacking (the attack order has a target), else 1 moving (the mover has a path), else 0.
    int32_t GetState();
    CombatUnit* GetTarget();
    // The mover's destination while it has a path, otherwise the unit's position.
    TevraEngine::Vector3 MovingTo();
    float HealthFraction();
    // The stored health sample less the current fraction; the sample is refreshed on the 1st,
    // 6th, 11th, ... call (after the result is taken).
    float RecentDamage();
    // Ignored while the unit is out of play.
    void MoveTo(TevraEngine::Vector3 point);
    void Attack(CombatUnit* target);
    void ShowMarker(bool shown);
    // Shows the marker and hides it again a second later.
    void FlashMarker();
    void OnUnitRemoved(CombatUnit* removed);

    bool IsUnitInPlay();
    // The unit; a missing one is looked for again on the component's own game object.
    Mech* GetUnit();
};
} // namespace Game

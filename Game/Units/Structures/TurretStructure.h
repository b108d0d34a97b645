#pragma once
// Game.TurretStructure: a defence turret. Once built it arms its weapon with its own damage and
// range, takes the first enemy in range from the opponent's unit list, aims and fires at it while
// it stays in play and in range, and turns its head slowly while it has no target. Its hits carry
// its own serial, so the units it damages know who hit them.
#include <cstdint>
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Weapons/WeaponBase.h"

namespace Game
{
struct TurretStructure : TunedBehaviour
{
    OSK_CLASS(TunedBehaviour);

    // The rating the bots count a built turret for.
    static constexpr float kArmedRating = 4.0f;

    float turretDamage;
    float turretSetting; // kept with the prefab; nothing here reads it
    float attackRange;
    osk::Ref<WeaponBase> weapon;
    int32_t valueWhileBuilding;
    int32_t valueWhenBuilt;
    osk::Ref<CombatUnit> target;
    float idleTurnSpeed;
    bool armed;

    void Ctor();
    void SetTarget(CombatUnit* unit);
    // The first opponent unit strictly within radius; null without a side or none in range.
    CombatUnit* FindTarget(float radius);
    // Editor drawing: a white wire sphere of the attack range.
    void OnDrawGizmos();
    void DrawRange();

    // Virtual overrides.
    float GetRating();
    void RemoveFromPlay();
    void SetSerial(int32_t value);
    void OnBuilt();
    void Tick(float dt);
    void Place(bool instant);
};
} // namespace Game

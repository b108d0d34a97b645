#pragma once
// Game.HomingMissile: a pooled missile that flies on its launch heading and turns ever harder
// toward its target while the target is in play (the turn's blend grows from 0 to 1 over
// homingTime). It explodes past maxRange, below minHeight, or on touching any collider, damaging
// whatever it touched that implements IDamageable with the serial of the mech that fired it.
#include <cstdint>
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Effects/PooledEffect.h"
#include "Game/Units/Weapons/ProjectileBase.h"

namespace Game
{
struct HomingMissile : ProjectileBase
{
    OSK_CLASS(ProjectileBase);

    // Null for none.
    osk::Ref<PooledEffect> explosionEffect;
    int32_t sourceSerial;
    float damage;
    float maxRange;
    float homingTime;
    float minHeight;
    osk::Ref<CombatUnit> target;
    float homingElapsed;

    void Ctor();
    void OnEnable();
    void OnTriggerEnter(TevraEngine::Collider* other);

    // Called on a prefab: a pooled copy at the pose carrying the target, damage and serial, active.
    static HomingMissile* Spawn(HomingMissile* prefab, int32_t sourceSerial, CombatUnit* target,
                                TevraEngine::Vector3 position, TevraEngine::Quaternion rotation, float damage);
    // Each time the missile becomes active: nothing travelled, no homing yet.
    void Reset();
    void Tick(float deltaTime);
    void OnTouch(TevraEngine::Collider* other);
    void Explode(TevraEngine::Vector3 point);
};
} // namespace Game

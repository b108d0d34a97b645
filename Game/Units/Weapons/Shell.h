#pragma once
// Game.Shell: a pooled ballistic shell. Its heading bends by acceleration each second (the speed
// stays the same), and it explodes past maxRange, below minHeight, or on touching any collider,
// damaging whatever it touched that implements IDamageable with the serial of the mech that fired.
#include <cstdint>
#include "Game/Units/Effects/PooledEffect.h"
#include "Game/Units/Weapons/ProjectileBase.h"

namespace Game
{
struct Shell : ProjectileBase
{
    OSK_CLASS(ProjectileBase);

    // Null for none.
    osk::Ref<PooledEffect> explosionEffect;
    // Added to the heading per second.
    TevraEngine::Vector3 acceleration;
    float minHeight;
    int32_t sourceSerial;
    float damage;
    float maxRange;

    void Ctor();
    void OnEnable();
    void OnTriggerEnter(TevraEngine::Collider* other);

    // Called on a prefab: a pooled copy at the pose carrying the damage and serial, active.
    static Shell* Spawn(Shell* prefab, int32_t sourceSerial, TevraEngine::Vector3 position,
                        TevraEngine::Quaternion rotation, float damage);
    // Each time the shell becomes active: nothing travelled.
    void Reset();
    void Tick(float deltaTime);
    void OnTouch(TevraEngine::Collider* other);
    void Explode(TevraEngine::Vector3 point);
};
} // namespace Game

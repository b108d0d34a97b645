#pragma once
// Game.ProjectileBase: the base of the pooled moving objects weapons release (missiles, shells,
// tracers) and of the beam weapon's segments. It holds a distance (travelled, or still to fly
// for a tracer) and a speed, calls its virtual Tick with the frame's delta time once a frame
// while active, and comes from and goes back to the object pool. Missiles and shells deal their
// damage themselves when their trigger collider touches something that implements IDamageable.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Effects/PooledEffect.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/PhysicsModule/Collider.h"

namespace Game
{
struct ProjectileBase : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float distance;
    float speed;

    void Ctor();
    void Update();

    // Virtual, after those of BehaviourBase: one frame of flight; nothing in the base.
    void Tick(float deltaTime);

    // Called on a prefab: a pooled copy at the pose with the distance stored, active; the copy's
    // component of the prefab's kind. Null (logged) when there is no prefab.
    static ProjectileBase* Spawn(ProjectileBase* prefab, TevraEngine::Vector3 position,
                                 TevraEngine::Quaternion rotation, float distance);
    void Despawn();

    // The pooled copy of the prefab at the pose, still inactive, so that the caller can store
    // what the copy needs before its reset step runs on activation; null (logged) without a prefab.
    static ProjectileBase* TakeCopy(ProjectileBase* prefab, TevraEngine::Vector3 position,
                                    TevraEngine::Quaternion rotation);
    void Activate();

    // Flight of the exploding kinds: distance += speed × deltaTime; past maxRange or below
    // minHeight the projectile ends in its effect at its position and the result is negative;
    // otherwise the result is the step to move.
    float AdvanceFlight(float deltaTime, float maxRange, float minHeight, PooledEffect* effect);
    // Moves the projectile along its forward axis.
    void MoveForward(float step);
    // A touch of the exploding kinds: whatever implements IDamageable on the touched collider's
    // game object takes the damage at the projectile's position (there is no side check); then
    // the projectile ends in its effect 2 units ahead.
    void HitAndExplode(TevraEngine::Collider* other, int32_t sourceSerial, float damage, PooledEffect* effect);
    // The effect (when set) at the point with the projectile's rotation; then back to the pool.
    void EndWithEffect(PooledEffect* effect, TevraEngine::Vector3 point);
};
} // namespace Game

/*
 * Steers a pooled missile toward a target frame by frame and ends it on touch or at its flight
 * limits. Spawn fills in a copy and activates it; Tick advances the flight, bends the heading and
 * moves; OnTriggerEnter leads to the hit through OnTouch. The flight checks, the damage and the
 * return of the copy are left to ProjectileBase, which is handed the missile's own limits and
 * effect.
 */
#include "Game/Units/Weapons/HomingMissile.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
using TevraEngine::Vector3;

void HomingMissile::Ctor()
{
    ProjectileBase::Ctor();
    homingTime = 1.0f;
}

void HomingMissile::OnEnable()
{
    Reset();
}

void HomingMissile::OnTriggerEnter(TevraEngine::Collider* other)
{
    OnTouch(other);
}

HomingMissile* HomingMissile::Spawn(HomingMissile* prefab, int32_t sourceSerial, CombatUnit* target, Vector3 position,
                                    TevraEngine::Quaternion rotation, float damage)
{
    // Null when no copy was given or when the copy isn't a HomingMissile; the caller gets null and
    // nothing is activated.
    auto* copy = static_cast<HomingMissile*>(osk::IsInstance(TakeCopy(prefab, position, rotation), GetClass()));
    if (copy == nullptr)
        return nullptr;
    copy->target = target;
    copy->damage = damage;
    copy->sourceSerial = sourceSerial;
    // Activation comes last, so the missile has its target, damage and serial before it goes live.
    // The Reset in OnEnable clears only the distance and the homing clock and leaves these three
    // alone.
    copy->Activate();
    return copy;
}

void HomingMissile::Reset()
{
    distance = 0.0f;
    homingElapsed = 0.0f;
}

void HomingMissile::Tick(float deltaTime)
{
    // A negative step means the flight is over, so the missile must not be turned or moved any
    // more.
    const float step = AdvanceFlight(deltaTime, maxRange, minHeight, explosionEffect);
    if (step < 0.0f)
        return;
    // A target that has left play (or was never given) is not followed: the missile flies on.
    if (TevraEngine::Object::op_Inequality(target, nullptr) && osk::CallVirtual<&CombatUnit::IsInPlay>(target.Get()))
    {
        // The homing clock runs only while there is a target to follow, so it stands still once
        // the target leaves play.
        homingElapsed += deltaTime;
        // With homingTime 1, the blend is 0.25 after a quarter of a second and 1 from one second
        // on, when the missile points straight at its target. A homingTime of 0 homes fully from
        // the first frame.
        const float blend = homingTime > 0.0f ? TevraEngine::Mathf::Clamp01(homingElapsed / homingTime) : 1.0f;
        const Vector3 toTarget = Vector3::op_Subtraction(target->GetPosition(), GetPosition());
        // The blend starts from the current heading, which earlier frames have already turned, so
        // the turns add up faster than the blend alone suggests.
        SetForward(Vector3::Slerp(GetForward(), toTarget, blend));
    }
    // Moving after the turn takes this frame's step along the new heading.
    MoveForward(step);
}

void HomingMissile::OnTouch(TevraEngine::Collider* other)
{
    HitAndExplode(other, sourceSerial, damage, explosionEffect);
}

void HomingMissile::Explode(Vector3 point)
{
    EndWithEffect(explosionEffect, point);
}

OSK_DEFINE_CLASS(HomingMissile, kGameImageName, kGameNamespace)
{
    OSK_FIELD(explosionEffect);
    OSK_FIELD(sourceSerial, osk::kNotSerialized);
    OSK_FIELD(damage);
    OSK_FIELD(maxRange);
    OSK_FIELD(homingTime);
    OSK_FIELD(minHeight);
    OSK_FIELD(target, osk::kNotSerialized);
    OSK_FIELD(homingElapsed, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(OnTriggerEnter, "other");
    OSK_METHOD(Spawn, "prefab", "sourceSerial", "target", "position", "rotation", "damage");
    OSK_METHOD(Reset);
    OSK_METHOD(Tick, "deltaTime", osk::kVirtual);
    OSK_METHOD(OnTouch, "other");
    OSK_METHOD(Explode, "point");
}
} // namespace Game

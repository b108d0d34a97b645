/*
 * Flies, bends and explodes a pooled shell. Spawn writes the damage and serial into an inactive
 * copy before activating it, and OnEnable clears the travelled distance. Tick then flies it until
 * range or height ends it, while a trigger touch ends it through OnTouch.
 */
#include "Game/Units/Weapons/Shell.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
using TevraEngine::Vector3;

void Shell::Ctor()
{
    ProjectileBase::Ctor();
}

void Shell::OnEnable()
{
    Reset();
}

void Shell::OnTriggerEnter(TevraEngine::Collider* other)
{
    OnTouch(other);
}

Shell* Shell::Spawn(Shell* prefab, int32_t sourceSerial, Vector3 position, TevraEngine::Quaternion rotation,
                    float damage)
{
    // TakeCopy returns the base type; IsInstance yields null if the copy is of another kind, which
    // ends the spawn before any Shell field is written.
    auto* copy = static_cast<Shell*>(osk::IsInstance(TakeCopy(prefab, position, rotation), GetClass()));
    if (copy == nullptr)
        return nullptr;
    copy->damage = damage;
    copy->sourceSerial = sourceSerial;
    copy->Activate();
    return copy;
}

void Shell::Reset()
{
    distance = 0.0f;
}

void Shell::Tick(float deltaTime)
{
    const float step = AdvanceFlight(deltaTime, maxRange, minHeight, explosionEffect);
    // A negative step means AdvanceFlight has already returned the shell to the pool, so it must
    // not be turned or moved any more.
    if (step < 0.0f)
        return;
    SetForward(Vector3::op_Addition(GetForward(), Vector3::op_Multiply(acceleration, deltaTime)));
    MoveForward(step);
}

void Shell::OnTouch(TevraEngine::Collider* other)
{
    HitAndExplode(other, sourceSerial, damage, explosionEffect);
}

void Shell::Explode(Vector3 point)
{
    EndWithEffect(explosionEffect, point);
}

OSK_DEFINE_CLASS(Shell, kGameImageName, kGameNamespace)
{
    OSK_FIELD(explosionEffect);
    OSK_FIELD(acceleration);
    OSK_FIELD(minHeight);
    OSK_FIELD(sourceSerial, osk::kNotSerialized);
    OSK_FIELD(damage);
    OSK_FIELD(maxRange);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(OnTriggerEnter, "other");
    OSK_METHOD(Spawn, "prefab", "sourceSerial", "position", "rotation", "damage");
    OSK_METHOD(Reset);
    OSK_METHOD(Tick, "deltaTime", osk::kVirtual);
    OSK_METHOD(OnTouch, "other");
    OSK_METHOD(Explode, "point");
}
} // namespace Game

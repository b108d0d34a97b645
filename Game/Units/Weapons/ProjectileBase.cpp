/*
 * Spawns, moves and ends pooled projectiles. TakeCopy fetches an inactive copy, the caller fills
 * it in, and Activate switches it on; Update then passes each frame's delta time to the virtual
 * Tick. Endings by range, height or touch go through EndWithEffect, which finishes in Despawn.
 */
#include "Game/Units/Weapons/ProjectileBase.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/IDamageable.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
using TevraEngine::GameObject;
using TevraEngine::Vector3;

namespace
{
// How far ahead of a touching projectile its explosion appears.
constexpr float kExplosionLead = 2.0f;

Vector3 Ahead(Vector3 position, Vector3 forward, float length)
{
    return Vector3::op_Addition(position, Vector3::op_Multiply(forward, length));
}
} // namespace

void ProjectileBase::Ctor()
{
    BehaviourBase::Ctor();
    distance = 10.0f;
    speed = 5.0f;
}

void ProjectileBase::Update()
{
    // Tick is not a C++ virtual, so a direct call would run the empty base version; CallVirtual
    // reaches the override of the object's own class.
    osk::CallVirtual<&ProjectileBase::Tick>(this, TevraEngine::Time::get_deltaTime());
}

void ProjectileBase::Tick(float) {}

ProjectileBase* ProjectileBase::TakeCopy(ProjectileBase* prefab, Vector3 position, TevraEngine::Quaternion rotation)
{
    if (!TevraEngine::Object::op_Inequality(prefab, nullptr))
    {
        TevraEngine::Debug::LogError(
            osk::NewString("ProjectileBase: no projectile prefab to spawn; nothing is launched"));
        return nullptr;
    }
    GameObject* copy = ObjectPool::Spawn(TevraEngine::Component::get_gameObject(prefab), position, rotation);
    // The component is looked up by the base type, so a caller that needs its own kind, such as
    // Shell, must check and cast the result.
    return copy != nullptr ? GameObject::GetComponent<ProjectileBase>(copy) : nullptr;
}

void ProjectileBase::Activate()
{
    GameObject::SetActive(TevraEngine::Component::get_gameObject(this), true);
}

ProjectileBase* ProjectileBase::Spawn(ProjectileBase* prefab, Vector3 position, TevraEngine::Quaternion rotation,
                                      float distance)
{
    ProjectileBase* copy = TakeCopy(prefab, position, rotation);
    if (copy == nullptr)
        return nullptr;
    // Stored before activation, so a reset in OnEnable has the last word: Shell, for one, sets the
    // distance back to 0.
    copy->distance = distance;
    copy->Activate();
    return copy;
}

void ProjectileBase::Despawn()
{
    GameObject* object = TevraEngine::Component::get_gameObject(this);
    GameObject::SetActive(object, false);
    ObjectPool::Despawn(object);
}

float ProjectileBase::AdvanceFlight(float deltaTime, float maxRange, float minHeight, PooledEffect* effect)
{
    const float step = speed * deltaTime;
    distance += step;
    const Vector3 position = GetPosition();
    // With speed 20 and a 0.05 s frame the step is 1, so a distance of 99.5 becomes 100.5 and
    // passes a maxRange of 100.
    if (distance > maxRange || position.y < minHeight)
    {
        EndWithEffect(effect, position);
        // Callers test for a negative result, since a step of 0 is valid in a frame without
        // elapsed time; speed must therefore not be negative.
        return -1.0f;
    }
    return step;
}

void ProjectileBase::MoveForward(float step)
{
    SetPosition(Ahead(GetPosition(), GetForward(), step));
}

void ProjectileBase::HitAndExplode(TevraEngine::Collider* other, int32_t sourceSerial, float damage,
                                   PooledEffect* effect)
{
    if (!TevraEngine::Object::op_Inequality(other, nullptr))
        return;
    // Read once, before the damage call, so that the damage and the explosion are placed from the
    // same point.
    const Vector3 position = GetPosition();
    GameObject* touched = TevraEngine::Component::get_gameObject(other);
    if (IDamageable* damageable = GameObject::GetComponent<IDamageable>(touched))
        osk::CallVirtual<&IDamageable::TakeDamage>(damageable, sourceSerial, damage, position);
    EndWithEffect(effect, Ahead(position, GetForward(), kExplosionLead));
}

void ProjectileBase::EndWithEffect(PooledEffect* effect, Vector3 point)
{
    // The effect takes its rotation from this projectile, so it is spawned before Despawn hands
    // the object back. Despawn runs even when no effect is set.
    if (TevraEngine::Object::op_Inequality(effect, nullptr))
        PooledEffect::Spawn(effect, point, GetRotation());
    Despawn();
}

OSK_DEFINE_CLASS(ProjectileBase, kGameImageName, kGameNamespace)
{
    OSK_FIELD(distance);
    OSK_FIELD(speed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
    OSK_METHOD(Tick, "deltaTime", osk::kVirtual);
    OSK_METHOD(Spawn, "prefab", "position", "rotation", "distance");
    OSK_METHOD(Despawn);
    OSK_METHOD(TakeCopy, "prefab", "position", "rotation");
    OSK_METHOD(Activate);
    OSK_METHOD(AdvanceFlight, "deltaTime", "maxRange", "minHeight", "effect");
    OSK_METHOD(MoveForward, "step");
    OSK_METHOD(HitAndExplode, "other", "sourceSerial", "damage", "effect");
    OSK_METHOD(EndWithEffect, "effect", "point");
}
} // namespace Game

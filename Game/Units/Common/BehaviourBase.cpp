/*
 * Gives game behaviours short calls for position, rotation, scale, parent and direction. They all
 * go through GetTransform, so the engine lookup is made once and repeated only when the cached
 * transform is gone. The active switch works on the game object, not on the behaviour's own
 * enabled state, and TickEvery keeps one call counter per behaviour for spreading work over
 * frames.
 */
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
using TevraEngine::Quaternion;
using TevraEngine::Transform;
using TevraEngine::Vector3;

void BehaviourBase::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

Transform* BehaviourBase::GetTransform()
{
    // The engine's comparison counts a destroyed object as null. A plain pointer test would keep
    // returning a transform that no longer exists in the engine.
    if (TevraEngine::Object::op_Inequality(cachedTransform, nullptr))
        return cachedTransform;
    cachedTransform = TevraEngine::GameObject::get_transform(TevraEngine::Component::get_gameObject(this));
    return cachedTransform;
}

void BehaviourBase::SetPosition(Vector3 position)
{
    Transform::set_position(GetTransform(), position);
}

Vector3 BehaviourBase::GetPosition()
{
    return Transform::get_position(GetTransform());
}

void BehaviourBase::SetLocalPosition(Vector3 position)
{
    Transform::set_localPosition(GetTransform(), position);
}

Vector3 BehaviourBase::GetLocalPosition()
{
    return Transform::get_localPosition(GetTransform());
}

void BehaviourBase::SetRotation(Quaternion rotation)
{
    Transform::set_rotation(GetTransform(), rotation);
}

Quaternion BehaviourBase::GetRotation()
{
    return Transform::get_rotation(GetTransform());
}

void BehaviourBase::SetLocalRotation(Quaternion rotation)
{
    Transform::set_localRotation(GetTransform(), rotation);
}

Quaternion BehaviourBase::GetLocalRotation()
{
    return Transform::get_localRotation(GetTransform());
}

void BehaviourBase::SetLocalScale(Vector3 scale)
{
    Transform::set_localScale(GetTransform(), scale);
}

Vector3 BehaviourBase::GetLocalScale()
{
    return Transform::get_localScale(GetTransform());
}

void BehaviourBase::SetParent(Transform* parent)
{
    Transform::SetParent(GetTransform(), parent);
}

Transform* BehaviourBase::GetParent()
{
    return Transform::GetParent(GetTransform());
}

Vector3 BehaviourBase::GetForward()
{
    return Transform::get_forward(GetTransform());
}

void BehaviourBase::SetForward(Vector3 direction)
{
    Transform::set_forward(GetTransform(), direction);
}

Vector3 BehaviourBase::GetUp()
{
    return Transform::get_up(GetTransform());
}

void BehaviourBase::SetUp(Vector3 direction)
{
    Transform::set_up(GetTransform(), direction);
}

void BehaviourBase::LookAt(Vector3 point)
{
    Transform::LookAt(GetTransform(), point);
}

void BehaviourBase::Rotate(Vector3 eulers, int32_t space)
{
    Transform::Rotate(GetTransform(), eulers, space);
}

void BehaviourBase::SetActive(bool value)
{
    // The virtual call lets an override of IsActive decide what counts as already active. The base
    // version reads the object's own flag, so under an inactive parent an object whose flag is
    // already true is left alone by SetActive(true).
    if (osk::CallVirtual<&BehaviourBase::IsActive>(this) != value)
        TevraEngine::GameObject::SetActive(TevraEngine::Component::get_gameObject(this), value);
}

bool BehaviourBase::IsActive()
{
    return TevraEngine::GameObject::get_activeSelf(TevraEngine::Component::get_gameObject(this));
}

bool BehaviourBase::TickEvery(int32_t divisor)
{
    // Each call advances the one counter, whatever its divisor. Two calls per frame on the same
    // behaviour therefore see alternate counts, 0, 2, 4 and 1, 3, 5, and with divisor 2 the second
    // would never be true.
    const int32_t count = tickCount;
    // The count only grows; it wraps instead of overflowing after 2^31 calls.
    tickCount = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
    // A remainder by zero is undefined in C++, so this case is answered before the division.
    if (divisor == 0)
        return count == 0;
    // Once the count has wrapped to -2147483648, its remainder by -1 would overflow. Each integer
    // is a multiple of -1, so the answer is known without dividing.
    if (divisor == -1)
        return true;
    // Tests the count from before this call: divisor 5 is true at counts 0, 5 and 10, the first,
    // sixth and eleventh calls. Negative counts after the wrap work too, since their multiples
    // also leave 0.
    return count % divisor == 0;
}

OSK_DEFINE_CLASS(BehaviourBase, kGameImageName, kGameNamespace)
{
    OSK_FIELD(cachedTransform, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(tickCount, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetTransform);
    OSK_METHOD(SetPosition, "position");
    OSK_METHOD(GetPosition);
    OSK_METHOD(SetLocalPosition, "position");
    OSK_METHOD(GetLocalPosition);
    OSK_METHOD(SetRotation, "rotation");
    OSK_METHOD(GetRotation);
    OSK_METHOD(SetLocalRotation, "rotation");
    OSK_METHOD(GetLocalRotation);
    OSK_METHOD(SetLocalScale, "scale");
    OSK_METHOD(GetLocalScale);
    OSK_METHOD(SetParent, "parent");
    OSK_METHOD(GetParent);
    OSK_METHOD(GetForward);
    OSK_METHOD(SetForward, "direction");
    OSK_METHOD(GetUp);
    OSK_METHOD(SetUp, "direction");
    OSK_METHOD(LookAt, "point");
    OSK_METHOD(Rotate, "eulers", "space");
    OSK_METHOD(SetActive, "value", osk::kVirtual);
    OSK_METHOD(IsActive, osk::kVirtual);
    OSK_METHOD(TickEvery, "divisor");
}
} // namespace Game

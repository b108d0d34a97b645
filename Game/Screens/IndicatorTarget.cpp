/*
 * Gives pooled indicator targets their common life cycle and neutral defaults. Spawn takes an
 * active copy from the pool and Despawn returns it; placing and on-screen changes do nothing here,
 * so a derived class overrides just the hooks it needs.
 */
#include "Game/Screens/IndicatorTarget.h"
#include "Game/Units/GameImage.h"
#include "Game/Units/ObjectPool.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void IndicatorTarget::Ctor()
{
    BehaviourBase::Ctor();
}

IndicatorTarget* IndicatorTarget::Spawn(IndicatorTarget* prefab, te::Vector3 position, te::Quaternion rotation)
{
    if (!te::Object::op_Implicit(prefab))
        return nullptr;
    te::GameObject* copy = ObjectPool::Spawn(te::Component::get_gameObject(prefab), position, rotation);
    if (!te::Object::op_Implicit(copy))
        return nullptr;
    te::GameObject::SetActive(copy, true);
    IndicatorTarget* target = te::GameObject::GetComponent<IndicatorTarget>(copy);
    return te::Object::op_Implicit(target) ? target : nullptr;
}

// Virtual so that a derived class can release what it holds first. An override has to end with
// this version, or the object does not go back to the pool.
void IndicatorTarget::Despawn()
{
    te::GameObject* object = te::Component::get_gameObject(this);
    te::GameObject::SetActive(object, false);
    ObjectPool::Despawn(object);
}

void IndicatorTarget::Place(te::Vector3, te::Vector3)
{
}

void IndicatorTarget::SetOnScreen(bool)
{
}

// The object's own position by default; an override can have another point tracked.
te::Vector3 IndicatorTarget::GetTrackedPosition()
{
    return GetPosition();
}

OSK_DEFINE_CLASS(IndicatorTarget, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Spawn, "prefab", "position", "rotation");
    OSK_METHOD(Despawn, osk::kVirtual);
    OSK_METHOD(Place, "offset", "direction", osk::kVirtual);
    OSK_METHOD(SetOnScreen, "onScreen", osk::kVirtual);
    OSK_METHOD(GetTrackedPosition, osk::kVirtual);
}
} // namespace Game

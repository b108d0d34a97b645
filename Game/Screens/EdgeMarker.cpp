/*
 * Takes edge markers from the object pool and gives them back. Spawn and Despawn are a pair: the
 * copy is activated after it is taken and deactivated before it is returned.
 */
#include "Game/Screens/EdgeMarker.h"
#include "Game/Units/GameImage.h"
#include "Game/Units/ObjectPool.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void EdgeMarker::Ctor()
{
    BehaviourBase::Ctor();
}

EdgeMarker* EdgeMarker::Spawn(EdgeMarker* prefab, te::Vector3 position, te::Quaternion rotation)
{
    if (!te::Object::op_Implicit(prefab))
        return nullptr;
    te::GameObject* copy = ObjectPool::Spawn(te::Component::get_gameObject(prefab), position, rotation);
    if (!te::Object::op_Implicit(copy))
        return nullptr;
    te::GameObject::SetActive(copy, true);
    EdgeMarker* marker = te::GameObject::GetComponent<EdgeMarker>(copy);
    return te::Object::op_Implicit(marker) ? marker : nullptr;
}

// The holder must drop its pointer after this call, since the pool may hand the same object out
// again as another marker.
void EdgeMarker::Despawn()
{
    te::GameObject* object = te::Component::get_gameObject(this);
    te::GameObject::SetActive(object, false);
    ObjectPool::Despawn(object);
}

OSK_DEFINE_CLASS(EdgeMarker, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Spawn, "prefab", "position", "rotation");
    OSK_METHOD(Despawn);
}
} // namespace Game

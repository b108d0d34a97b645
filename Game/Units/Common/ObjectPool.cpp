/*
 * Keeps waiting game objects in lists keyed by object name. Despawn appends to the list for the
 * object's name, and Spawn takes from the front of the list for the prefab's name, or makes a copy
 * when nothing usable waits. The name is the only link between the two, so an object must keep its
 * prefab's name while in play, and prefabs that share a name share a list.
 */
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
using TevraEngine::GameObject;

namespace
{
osk::Class* GameObjectListClass()
{
    return osk::GetListClass(GameObject::GetClass());
}

osk::Class* QueueTableClass()
{
    return osk::GetDictionaryClass(osk::Corlib().string, GameObjectListClass());
}

// The queue filed under name, null when there is none (or no pool).
osk::ListObject* QueueOf(osk::String* name)
{
    ObjectPool* pool = ObjectPool::instance;
    if (pool == nullptr || pool->queues == nullptr)
        return nullptr;
    // The find returns the address of the stored value, or null when the name has no entry, so it
    // is checked before it is read.
    void* slot = osk::DictionaryFind(pool->queues, &name);
    return slot != nullptr ? *static_cast<osk::ListObject**>(slot) : nullptr;
}
} // namespace

ObjectPool* ObjectPool::instance = nullptr;

void ObjectPool::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    queues = osk::NewDictionary(QueueTableClass());
}

void ObjectPool::Awake()
{
    Register();
}

void ObjectPool::Register()
{
    // A pool that wakes later takes over, and objects waiting in the earlier pool are then no
    // longer found by Spawn.
    osk::StoreReference(&instance, this);
}

GameObject* ObjectPool::Spawn(GameObject* prefab, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation)
{
    osk::ListObject* queue = QueueOf(TevraEngine::Object::get_name(prefab));
    GameObject* object = nullptr;
    // An object destroyed while it waited is dropped from its queue, never handed out.
    while (queue != nullptr && queue->size > 0 && object == nullptr)
    {
        // With a destroyed object, B and C waiting, the first pass drops the destroyed one, the
        // second returns B, and C stays.
        GameObject* oldest = *static_cast<GameObject**>(osk::ListElementAddress(queue, 0));
        osk::ListRemoveAt(queue, 0);
        if (TevraEngine::Object::op_Inequality(oldest, nullptr))
            object = oldest;
    }
    if (object == nullptr)
        return CreateCopy(prefab, position, rotation);
    // Only the pose is set again; other state is as the object had it when it was given back.
    TevraEngine::Transform* transform = GameObject::get_transform(object);
    TevraEngine::Transform::set_position(transform, position);
    TevraEngine::Transform::set_rotation(transform, rotation);
    return object;
}

GameObject* ObjectPool::CreateCopy(GameObject* prefab, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation)
{
    GameObject* copy = TevraEngine::Object::Instantiate(prefab, position, rotation);
    // Instantiate gives the copy a name with a suffix. Without the prefab's own name, Despawn
    // would file it where Spawn does not look.
    TevraEngine::Object::set_name(copy, TevraEngine::Object::get_name(prefab));
    return copy;
}

void ObjectPool::Despawn(GameObject* object)
{
    osk::String* name = TevraEngine::Object::get_name(object);
    if (osk::ListObject* queue = QueueOf(name))
    {
        // Nothing checks for duplicates, so give an object back once per use; queued twice, it
        // would be handed out twice.
        osk::ListAdd(queue, &object);
        return;
    }
    if (instance == nullptr)
        return;
    osk::ListObject* queue = osk::NewList(GameObjectListClass());
    osk::ListAdd(queue, &object);
    osk::DictionarySet(instance->queues, &name, &queue, true);
}

int32_t ObjectPool::CountWaiting(osk::String* name)
{
    osk::ListObject* queue = QueueOf(name);
    // Destroyed objects still in the list are counted until a Spawn drops them.
    return queue != nullptr ? queue->size : 0;
}

void DespawnInactive(TevraEngine::Component* component)
{
    GameObject* object = TevraEngine::Component::get_gameObject(component);
    // Spawn returns a reused object in the active state it was stored with, so it has to be
    // switched off on this side.
    GameObject::SetActive(object, false);
    ObjectPool::Despawn(object);
}

OSK_DEFINE_CLASS(ObjectPool, kGameImageName, kGameNamespace)
{
    OSK_FIELD(instance, osk::kPrivate);
    OSK_FIELD(queues, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&QueueTableClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
    OSK_METHOD(Register);
    OSK_METHOD(Spawn, "prefab", "position", "rotation");
    OSK_METHOD(CreateCopy, "prefab", "position", "rotation");
    OSK_METHOD(Despawn, "gameObject");
    OSK_METHOD(CountWaiting, "name");
}
} // namespace Game

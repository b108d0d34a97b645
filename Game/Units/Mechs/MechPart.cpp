/*
 * Takes a part's game object out of the object pool and puts it back, and switches arrays of
 * objects between two layers. SpawnCopy is called on a prefab, Release on the copy it gave.
 * Release is virtual, so callers go through the slot to let a derived part's version run.
 */
#include "Game/Units/Mechs/MechPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ObjectPool.h"

namespace Game
{
using TevraEngine::GameObject;

void MechPart::Ctor()
{
    BehaviourBase::Ctor();
}

GameObject* MechPart::SpawnCopy(TevraEngine::Vector3 position, TevraEngine::Quaternion rotation)
{
    GameObject* copy = ObjectPool::Spawn(TevraEngine::Component::get_gameObject(this), position, rotation);
    if (!TevraEngine::Object::op_Implicit(copy))
        return nullptr;
    // Callers receive the copy already active; Release mirrors this by deactivating before the
    // object is pooled.
    GameObject::SetActive(copy, true);
    return copy;
}

void MechPart::Release()
{
    // Detached first, so that the pooled object no longer hangs under a mech that may be switched
    // off or reused.
    SetParent(nullptr);
    GameObject* gameObject = TevraEngine::Component::get_gameObject(this);
    GameObject::SetActive(gameObject, false);
    ObjectPool::Despawn(gameObject);
}

void MechPart::SetShown(bool) {}

// Hiding changes only the layer; the objects stay active.
void SetObjectsShown(osk::Array* objects, bool shown)
{
    if (objects == nullptr)
        return;
    for (uint64_t i = 0; i < objects->length; ++i)
    {
        GameObject* object = osk::ArrayElements<GameObject*>(objects)[i];
        if (TevraEngine::Object::op_Implicit(object))
            GameObject::set_layer(object, shown ? kShownLayer : kHiddenLayer);
    }
}

OSK_DEFINE_CLASS(MechPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(catalogueIndex);
    OSK_FIELD(cost);
    OSK_FIELD(rating);
    OSK_FIELD(displayName);
    OSK_FIELD(upgradedVersion);
    OSK_FIELD(stat1);
    OSK_FIELD(stat2);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SpawnCopy, "position", "rotation");
    OSK_METHOD(Release, osk::kVirtual);
    OSK_METHOD(SetShown, "shown", osk::kVirtual);
}
} // namespace Game

#pragma once
// The two generic look-ups the game's scene objects share: FindByTag<T>, the first loaded T whose
// game object carries a side's tag, and SpawnPooled<T>, an active copy of a prefab from the
// object pool. FindByTagCached keeps the answer in the caller's field and looks again only while
// that field is null or its object destroyed; FindByTagCachedRetagged also when that object
// carries another side's tag.
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
// The component's tag; null when its game object carries a tag the tag manager does not know
// (as objects made outside a loaded project do), which no side carries either.
osk::String* TagOrNull(TevraEngine::Component* component);

// The first loaded T (engine order) whose game object's tag equals tag exactly; null when none.
template <class T>
T* FindByTag(osk::String* tag)
{
    return static_cast<T*>(FindFirstWithTag(T::GetClass(), tag));
}

// cache when it still holds a live object, otherwise FindByTag<T>(tag), remembered when found.
template <class T>
T* FindByTagCached(osk::Ref<T>& cache, osk::String* tag)
{
    if (!TevraEngine::Object::op_Implicit(cache))
        cache = FindByTag<T>(tag);
    return cache;
}

// The same, and it looks again when the cached object carries another tag than a known tag: a
// pooled structure placed for the other side must not keep the first side's object.
template <class T>
T* FindByTagCachedRetagged(osk::Ref<T>& cache, osk::String* tag)
{
    if (tag != nullptr && TevraEngine::Object::op_Implicit(cache) &&
        !osk::StringEquals(TevraEngine::Component::get_tag(cache.Get()), tag))
        cache = nullptr;
    return FindByTagCached(cache, tag);
}

// A copy of the prefab's game object from the object pool at the pose, activated, and its T;
// null when the prefab is null or destroyed, when the pool gives no live copy, or when the copy
// carries no live T.
template <class T>
T* SpawnPooled(T* prefab, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation)
{
    if (!TevraEngine::Object::op_Implicit(prefab))
        return nullptr;
    TevraEngine::GameObject* copy =
        ObjectPool::Spawn(TevraEngine::Component::get_gameObject(prefab), position, rotation);
    if (!TevraEngine::Object::op_Implicit(copy))
        return nullptr;
    TevraEngine::GameObject::SetActive(copy, true);
    T* component = TevraEngine::GameObject::GetComponent<T>(copy);
    return TevraEngine::Object::op_Implicit(component) ? component : nullptr;
}
} // namespace Game

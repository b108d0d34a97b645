#pragma once
// TevraEngine.Component, the script side of everything attached to a game object, and
// TevraEngine.Behaviour, the components that can be enabled and disabled. Neither adds a field:
// the native component is reached through the object's native pointer.
#include "ScriptApi/CoreModule/GameObject.h"

namespace TevraEngine
{
struct Component : Object
{
    OSK_CLASS(Object);

    static void Ctor(Component* self);
    static Transform* get_transform(Component* self);
    static GameObject* get_gameObject(Component* self);
    static Component* GetComponent(Component* self, osk::Object* type);
    static Component* GetComponentInChildren(Component* self, osk::Object* type, bool includeInactive);
    // The components of the type on the game object and everything below it, in hierarchy order,
    // as an array of components; inactive objects are skipped unless includeInactive is set.
    static osk::Array* GetComponentsInChildren(Component* self, osk::Object* type, bool includeInactive);
    static osk::Array* GetComponentsInChildren(Component* self, osk::Object* type);
    static osk::String* get_tag(Component* self);
    static void set_tag(Component* self, osk::String* value);
    static void GetComponentFastPath(Component* self, osk::Object* type, void* oneFurtherThanResultValue);

    // The generic forms, one compiled instance per component class T.
    template <class T>
    static T* GetComponent(Component* self);
    template <class T>
    static T* GetComponentInChildren(Component* self);
    template <class T>
    static osk::Array* GetComponentsInChildren(Component* self);
    template <class T>
    static osk::Array* GetComponentsInChildren(Component* self, bool includeInactive);
    template <class T>
    static osk::Array* GetComponents(Component* self);
};

struct Behaviour : Component
{
    OSK_CLASS(Component);

    static void Ctor(Behaviour* self);
    static bool get_enabled(Behaviour* self);
    static void set_enabled(Behaviour* self, bool value);
};

template <class T>
T* Component::GetComponent(Component* self)
{
    osk::Object* slots[2] = {nullptr, nullptr};
    osk::Object* type = TypeObjectFromHandle(T::GetClass());
    GetComponentFastPath(NullChecked(self), type, &slots[1]);
    return static_cast<T*>(slots[0]);
}

template <class T>
T* Component::GetComponentInChildren(Component* self)
{
    return StrictCast<T>(GetComponentInChildren(self, TypeObjectFromHandle(T::GetClass()), false));
}

template <class T>
osk::Array* Component::GetComponentsInChildren(Component* self)
{
    return GetComponentsInChildren<T>(self, false);
}

template <class T>
osk::Array* Component::GetComponentsInChildren(Component* self, bool includeInactive)
{
    return GameObject::GetComponentsInChildren<T>(NullChecked(get_gameObject(self)), includeInactive);
}

template <class T>
osk::Array* Component::GetComponents(Component* self)
{
    return GameObject::GetComponents<T>(NullChecked(get_gameObject(self)));
}
} // namespace TevraEngine

#pragma once
// TevraEngine.GameObject: a scene object of the game scripts; creating one, finding one by name
// or tag, its transform, layer, tag and activity, messages by method name, and finding, adding
// and listing its components by type.
#include <cstdint>
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct Component;
struct Transform;

struct GameObject : Object
{
    OSK_CLASS(Object);

    static void Ctor(GameObject* self);
    static void CtorWithName(GameObject* self, osk::String* name);
    static Transform* get_transform(GameObject* self);
    static GameObject* get_gameObject(GameObject* self);
    static int32_t get_layer(GameObject* self);
    static void set_layer(GameObject* self, int32_t value);
    static void SetActive(GameObject* self, bool value);
    static bool get_activeSelf(GameObject* self);
    static osk::String* get_tag(GameObject* self);
    static void set_tag(GameObject* self, osk::String* value);
    static void SendMessage(GameObject* self, osk::String* methodName, osk::Object* value, int32_t options);
    static GameObject* Find(osk::String* name);
    static GameObject* FindGameObjectWithTag(osk::String* tag);
    static Component* GetComponent(GameObject* self, osk::Object* type);
    static Component* GetComponentInChildren(GameObject* self, osk::Object* type, bool includeInactive);
    static void GetComponentFastPath(GameObject* self, osk::Object* type, void* oneFurtherThanResultValue);
    static osk::Array* GetComponentsInternal(GameObject* self, osk::Object* type, bool useSearchTypeAsArrayReturnType,
                                             bool recursive, bool includeInactive, bool reverse,
                                             osk::Object* resultList);
    static Component* AddComponent(GameObject* self, osk::Object* componentType);
    static void Internal_CreateGameObject(GameObject* self, osk::String* name);

    // The generic forms, one compiled instance per component class T.
    template <class T>
    static T* GetComponent(GameObject* self);
    template <class T>
    static T* AddComponent(GameObject* self);
    template <class T>
    static osk::Array* GetComponents(GameObject* self);
    template <class T>
    static osk::Array* GetComponentsInChildren(GameObject* self, bool includeInactive = false);
};

// The single-component lookup: the engine stores the component found (or null) into the first
// of two words of the caller's frame, given the address of the second; nothing is allocated and
// no cast follows.
template <class T>
T* GameObject::GetComponent(GameObject* self)
{
    osk::Object* slots[2] = {nullptr, nullptr};
    osk::Object* type = TypeObjectFromHandle(T::GetClass());
    GetComponentFastPath(NullChecked(self), type, &slots[1]);
    return static_cast<T*>(slots[0]);
}

template <class T>
T* GameObject::AddComponent(GameObject* self)
{
    return ConditionalCast<T>(AddComponent(self, TypeObjectFromHandle(T::GetClass())));
}

template <class T>
osk::Array* GameObject::GetComponents(GameObject* self)
{
    osk::Object* array =
        GetComponentsInternal(self, TypeObjectFromHandle(T::GetClass()), true, false, true, false, nullptr);
    return static_cast<osk::Array*>(osk::CastClass(array, osk::GetArrayClass(T::GetClass(), 1)));
}

template <class T>
osk::Array* GameObject::GetComponentsInChildren(GameObject* self, bool includeInactive)
{
    osk::Object* array =
        GetComponentsInternal(self, TypeObjectFromHandle(T::GetClass()), true, true, includeInactive, false, nullptr);
    return static_cast<osk::Array*>(osk::CastClass(array, osk::GetArrayClass(T::GetClass(), 1)));
}
} // namespace TevraEngine

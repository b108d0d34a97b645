/*
 * Forwards the script-facing operations of a scene object to engine functions found by signature
 * text, and declares the class to the script runtime. Each static InternalCall pairs a
 * function-pointer type with the text naming the engine entry; a wrapper resolves it and calls the
 * result with its own arguments. The wrappers keep no state and check nothing themselves, so
 * receivers, strings and type objects go on as received. The generic lookups of the header come
 * down to GetComponentFastPath, GetComponentsInternal and the typed AddComponent here.
 */
#include "ScriptApi/CoreModule/GameObject.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/SendMessageOptions.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace TevraEngine
{
namespace
{
// The text is the sole link to the engine function, so the compiler cannot notice a pointer type
// that disagrees with it. An instance method's receiver is not listed in the text but is the
// pointer's first argument: get_transform() has empty parentheses and a pointer taking one object.
// This entry lists the GameObject itself, so both pointer arguments appear in its text.
InternalCall<void (*)(osk::Object*, osk::String*)>
    s_CreateGameObject("TevraEngine.GameObject::Internal_CreateGameObject(TevraEngine.GameObject,System.String)");
InternalCall<osk::Object* (*)(osk::Object*)> s_GetTransform("TevraEngine.GameObject::get_transform()");
InternalCall<int32_t (*)(osk::Object*)> s_GetLayer("TevraEngine.GameObject::get_layer()");
InternalCall<void (*)(osk::Object*, int32_t)> s_SetLayer("TevraEngine.GameObject::set_layer(System.Int32)");
InternalCall<void (*)(osk::Object*, InternalBool)> s_SetActive("TevraEngine.GameObject::SetActive(System.Boolean)");
InternalCall<InternalBool (*)(osk::Object*)> s_GetActiveSelf("TevraEngine.GameObject::get_activeSelf()");
InternalCall<osk::String* (*)(osk::Object*)> s_GetTag("TevraEngine.GameObject::get_tag()");
InternalCall<void (*)(osk::Object*, osk::String*)> s_SetTag("TevraEngine.GameObject::set_tag(System.String)");
InternalCall<void (*)(osk::Object*, osk::String*, osk::Object*, int32_t)>
    s_SendMessage("TevraEngine.GameObject::SendMessage(System.String,System.Object,TevraEngine.SendMessageOptions)");
InternalCall<osk::Object* (*)(osk::String*)> s_Find("TevraEngine.GameObject::Find(System.String)");
InternalCall<osk::Object* (*)(osk::String*)>
    s_FindWithTag("TevraEngine.GameObject::FindGameObjectWithTag(System.String)");
InternalCall<osk::Object* (*)(osk::Object*, osk::Object*)>
    s_GetComponent("TevraEngine.GameObject::GetComponent(System.Type)");
InternalCall<osk::Object* (*)(osk::Object*, osk::Object*, InternalBool)>
    s_GetComponentInChildren("TevraEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)");
InternalCall<void (*)(osk::Object*, osk::Object*, void*)>
    s_GetComponentFastPath("TevraEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
// Seven pointer arguments stand against six in the text, the extra one being the receiver. The
// four flags in the middle share a type, so a swapped pair would still compile.
InternalCall<osk::Array* (*)(osk::Object*, osk::Object*, InternalBool, InternalBool, InternalBool, InternalBool,
                             osk::Object*)>
    s_GetComponentsInternal(
        "TevraEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
        "System.Boolean,System.Object)");
InternalCall<osk::Object* (*)(osk::Object*, osk::Object*)>
    s_AddComponent("TevraEngine.GameObject::Internal_AddComponentWithType(System.Type)");
} // namespace

// The class check on Object comes before Object's constructor, and the engine object is created
// last, for a script object whose base part is already constructed. The null name is all that sets
// this constructor apart from CtorWithName.
void GameObject::Ctor(GameObject* self)
{
    RunClassConstructorCheck(Object::GetClass());
    Object::Ctor(self);
    Internal_CreateGameObject(self, nullptr);
}

void GameObject::CtorWithName(GameObject* self, osk::String* name)
{
    RunClassConstructorCheck(Object::GetClass());
    Object::Ctor(self);
    Internal_CreateGameObject(self, name);
}

void GameObject::Internal_CreateGameObject(GameObject* self, osk::String* name)
{
    s_CreateGameObject.Resolve()(self, name);
}

Transform* GameObject::get_transform(GameObject* self)
{
    return static_cast<Transform*>(s_GetTransform.Resolve()(self));
}

// Answered without an engine call. Nothing is read through self, so a null receiver simply comes
// back as null.
GameObject* GameObject::get_gameObject(GameObject* self)
{
    return self;
}

int32_t GameObject::get_layer(GameObject* self)
{
    return s_GetLayer.Resolve()(self);
}

void GameObject::set_layer(GameObject* self, int32_t value)
{
    s_SetLayer.Resolve()(self, value);
}

void GameObject::SetActive(GameObject* self, bool value)
{
    s_SetActive.Resolve()(self, ToInternalBool(value));
}

bool GameObject::get_activeSelf(GameObject* self)
{
    // Any nonzero InternalBool counts as true, so the result does not depend on which nonzero
    // value the engine uses.
    return s_GetActiveSelf.Resolve()(self) != 0;
}

osk::String* GameObject::get_tag(GameObject* self)
{
    return s_GetTag.Resolve()(self);
}

void GameObject::set_tag(GameObject* self, osk::String* value)
{
    s_SetTag.Resolve()(self, value);
}

// options travels as a plain int32_t here; the class declaration below gives the parameter its
// SendMessageOptions type for scripts.
void GameObject::SendMessage(GameObject* self, osk::String* methodName, osk::Object* value, int32_t options)
{
    s_SendMessage.Resolve()(self, methodName, value, options);
}

GameObject* GameObject::Find(osk::String* name)
{
    // The static_cast checks nothing at run time; it relies on the engine entry returning a
    // GameObject, and a null result stays null.
    return static_cast<GameObject*>(s_Find.Resolve()(name));
}

GameObject* GameObject::FindGameObjectWithTag(osk::String* tag)
{
    return static_cast<GameObject*>(s_FindWithTag.Resolve()(tag));
}

Component* GameObject::GetComponent(GameObject* self, osk::Object* type)
{
    return static_cast<Component*>(s_GetComponent.Resolve()(self, type));
}

Component* GameObject::GetComponentInChildren(GameObject* self, osk::Object* type, bool includeInactive)
{
    return static_cast<Component*>(s_GetComponentInChildren.Resolve()(self, type, ToInternalBool(includeInactive)));
}

// The last argument is the address of the word after the result, not of the result itself.
// GetComponent<T> keeps two null words, passes &slots[1] and reads slots[0]; with eight-byte
// pointers the component is written eight bytes below the address passed. A caller handing over
// the result's own address would have the word before it overwritten.
void GameObject::GetComponentFastPath(GameObject* self, osk::Object* type, void* oneFurtherThanResultValue)
{
    s_GetComponentFastPath.Resolve()(self, type, oneFurtherThanResultValue);
}

// The flags tell the generic callers apart: GetComponents<T> passes true, false, true, false,
// while GetComponentsInChildren<T> passes true, true, its includeInactive, false. Both give a null
// resultList and cast the returned array to an array of T, so they depend on
// useSearchTypeAsArrayReturnType being true.
osk::Array* GameObject::GetComponentsInternal(GameObject* self, osk::Object* type, bool useSearchTypeAsArrayReturnType,
                                              bool recursive, bool includeInactive, bool reverse,
                                              osk::Object* resultList)
{
    return s_GetComponentsInternal.Resolve()(self, type, ToInternalBool(useSearchTypeAsArrayReturnType),
                                             ToInternalBool(recursive), ToInternalBool(includeInactive),
                                             ToInternalBool(reverse), resultList);
}

// The result is typed as Component whatever componentType asks for; AddComponent<T> narrows it
// with a ConditionalCast.
Component* GameObject::AddComponent(GameObject* self, osk::Object* componentType)
{
    return static_cast<Component*>(s_AddComponent.Resolve()(self, componentType));
}

// kReceiverFirst marks the methods whose first C++ parameter is the script receiver, and that
// parameter gets no name in the list. Find and FindGameObjectWithTag go without it because they
// are static, as does Internal_CreateGameObject, which therefore names "self" as an ordinary
// parameter.
OSK_DEFINE_CLASS(GameObject, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithName, "name", osk::kReceiverFirst);
    OSK_METHOD(get_transform, osk::kReceiverFirst);
    OSK_METHOD(get_gameObject, osk::kReceiverFirst);
    OSK_METHOD(get_layer, osk::kReceiverFirst);
    OSK_METHOD(set_layer, "value", osk::kReceiverFirst);
    OSK_METHOD(SetActive, "value", osk::kReceiverFirst);
    OSK_METHOD(get_activeSelf, osk::kReceiverFirst);
    OSK_METHOD(get_tag, osk::kReceiverFirst);
    OSK_METHOD(set_tag, "value", osk::kReceiverFirst);
    OSK_METHOD(SendMessage, "methodName", "value", osk::Param("options", &GetSendMessageOptionsClass),
               osk::kReceiverFirst);
    OSK_METHOD(Find, "name");
    OSK_METHOD(FindGameObjectWithTag, "tag");
    // The function type is spelled out because GetComponent also names a template in the class,
    // and the name alone would not pick one of them.
    OSK_OVERLOAD(GetComponent, Component* (*)(GameObject*, osk::Object*), osk::Param("type", osk::TypeClass),
                 osk::kReceiverFirst);
    OSK_GENERIC_METHOD(GetComponent, Component*(GameObject*), osk::kReceiverFirst);
    OSK_METHOD(GetComponentInChildren, osk::Param("type", osk::TypeClass), "includeInactive", osk::kReceiverFirst);
    OSK_METHOD(GetComponentFastPath, osk::Param("type", osk::TypeClass), "oneFurtherThanResultValue",
               osk::kReceiverFirst, osk::kPrivate);
    OSK_METHOD(GetComponentsInternal, osk::Param("type", osk::TypeClass), "useSearchTypeAsArrayReturnType", "recursive",
               "includeInactive", "reverse", "resultList", osk::kReceiverFirst, osk::kPrivate);
    OSK_GENERIC_METHOD(GetComponents, osk::Array*(GameObject*), osk::kReceiverFirst);
    // Two script overloads come from one C++ template, since a default argument is not part of a
    // function's type. The first has no flag and corresponds to includeInactive being false.
    OSK_GENERIC_METHOD(GetComponentsInChildren, osk::Array*(GameObject*), osk::kReceiverFirst);
    OSK_GENERIC_METHOD(GetComponentsInChildren, osk::Array*(GameObject*, bool), "includeInactive",
                       osk::kReceiverFirst);
    OSK_OVERLOAD(AddComponent, Component* (*)(GameObject*, osk::Object*), osk::Param("componentType", osk::TypeClass),
                 osk::kReceiverFirst);
    OSK_GENERIC_METHOD(AddComponent, Component*(GameObject*), osk::kReceiverFirst);
    OSK_METHOD(Internal_CreateGameObject, "self", "name", osk::kPrivate);
}
} // namespace TevraEngine

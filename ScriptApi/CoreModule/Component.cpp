/*
 * Answers component and behaviour calls from scripts in one of two ways. The transform, the game
 * object, the enabled state and the fast component lookup go straight to the engine, through
 * internal calls named by their full script signature and resolved where they are called. Tags and
 * the lookups that take a type object fetch the game object first, null-check it and let
 * GameObject do the work. The two class declarations at the end publish these functions to
 * scripts, together with generic forms whose bodies are templates in the header.
 */
#include "ScriptApi/CoreModule/Component.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace TevraEngine
{
namespace
{
InternalCall<osk::Object* (*)(osk::Object*)> s_GetTransform("TevraEngine.Component::get_transform()");
// Shared by get_gameObject and every form that goes through the game object.
InternalCall<osk::Object* (*)(osk::Object*)> s_GetGameObject("TevraEngine.Component::get_gameObject()");
InternalCall<void (*)(osk::Object*, osk::Object*, void*)>
    s_GetComponentFastPath("TevraEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
InternalCall<InternalBool (*)(osk::Object*)> s_GetEnabled("TevraEngine.Behaviour::get_enabled()");
InternalCall<void (*)(osk::Object*, InternalBool)> s_SetEnabled("TevraEngine.Behaviour::set_enabled(System.Boolean)");

// The C++ return type osk::Array* does not tell the element class, so the non-generic
// GetComponentsInChildren declarations name this one-dimensional Component array as their result.
// They pass the function itself, not a class looked up beforehand.
osk::Class* ComponentArrayClass()
{
    return osk::GetArrayClass(Component::GetClass(), 1);
}
} // namespace

void Component::Ctor(Component* self)
{
    // The class constructor check on Object comes before its instance constructor, so static
    // set-up precedes construction.
    RunClassConstructorCheck(Object::GetClass());
    Object::Ctor(self);
}

Transform* Component::get_transform(Component* self)
{
    return static_cast<Transform*>(s_GetTransform.Resolve()(self));
}

GameObject* Component::get_gameObject(Component* self)
{
    return static_cast<GameObject*>(s_GetGameObject.Resolve()(self));
}

// The two-call forms test the game object on the script side: a component whose game object the
// engine reports as null raises before the second call is made.
Component* Component::GetComponent(Component* self, osk::Object* type)
{
    return GameObject::GetComponent(NullChecked(get_gameObject(self)), type);
}

Component* Component::GetComponentInChildren(Component* self, osk::Object* type, bool includeInactive)
{
    return GameObject::GetComponentInChildren(NullChecked(get_gameObject(self)), type, includeInactive);
}

osk::String* Component::get_tag(Component* self)
{
    return GameObject::get_tag(NullChecked(get_gameObject(self)));
}

void Component::set_tag(Component* self, osk::String* value)
{
    GameObject::set_tag(NullChecked(get_gameObject(self)), value);
}

// The pointer is the address just past the result, not that of the result. GetComponent<T> in the
// header keeps two null slots, passes the address of the second and reads the first, so a lookup
// that writes nothing there yields null.
void Component::GetComponentFastPath(Component* self, osk::Object* type, void* oneFurtherThanResultValue)
{
    s_GetComponentFastPath.Resolve()(self, type, oneFurtherThanResultValue);
}

void Behaviour::Ctor(Behaviour* self)
{
    RunClassConstructorCheck(Object::GetClass());
    // Component::Ctor repeats the check and goes on to Object::Ctor; Behaviour sets up nothing of
    // its own.
    Component::Ctor(self);
}

bool Behaviour::get_enabled(Behaviour* self)
{
    // The engine answers with an InternalBool, and any nonzero value counts as true.
    return s_GetEnabled.Resolve()(self) != 0;
}

void Behaviour::set_enabled(Behaviour* self, bool value)
{
    s_SetEnabled.Resolve()(self, ToInternalBool(value));
}

osk::Array* Component::GetComponentsInChildren(Component* self, osk::Object* type, bool includeInactive)
{
    return GameObject::GetComponentsInternal(NullChecked(get_gameObject(self)), type, false, true, includeInactive,
                                             false, nullptr);
}

osk::Array* Component::GetComponentsInChildren(Component* self, osk::Object* type)
{
    return GetComponentsInChildren(self, type, false);
}

OSK_DEFINE_CLASS(Component, kCoreModuleImageName, "TevraEngine")
{
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(get_transform, osk::kReceiverFirst);
    OSK_METHOD(get_gameObject, osk::kReceiverFirst);
    // The function pointer type picks the overload, because the name GetComponent also covers the
    // template form.
    OSK_OVERLOAD(GetComponent, Component* (*)(Component*, osk::Object*), osk::Param("type", osk::TypeClass),
                 osk::kReceiverFirst);
    OSK_GENERIC_METHOD(GetComponent, Component*(Component*), osk::kReceiverFirst);
    OSK_OVERLOAD(GetComponentInChildren, Component* (*)(Component*, osk::Object*, bool),
                 osk::Param("t", osk::TypeClass), "includeInactive", osk::kReceiverFirst);
    OSK_GENERIC_METHOD(GetComponentInChildren, Component*(Component*), osk::kReceiverFirst);
    OSK_OVERLOAD(GetComponentsInChildren, osk::Array* (*)(Component*, osk::Object*, bool),
                 osk::Param("t", osk::TypeClass), "includeInactive", osk::TypeIs(&ComponentArrayClass),
                 osk::kReceiverFirst);
    OSK_OVERLOAD(GetComponentsInChildren, osk::Array* (*)(Component*, osk::Object*), osk::Param("t", osk::TypeClass),
                 osk::TypeIs(&ComponentArrayClass), osk::kReceiverFirst);
    // The generic signatures leave out T and give no array class, unlike the typed overloads
    // above.
    OSK_GENERIC_METHOD(GetComponentsInChildren, osk::Array*(Component*), osk::kReceiverFirst);
    OSK_GENERIC_METHOD(GetComponentsInChildren, osk::Array*(Component*, bool), "includeInactive",
                       osk::kReceiverFirst);
    OSK_GENERIC_METHOD(GetComponents, osk::Array*(Component*), osk::kReceiverFirst);
    OSK_METHOD(get_tag, osk::kReceiverFirst);
    OSK_METHOD(set_tag, "value", osk::kReceiverFirst);
    OSK_METHOD(GetComponentFastPath, osk::Param("type", osk::TypeClass), "oneFurtherThanResultValue",
               osk::kReceiverFirst, osk::kPrivate);
}

OSK_DEFINE_CLASS(Behaviour, kCoreModuleImageName, "TevraEngine")
{
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(get_enabled, osk::kReceiverFirst);
    OSK_METHOD(set_enabled, "value", osk::kReceiverFirst);
}
} // namespace TevraEngine

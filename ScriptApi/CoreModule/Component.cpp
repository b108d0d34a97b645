#include "ScriptApi/CoreModule/Component.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"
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
InternalCall<void (*)(osk::Object*, InternalBool)> s_SetEnabled("TevraEngine.Behaviour::set_enabled(System.Boolean)");
} // namespace

osk::Class* Component::GetClass()
{
    return GetCoreObjectClasses().component;
}

void Component::Ctor(Component* self)
{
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

void Component::GetComponentFastPath(Component* self, osk::Object* type, void* oneFurtherThanResultValue)
{
    s_GetComponentFastPath.Resolve()(self, type, oneFurtherThanResultValue);
}

osk::Class* Behaviour::GetClass()
{
    return GetCoreObjectClasses().behaviour;
}

void Behaviour::Ctor(Behaviour* self)
{
    RunClassConstructorCheck(Object::GetClass());
    Component::Ctor(self);
}

void Behaviour::set_enabled(Behaviour* self, bool value)
{
    s_SetEnabled.Resolve()(self, ToInternalBool(value));
}

void DefineComponentMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* component = osk::ByVal(classes.component);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* type = osk::ByVal(c.type);
    const osk::Type* array = osk::ByVal(c.array);
    builder.Method(".ctor", &osk::InstanceInvoker<&Component::Ctor>::Invoke, voidType, {})
        .Method("get_transform", &osk::InstanceInvoker<&Component::get_transform>::Invoke,
                osk::ByVal(classes.transform), {})
        .Method("get_gameObject", &osk::InstanceInvoker<&Component::get_gameObject>::Invoke,
                osk::ByVal(classes.gameObject), {})
        .Method("GetComponent",
                &osk::InstanceInvoker<static_cast<Component* (*)(Component*, osk::Object*)>(
                    &Component::GetComponent)>::Invoke,
                component, {{"type", type}})
        .Method("GetComponent", nullptr, component, {})
        .GenericMethod()
        .Method("GetComponentInChildren",
                &osk::InstanceInvoker<static_cast<Component* (*)(Component*, osk::Object*, bool)>(
                    &Component::GetComponentInChildren)>::Invoke,
                component, {{"t", type}, {"includeInactive", boolean}})
        .Method("GetComponentInChildren", nullptr, component, {})
        .GenericMethod()
        .Method("GetComponentsInChildren", nullptr, array, {})
        .GenericMethod()
        .Method("GetComponentsInChildren", nullptr, array, {{"includeInactive", boolean}})
        .GenericMethod()
        .Method("GetComponents", nullptr, array, {})
        .GenericMethod()
        .Method("get_tag", &osk::InstanceInvoker<&Component::get_tag>::Invoke, string, {})
        .Method("set_tag", &osk::InstanceInvoker<&Component::set_tag>::Invoke, voidType, {{"value", string}})
        .Method("GetComponentFastPath", &osk::InstanceInvoker<&Component::GetComponentFastPath>::Invoke, voidType,
                {{"type", type}, {"oneFurtherThanResultValue", osk::ByVal(c.intptr)}}, osk::kMethodAttributePrivate);
}

void DefineBehaviourMembers(osk::ClassBuilder& builder, const CoreObjectClasses&)
{
    const osk::CorlibClasses& c = osk::Corlib();
    builder.Method(".ctor", &osk::InstanceInvoker<&Behaviour::Ctor>::Invoke, osk::ByVal(c.voidClass), {})
        .Method("set_enabled", &osk::InstanceInvoker<&Behaviour::set_enabled>::Invoke, osk::ByVal(c.voidClass),
                {{"value", osk::ByVal(c.boolean)}});
}
} // namespace TevraEngine

#include "ScriptApi/CoreModule/GameObject.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"
#include "ScriptApi/CoreModule/SendMessageOptions.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace TevraEngine
{
namespace
{
constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
constexpr uint16_t kPrivate = osk::kMethodAttributePrivate;
constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;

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
InternalCall<osk::Array* (*)(osk::Object*, osk::Object*, InternalBool, InternalBool, InternalBool, InternalBool,
                             osk::Object*)>
    s_GetComponentsInternal(
        "TevraEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
        "System.Boolean,System.Object)");
InternalCall<osk::Object* (*)(osk::Object*, osk::Object*)>
    s_AddComponent("TevraEngine.GameObject::Internal_AddComponentWithType(System.Type)");
} // namespace

osk::Class* GameObject::GetClass()
{
    return GetCoreObjectClasses().gameObject;
}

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

void GameObject::SendMessage(GameObject* self, osk::String* methodName, osk::Object* value, int32_t options)
{
    s_SendMessage.Resolve()(self, methodName, value, options);
}

GameObject* GameObject::Find(osk::String* name)
{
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

void GameObject::GetComponentFastPath(GameObject* self, osk::Object* type, void* oneFurtherThanResultValue)
{
    s_GetComponentFastPath.Resolve()(self, type, oneFurtherThanResultValue);
}

osk::Array* GameObject::GetComponentsInternal(GameObject* self, osk::Object* type, bool useSearchTypeAsArrayReturnType,
                                              bool recursive, bool includeInactive, bool reverse,
                                              osk::Object* resultList)
{
    return s_GetComponentsInternal.Resolve()(self, type, ToInternalBool(useSearchTypeAsArrayReturnType),
                                             ToInternalBool(recursive), ToInternalBool(includeInactive),
                                             ToInternalBool(reverse), resultList);
}

Component* GameObject::AddComponent(GameObject* self, osk::Object* componentType)
{
    return static_cast<Component*>(s_AddComponent.Resolve()(self, componentType));
}

void DefineGameObjectMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* self = osk::ByVal(classes.gameObject);
    const osk::Type* component = osk::ByVal(classes.component);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* type = osk::ByVal(c.type);
    const osk::Type* int32 = osk::ByVal(c.int32);
    const osk::Type* array = osk::ByVal(c.array);
    builder.Sealed()
        .Method(".ctor", &osk::InstanceInvoker<&GameObject::Ctor>::Invoke, voidType, {})
        .Method(".ctor", &osk::InstanceInvoker<&GameObject::CtorWithName>::Invoke, voidType, {{"name", string}})
        .Method("get_transform", &osk::InstanceInvoker<&GameObject::get_transform>::Invoke,
                osk::ByVal(classes.transform), {})
        .Method("get_gameObject", &osk::InstanceInvoker<&GameObject::get_gameObject>::Invoke, self, {})
        .Method("get_layer", &osk::InstanceInvoker<&GameObject::get_layer>::Invoke, int32, {})
        .Method("set_layer", &osk::InstanceInvoker<&GameObject::set_layer>::Invoke, voidType, {{"value", int32}})
        .Method("SetActive", &osk::InstanceInvoker<&GameObject::SetActive>::Invoke, voidType, {{"value", boolean}})
        .Method("get_activeSelf", &osk::InstanceInvoker<&GameObject::get_activeSelf>::Invoke, boolean, {})
        .Method("get_tag", &osk::InstanceInvoker<&GameObject::get_tag>::Invoke, string, {})
        .Method("set_tag", &osk::InstanceInvoker<&GameObject::set_tag>::Invoke, voidType, {{"value", string}})
        .Method("SendMessage", &osk::InstanceInvoker<&GameObject::SendMessage>::Invoke, voidType,
                {{"methodName", string},
                 {"value", osk::ByVal(c.object)},
                 {"options", osk::ByVal(GetSendMessageOptionsClass())}})
        .Method("Find", &osk::StaticInvoker<&GameObject::Find>::Invoke, self, {{"name", string}}, kPublicStatic)
        .Method("FindGameObjectWithTag", &osk::StaticInvoker<&GameObject::FindGameObjectWithTag>::Invoke, self,
                {{"tag", string}}, kPublicStatic)
        .Method("GetComponent",
                &osk::InstanceInvoker<static_cast<Component* (*)(GameObject*, osk::Object*)>(
                    &GameObject::GetComponent)>::Invoke,
                component, {{"type", type}})
        .Method("GetComponent", nullptr, component, {})
        .GenericMethod()
        .Method("GetComponentInChildren", &osk::InstanceInvoker<&GameObject::GetComponentInChildren>::Invoke, component,
                {{"type", type}, {"includeInactive", boolean}})
        .Method("GetComponentFastPath", &osk::InstanceInvoker<&GameObject::GetComponentFastPath>::Invoke, voidType,
                {{"type", type}, {"oneFurtherThanResultValue", osk::ByVal(c.intptr)}}, kPrivate)
        .Method("GetComponentsInternal", &osk::InstanceInvoker<&GameObject::GetComponentsInternal>::Invoke, array,
                {{"type", type},
                 {"useSearchTypeAsArrayReturnType", boolean},
                 {"recursive", boolean},
                 {"includeInactive", boolean},
                 {"reverse", boolean},
                 {"resultList", osk::ByVal(c.object)}},
                kPrivate)
        .Method("GetComponents", nullptr, array, {})
        .GenericMethod()
        .Method("GetComponentsInChildren", nullptr, array, {})
        .GenericMethod()
        .Method("GetComponentsInChildren", nullptr, array, {{"includeInactive", boolean}})
        .GenericMethod()
        .Method("AddComponent",
                &osk::InstanceInvoker<static_cast<Component* (*)(GameObject*, osk::Object*)>(
                    &GameObject::AddComponent)>::Invoke,
                component, {{"componentType", type}})
        .Method("AddComponent", nullptr, component, {})
        .GenericMethod()
        .Method("Internal_CreateGameObject", &osk::StaticInvoker<&GameObject::Internal_CreateGameObject>::Invoke,
                voidType, {{"self", self}, {"name", string}}, kPrivateStatic);
}
} // namespace TevraEngine

#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Export/BehaviourBindings.h"
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/GameObjectBindings.h"
#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Export/TransformBindings.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
template <class Function>
const void* Body(Function* function)
{
    return reinterpret_cast<const void*>(function);
}

// Sorted by the class's full name (case-insensitive), then in each class's own order.
const InternalCallEntry kInternalCalls[] = {
    // TevraEngine.Behaviour
    {"TevraEngine.Behaviour::set_enabled", Body(&Behaviour_set_enabled)},
    // TevraEngine.Component
    {"TevraEngine.Component::get_transform", Body(&Component_get_transform)},
    {"TevraEngine.Component::get_gameObject", Body(&Component_get_gameObject)},
    {"TevraEngine.Component::GetComponentFastPath", Body(&Component_GetComponentFastPath)},
    // TevraEngine.GameObject
    {"TevraEngine.GameObject::GetComponent", Body(&GameObject_GetComponent)},
    {"TevraEngine.GameObject::GetComponentFastPath", Body(&GameObject_GetComponentFastPath)},
    {"TevraEngine.GameObject::GetComponentInChildren", Body(&GameObject_GetComponentInChildren)},
    {"TevraEngine.GameObject::GetComponentsInternal", Body(&GameObject_GetComponentsInternal)},
    {"TevraEngine.GameObject::Internal_AddComponentWithType", Body(&GameObject_Internal_AddComponentWithType)},
    {"TevraEngine.GameObject::get_transform", Body(&GameObject_get_transform)},
    {"TevraEngine.GameObject::get_layer", Body(&GameObject_get_layer)},
    {"TevraEngine.GameObject::set_layer", Body(&GameObject_set_layer)},
    {"TevraEngine.GameObject::SetActive", Body(&GameObject_SetActive)},
    {"TevraEngine.GameObject::get_activeSelf", Body(&GameObject_get_activeSelf)},
    {"TevraEngine.GameObject::get_tag", Body(&GameObject_get_tag)},
    {"TevraEngine.GameObject::set_tag", Body(&GameObject_set_tag)},
    {"TevraEngine.GameObject::FindGameObjectWithTag", Body(&GameObject_FindGameObjectWithTag)},
    {"TevraEngine.GameObject::SendMessage", Body(&GameObject_SendMessage)},
    {"TevraEngine.GameObject::Internal_CreateGameObject", Body(&GameObject_Internal_CreateGameObject)},
    {"TevraEngine.GameObject::Find", Body(&GameObject_Find)},
    // TevraEngine.Object
    {"TevraEngine.Object::Destroy", Body(&Object_Destroy)},
    {"TevraEngine.Object::DestroyImmediate", Body(&Object_DestroyImmediate)},
    {"TevraEngine.Object::FindObjectsOfType", Body(&Object_FindObjectsOfType)},
    {"TevraEngine.Object::DontDestroyOnLoad", Body(&Object_DontDestroyOnLoad)},
    {"TevraEngine.Object::set_hideFlags", Body(&Object_set_hideFlags)},
    {"TevraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
     Body(&Object_GetOffsetOfInstanceIDInCPlusPlusObject)},
    {"TevraEngine.Object::Internal_CloneSingle", Body(&Object_Internal_CloneSingle)},
    {"TevraEngine.Object::Internal_InstantiateSingle_Injected", Body(&Object_Internal_InstantiateSingle_Injected)},
    {"TevraEngine.Object::ToString", Body(&Object_ToString)},
    {"TevraEngine.Object::GetName", Body(&Object_GetName)},
    {"TevraEngine.Object::SetName", Body(&Object_SetName)},
    {"TevraEngine.Object::FindObjectFromInstanceID", Body(&Object_FindObjectFromInstanceID)},
    // TevraEngine.Transform
    {"TevraEngine.Transform::get_position_Injected", Body(&Transform_get_position_Injected)},
    {"TevraEngine.Transform::set_position_Injected", Body(&Transform_set_position_Injected)},
    {"TevraEngine.Transform::get_localPosition_Injected", Body(&Transform_get_localPosition_Injected)},
    {"TevraEngine.Transform::set_localPosition_Injected", Body(&Transform_set_localPosition_Injected)},
    {"TevraEngine.Transform::get_rotation_Injected", Body(&Transform_get_rotation_Injected)},
    {"TevraEngine.Transform::set_rotation_Injected", Body(&Transform_set_rotation_Injected)},
    {"TevraEngine.Transform::get_localRotation_Injected", Body(&Transform_get_localRotation_Injected)},
    {"TevraEngine.Transform::set_localRotation_Injected", Body(&Transform_set_localRotation_Injected)},
    {"TevraEngine.Transform::get_localScale_Injected", Body(&Transform_get_localScale_Injected)},
    {"TevraEngine.Transform::set_localScale_Injected", Body(&Transform_set_localScale_Injected)},
    {"TevraEngine.Transform::GetParent", Body(&Transform_GetParent)},
    {"TevraEngine.Transform::SetParent", Body(&Transform_SetParent)},
    {"TevraEngine.Transform::get_worldToLocalMatrix_Injected", Body(&Transform_get_worldToLocalMatrix_Injected)},
    {"TevraEngine.Transform::get_localToWorldMatrix_Injected", Body(&Transform_get_localToWorldMatrix_Injected)},
    {"TevraEngine.Transform::Internal_LookAt_Injected", Body(&Transform_Internal_LookAt_Injected)},
    {"TevraEngine.Transform::InverseTransformDirection_Injected", Body(&Transform_InverseTransformDirection_Injected)},
    {"TevraEngine.Transform::TransformPoint_Injected", Body(&Transform_TransformPoint_Injected)},
    {"TevraEngine.Transform::InverseTransformPoint_Injected", Body(&Transform_InverseTransformPoint_Injected)},
    {"TevraEngine.Transform::get_childCount", Body(&Transform_get_childCount)},
    {"TevraEngine.Transform::GetChild", Body(&Transform_GetChild)},
};
} // namespace

std::span<const InternalCallEntry> GetInternalCallList()
{
    return kInternalCalls;
}

void RegisterAllInternalCalls()
{
    for (const InternalCallEntry& entry : GetInternalCallList())
        Scripting::RegisterInternalCall(entry.name, entry.function);
}

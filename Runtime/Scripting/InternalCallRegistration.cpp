#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Export/BehaviourBindings.h"
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/GameObjectBindings.h"
#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Export/TransformBindings.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// One row per body: sorted by class full name (case-insensitively), then in the order of each
// class's registration list.
const InternalCallEntry kInternalCalls[] = {
    {"TevraEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_set_enabled)},

    {"TevraEngine.Component::get_transform", reinterpret_cast<const void*>(&Component_get_transform)},
    {"TevraEngine.Component::get_gameObject", reinterpret_cast<const void*>(&Component_get_gameObject)},
    {"TevraEngine.Component::GetComponentFastPath", reinterpret_cast<const void*>(&Component_GetComponentFastPath)},

    {"TevraEngine.GameObject::GetComponent", reinterpret_cast<const void*>(&GameObject_GetComponent)},
    {"TevraEngine.GameObject::GetComponentFastPath", reinterpret_cast<const void*>(&GameObject_GetComponentFastPath)},
    {"TevraEngine.GameObject::GetComponentInChildren",
     reinterpret_cast<const void*>(&GameObject_GetComponentInChildren)},
    {"TevraEngine.GameObject::GetComponentsInternal", reinterpret_cast<const void*>(&GameObject_GetComponentsInternal)},
    {"TevraEngine.GameObject::Internal_AddComponentWithType",
     reinterpret_cast<const void*>(&GameObject_Internal_AddComponentWithType)},
    {"TevraEngine.GameObject::get_transform", reinterpret_cast<const void*>(&GameObject_get_transform)},
    {"TevraEngine.GameObject::get_layer", reinterpret_cast<const void*>(&GameObject_get_layer)},
    {"TevraEngine.GameObject::set_layer", reinterpret_cast<const void*>(&GameObject_set_layer)},
    {"TevraEngine.GameObject::SetActive", reinterpret_cast<const void*>(&GameObject_SetActive)},
    {"TevraEngine.GameObject::get_activeSelf", reinterpret_cast<const void*>(&GameObject_get_activeSelf)},
    {"TevraEngine.GameObject::get_tag", reinterpret_cast<const void*>(&GameObject_get_tag)},
    {"TevraEngine.GameObject::set_tag", reinterpret_cast<const void*>(&GameObject_set_tag)},
    {"TevraEngine.GameObject::FindGameObjectWithTag", reinterpret_cast<const void*>(&GameObject_FindGameObjectWithTag)},
    {"TevraEngine.GameObject::SendMessage", reinterpret_cast<const void*>(&GameObject_SendMessage)},
    {"TevraEngine.GameObject::Internal_CreateGameObject",
     reinterpret_cast<const void*>(&GameObject_Internal_CreateGameObject)},
    {"TevraEngine.GameObject::Find", reinterpret_cast<const void*>(&GameObject_Find)},

    {"TevraEngine.Object::Destroy", reinterpret_cast<const void*>(&Object_Destroy)},
    {"TevraEngine.Object::DestroyImmediate", reinterpret_cast<const void*>(&Object_DestroyImmediate)},
    {"TevraEngine.Object::FindObjectsOfType", reinterpret_cast<const void*>(&Object_FindObjectsOfType)},
    {"TevraEngine.Object::DontDestroyOnLoad", reinterpret_cast<const void*>(&Object_DontDestroyOnLoad)},
    {"TevraEngine.Object::set_hideFlags", reinterpret_cast<const void*>(&Object_set_hideFlags)},
    {"TevraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
     reinterpret_cast<const void*>(&Object_GetOffsetOfInstanceIDInCPlusPlusObject)},
    {"TevraEngine.Object::Internal_CloneSingle", reinterpret_cast<const void*>(&Object_Internal_CloneSingle)},
    {"TevraEngine.Object::Internal_InstantiateSingle_Injected",
     reinterpret_cast<const void*>(&Object_Internal_InstantiateSingle_Injected)},
    {"TevraEngine.Object::ToString", reinterpret_cast<const void*>(&Object_ToString)},
    {"TevraEngine.Object::GetName", reinterpret_cast<const void*>(&Object_GetName)},
    {"TevraEngine.Object::SetName", reinterpret_cast<const void*>(&Object_SetName)},
    {"TevraEngine.Object::FindObjectFromInstanceID", reinterpret_cast<const void*>(&Object_FindObjectFromInstanceID)},

    {"TevraEngine.Transform::get_position_Injected", reinterpret_cast<const void*>(&Transform_get_position_Injected)},
    {"TevraEngine.Transform::set_position_Injected", reinterpret_cast<const void*>(&Transform_set_position_Injected)},
    {"TevraEngine.Transform::get_localPosition_Injected",
     reinterpret_cast<const void*>(&Transform_get_localPosition_Injected)},
    {"TevraEngine.Transform::set_localPosition_Injected",
     reinterpret_cast<const void*>(&Transform_set_localPosition_Injected)},
    {"TevraEngine.Transform::get_rotation_Injected", reinterpret_cast<const void*>(&Transform_get_rotation_Injected)},
    {"TevraEngine.Transform::set_rotation_Injected", reinterpret_cast<const void*>(&Transform_set_rotation_Injected)},
    {"TevraEngine.Transform::get_localRotation_Injected",
     reinterpret_cast<const void*>(&Transform_get_localRotation_Injected)},
    {"TevraEngine.Transform::set_localRotation_Injected",
     reinterpret_cast<const void*>(&Transform_set_localRotation_Injected)},
    {"TevraEngine.Transform::get_localScale_Injected",
     reinterpret_cast<const void*>(&Transform_get_localScale_Injected)},
    {"TevraEngine.Transform::set_localScale_Injected",
     reinterpret_cast<const void*>(&Transform_set_localScale_Injected)},
    {"TevraEngine.Transform::GetParent", reinterpret_cast<const void*>(&Transform_GetParent)},
    {"TevraEngine.Transform::SetParent", reinterpret_cast<const void*>(&Transform_SetParent)},
    {"TevraEngine.Transform::get_worldToLocalMatrix_Injected",
     reinterpret_cast<const void*>(&Transform_get_worldToLocalMatrix_Injected)},
    {"TevraEngine.Transform::get_localToWorldMatrix_Injected",
     reinterpret_cast<const void*>(&Transform_get_localToWorldMatrix_Injected)},
    {"TevraEngine.Transform::Internal_LookAt_Injected",
     reinterpret_cast<const void*>(&Transform_Internal_LookAt_Injected)},
    {"TevraEngine.Transform::InverseTransformDirection_Injected",
     reinterpret_cast<const void*>(&Transform_InverseTransformDirection_Injected)},
    {"TevraEngine.Transform::TransformPoint_Injected",
     reinterpret_cast<const void*>(&Transform_TransformPoint_Injected)},
    {"TevraEngine.Transform::InverseTransformPoint_Injected",
     reinterpret_cast<const void*>(&Transform_InverseTransformPoint_Injected)},
    {"TevraEngine.Transform::get_childCount", reinterpret_cast<const void*>(&Transform_get_childCount)},
    {"TevraEngine.Transform::GetChild", reinterpret_cast<const void*>(&Transform_GetChild)},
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

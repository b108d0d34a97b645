/*
 * Binds script-side method names to native function addresses in one constant table and hands that
 * table to the scripting runtime. Each row pairs a "Namespace.Class::Method" string with the
 * address of a free function named Class_Method, which the binding headers included here declare.
 * Control is a single pass: the registration function takes the list through its accessor and
 * passes the name and address of each row on, in table order. The table is never modified, so the
 * accessor and the registration share no mutable state. Supporting another call takes its header,
 * if not yet included, and one new row.
 */
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Export/AnimationBindings.h"
#include "Runtime/Export/AnimationCurveBindings.h"
#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/AsyncOperationBindings.h"
#include "Runtime/Export/BehaviourBindings.h"
#include "Runtime/Export/BuiltinRuntimeReflectionSystemBindings.h"
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/CoroutineBindings.h"
#include "Runtime/Export/CullingGroupBindings.h"
#include "Runtime/Export/DebugLogHandlerBindings.h"
#include "Runtime/Export/DisplayBindings.h"
#include "Runtime/Export/GameObjectBindings.h"
#include "Runtime/Export/GradientBindings.h"
#include "Runtime/Export/GraphicsFormatUtilityBindings.h"
#include "Runtime/Export/GraphicsSettingsBindings.h"
#include "Runtime/Export/JobHandleBindings.h"
#include "Runtime/Export/MathBindings.h"
#include "Runtime/Export/NotificationHelperBindings.h"
#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Export/PlayableHandleBindings.h"
#include "Runtime/Export/PlayerConnectionInternalBindings.h"
#include "Runtime/Export/PlayerPrefsBindings.h"
#include "Runtime/Export/QualitySettingsBindings.h"
#include "Runtime/Export/RandomBindings.h"
#include "Runtime/Export/ResourcesBindings.h"
#include "Runtime/Export/SceneBindings.h"
#include "Runtime/Export/SceneManagerBindings.h"
#include "Runtime/Export/ScriptableRuntimeReflectionSystemSettingsBindings.h"
#include "Runtime/Export/ScreenBindings.h"
#include "Runtime/Export/ScriptBehaviourBindings.h"
#include "Runtime/Export/ScriptableObjectBindings.h"
#include "Runtime/Export/ShaderBindings.h"
#include "Runtime/Export/SystemInfoBindings.h"
#include "Runtime/Export/TevraLogWriterBindings.h"
#include "Runtime/Export/TextAssetBindings.h"
#include "Runtime/Export/TimeBindings.h"
#include "Runtime/Export/TransformBindings.h"
#include "Runtime/Export/UnhandledExceptionHandlerBindings.h"
#include "Runtime/Export/UnsafeUtilityBindings.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// One row per body: sorted by class full name (case-insensitively), then in the order of each
// class's registration list.
const InternalCallEntry kInternalCalls[] = {
    // Tevra.Collections.LowLevel.Unsafe.UnsafeUtility
    {"Tevra.Collections.LowLevel.Unsafe.UnsafeUtility::Free", reinterpret_cast<const void*>(&UnsafeUtility_Free)},
    // Tevra.Jobs.JobHandle
    {"Tevra.Jobs.JobHandle::ScheduleBatchedJobs", reinterpret_cast<const void*>(&JobHandle_ScheduleBatchedJobs)},
    // TevraEngine.Animation
    {"TevraEngine.Animation::Play", reinterpret_cast<const void*>(&Animation_Play)},
    {"TevraEngine.Animation::PlayDefaultAnimation", reinterpret_cast<const void*>(&Animation_PlayDefaultAnimation)},
    {"TevraEngine.Animation::GetStateCount", reinterpret_cast<const void*>(&Animation_GetStateCount)},
    {"TevraEngine.Animation::GetState", reinterpret_cast<const void*>(&Animation_GetState)},
    {"TevraEngine.Animation::GetStateAtIndex", reinterpret_cast<const void*>(&Animation_GetStateAtIndex)},
    // TevraEngine.AnimationCurve
    {"TevraEngine.AnimationCurve::Internal_Create", reinterpret_cast<const void*>(&AnimationCurve_Internal_Create)},
    {"TevraEngine.AnimationCurve::Internal_Destroy", reinterpret_cast<const void*>(&AnimationCurve_Internal_Destroy)},
    {"TevraEngine.AnimationCurve::Internal_Equals", reinterpret_cast<const void*>(&AnimationCurve_Internal_Equals)},
    // TevraEngine.AnimationState
    {"TevraEngine.AnimationState::set_speed", reinterpret_cast<const void*>(&AnimationState_set_speed)},
    // TevraEngine.Application
    {"TevraEngine.Application::get_platform", reinterpret_cast<const void*>(&Application_get_platform)},
    {"TevraEngine.Application::OpenURL", reinterpret_cast<const void*>(&Application_OpenURL)},
    {"TevraEngine.Application::set_targetFrameRate", reinterpret_cast<const void*>(&Application_set_targetFrameRate)},
    {"TevraEngine.Application::get_targetFrameRate", reinterpret_cast<const void*>(&Application_get_targetFrameRate)},
    // TevraEngine.AsyncOperation
    {"TevraEngine.AsyncOperation::InternalDestroy", reinterpret_cast<const void*>(&AsyncOperation_InternalDestroy)},
    {"TevraEngine.AsyncOperation::get_isDone", reinterpret_cast<const void*>(&AsyncOperation_get_isDone)},
    {"TevraEngine.AsyncOperation::get_progress", reinterpret_cast<const void*>(&AsyncOperation_get_progress)},
    {"TevraEngine.AsyncOperation::get_priority", reinterpret_cast<const void*>(&AsyncOperation_get_priority)},
    {"TevraEngine.AsyncOperation::set_priority", reinterpret_cast<const void*>(&AsyncOperation_set_priority)},
    {"TevraEngine.AsyncOperation::get_allowSceneActivation", reinterpret_cast<const void*>(&AsyncOperation_get_allowSceneActivation)},
    {"TevraEngine.AsyncOperation::set_allowSceneActivation", reinterpret_cast<const void*>(&AsyncOperation_set_allowSceneActivation)},
    // TevraEngine.Behaviour
    {"TevraEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_set_enabled)},
    // TevraEngine.Component
    {"TevraEngine.Component::get_transform", reinterpret_cast<const void*>(&Component_get_transform)},
    {"TevraEngine.Component::get_gameObject", reinterpret_cast<const void*>(&Component_get_gameObject)},
    {"TevraEngine.Component::GetComponentFastPath", reinterpret_cast<const void*>(&Component_GetComponentFastPath)},
    // TevraEngine.Coroutine
    {"TevraEngine.Coroutine::ReleaseCoroutine", reinterpret_cast<const void*>(&Coroutine_ReleaseCoroutine)},
    // TevraEngine.CullingGroup
    {"TevraEngine.CullingGroup::FinalizerFailure", reinterpret_cast<const void*>(&CullingGroup_FinalizerFailure)},
    // TevraEngine.DebugLogHandler
    {"TevraEngine.DebugLogHandler::Internal_Log", reinterpret_cast<const void*>(&DebugLogHandler_Internal_Log)},
    {"TevraEngine.DebugLogHandler::Internal_LogException", reinterpret_cast<const void*>(&DebugLogHandler_Internal_LogException)},
    // TevraEngine.Display
    {"TevraEngine.Display::RelativeMouseAtImpl", reinterpret_cast<const void*>(&Display_RelativeMouseAtImpl)},
    {"TevraEngine.Display::GetSystemExtImpl", reinterpret_cast<const void*>(&Display_GetSystemExtImpl)},
    // TevraEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem
    {"TevraEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem::BuiltinUpdate", reinterpret_cast<const void*>(&BuiltinRuntimeReflectionSystem_BuiltinUpdate)},
    // TevraEngine.Experimental.Rendering.GraphicsFormatUtility
    {"TevraEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat", reinterpret_cast<const void*>(&GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat)},
    {"TevraEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_RenderTextureFormat", reinterpret_cast<const void*>(&GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat)},
    {"TevraEngine.Experimental.Rendering.GraphicsFormatUtility::IsSRGBFormat", reinterpret_cast<const void*>(&GraphicsFormatUtility_IsSRGBFormat)},
    {"TevraEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat", reinterpret_cast<const void*>(&GraphicsFormatUtility_IsCompressedTextureFormat)},
    // TevraEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings
    {"TevraEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance", reinterpret_cast<const void*>(&ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance)},
    // TevraEngine.GameObject
    {"TevraEngine.GameObject::GetComponent", reinterpret_cast<const void*>(&GameObject_GetComponent)},
    {"TevraEngine.GameObject::GetComponentFastPath", reinterpret_cast<const void*>(&GameObject_GetComponentFastPath)},
    {"TevraEngine.GameObject::GetComponentInChildren", reinterpret_cast<const void*>(&GameObject_GetComponentInChildren)},
    {"TevraEngine.GameObject::GetComponentsInternal", reinterpret_cast<const void*>(&GameObject_GetComponentsInternal)},
    {"TevraEngine.GameObject::Internal_AddComponentWithType", reinterpret_cast<const void*>(&GameObject_Internal_AddComponentWithType)},
    {"TevraEngine.GameObject::get_transform", reinterpret_cast<const void*>(&GameObject_get_transform)},
    {"TevraEngine.GameObject::get_layer", reinterpret_cast<const void*>(&GameObject_get_layer)},
    {"TevraEngine.GameObject::set_layer", reinterpret_cast<const void*>(&GameObject_set_layer)},
    {"TevraEngine.GameObject::SetActive", reinterpret_cast<const void*>(&GameObject_SetActive)},
    {"TevraEngine.GameObject::get_activeSelf", reinterpret_cast<const void*>(&GameObject_get_activeSelf)},
    {"TevraEngine.GameObject::get_tag", reinterpret_cast<const void*>(&GameObject_get_tag)},
    {"TevraEngine.GameObject::set_tag", reinterpret_cast<const void*>(&GameObject_set_tag)},
    {"TevraEngine.GameObject::FindGameObjectWithTag", reinterpret_cast<const void*>(&GameObject_FindGameObjectWithTag)},
    {"TevraEngine.GameObject::SendMessage", reinterpret_cast<const void*>(&GameObject_SendMessage)},
    {"TevraEngine.GameObject::Internal_CreateGameObject", reinterpret_cast<const void*>(&GameObject_Internal_CreateGameObject)},
    {"TevraEngine.GameObject::Find", reinterpret_cast<const void*>(&GameObject_Find)},
    // TevraEngine.Gradient
    {"TevraEngine.Gradient::Init", reinterpret_cast<const void*>(&Gradient_Init)},
    {"TevraEngine.Gradient::Cleanup", reinterpret_cast<const void*>(&Gradient_Cleanup)},
    {"TevraEngine.Gradient::Internal_Equals", reinterpret_cast<const void*>(&Gradient_Internal_Equals)},
    // TevraEngine.iOS.NotificationHelper
    {"TevraEngine.iOS.NotificationHelper::DestroyLocal", reinterpret_cast<const void*>(&NotificationHelper_DestroyLocal)},
    {"TevraEngine.iOS.NotificationHelper::DestroyRemote", reinterpret_cast<const void*>(&NotificationHelper_DestroyRemote)},
    // TevraEngine.Mathf
    {"TevraEngine.Mathf::GammaToLinearSpace", reinterpret_cast<const void*>(&Mathf_GammaToLinearSpace)},
    // TevraEngine.Object
    {"TevraEngine.Object::Destroy", reinterpret_cast<const void*>(&Object_Destroy)},
    {"TevraEngine.Object::DestroyImmediate", reinterpret_cast<const void*>(&Object_DestroyImmediate)},
    {"TevraEngine.Object::FindObjectsOfType", reinterpret_cast<const void*>(&Object_FindObjectsOfType)},
    {"TevraEngine.Object::DontDestroyOnLoad", reinterpret_cast<const void*>(&Object_DontDestroyOnLoad)},
    {"TevraEngine.Object::set_hideFlags", reinterpret_cast<const void*>(&Object_set_hideFlags)},
    {"TevraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", reinterpret_cast<const void*>(&Object_GetOffsetOfInstanceIDInCPlusPlusObject)},
    {"TevraEngine.Object::Internal_CloneSingle", reinterpret_cast<const void*>(&Object_Internal_CloneSingle)},
    {"TevraEngine.Object::Internal_InstantiateSingle_Injected", reinterpret_cast<const void*>(&Object_Internal_InstantiateSingle_Injected)},
    {"TevraEngine.Object::ToString", reinterpret_cast<const void*>(&Object_ToString)},
    {"TevraEngine.Object::GetName", reinterpret_cast<const void*>(&Object_GetName)},
    {"TevraEngine.Object::SetName", reinterpret_cast<const void*>(&Object_SetName)},
    {"TevraEngine.Object::FindObjectFromInstanceID", reinterpret_cast<const void*>(&Object_FindObjectFromInstanceID)},
    // TevraEngine.Playables.PlayableHandle
    {"TevraEngine.Playables.PlayableHandle::IsValid_Injected", reinterpret_cast<const void*>(&PlayableHandle_IsValid_Injected)},
    {"TevraEngine.Playables.PlayableHandle::GetPlayableType_Injected",
     reinterpret_cast<const void*>(&PlayableHandle_GetPlayableType_Injected)},
    // TevraEngine.PlayerConnectionInternal
    {"TevraEngine.PlayerConnectionInternal::IsConnected", reinterpret_cast<const void*>(&PlayerConnectionInternal_IsConnected)},
    {"TevraEngine.PlayerConnectionInternal::Initialize", reinterpret_cast<const void*>(&PlayerConnectionInternal_Initialize)},
    {"TevraEngine.PlayerConnectionInternal::RegisterInternal", reinterpret_cast<const void*>(&PlayerConnectionInternal_RegisterInternal)},
    {"TevraEngine.PlayerConnectionInternal::UnregisterInternal", reinterpret_cast<const void*>(&PlayerConnectionInternal_UnregisterInternal)},
    {"TevraEngine.PlayerConnectionInternal::SendMessage", reinterpret_cast<const void*>(&PlayerConnectionInternal_SendMessage)},
    {"TevraEngine.PlayerConnectionInternal::TrySendMessage", reinterpret_cast<const void*>(&PlayerConnectionInternal_TrySendMessage)},
    {"TevraEngine.PlayerConnectionInternal::PollInternal", reinterpret_cast<const void*>(&PlayerConnectionInternal_PollInternal)},
    {"TevraEngine.PlayerConnectionInternal::DisconnectAll", reinterpret_cast<const void*>(&PlayerConnectionInternal_DisconnectAll)},
    // TevraEngine.PlayerPrefs
    {"TevraEngine.PlayerPrefs::TrySetInt", reinterpret_cast<const void*>(&PlayerPrefs_TrySetInt)},
    {"TevraEngine.PlayerPrefs::TrySetFloat", reinterpret_cast<const void*>(&PlayerPrefs_TrySetFloat)},
    {"TevraEngine.PlayerPrefs::TrySetSetString", reinterpret_cast<const void*>(&PlayerPrefs_TrySetSetString)},
    {"TevraEngine.PlayerPrefs::GetInt", reinterpret_cast<const void*>(&PlayerPrefs_GetInt)},
    {"TevraEngine.PlayerPrefs::GetFloat", reinterpret_cast<const void*>(&PlayerPrefs_GetFloat)},
    {"TevraEngine.PlayerPrefs::GetString", reinterpret_cast<const void*>(&PlayerPrefs_GetString)},
    {"TevraEngine.PlayerPrefs::HasKey", reinterpret_cast<const void*>(&PlayerPrefs_HasKey)},
    {"TevraEngine.PlayerPrefs::DeleteKey", reinterpret_cast<const void*>(&PlayerPrefs_DeleteKey)},
    // TevraEngine.QualitySettings
    {"TevraEngine.QualitySettings::get_activeColorSpace", reinterpret_cast<const void*>(&QualitySettings_get_activeColorSpace)},
    {"TevraEngine.QualitySettings::SetQualityLevel", reinterpret_cast<const void*>(&QualitySettings_SetQualityLevel)},
    // TevraEngine.Quaternion
    {"TevraEngine.Quaternion::FromToRotation_Injected", reinterpret_cast<const void*>(&Quaternion_FromToRotation_Injected)},
    {"TevraEngine.Quaternion::Inverse_Injected", reinterpret_cast<const void*>(&Quaternion_Inverse_Injected)},
    {"TevraEngine.Quaternion::Lerp_Injected", reinterpret_cast<const void*>(&Quaternion_Lerp_Injected)},
    {"TevraEngine.Quaternion::Internal_FromEulerRad_Injected", reinterpret_cast<const void*>(&Quaternion_Internal_FromEulerRad_Injected)},
    {"TevraEngine.Quaternion::Internal_ToEulerRad_Injected", reinterpret_cast<const void*>(&Quaternion_Internal_ToEulerRad_Injected)},
    {"TevraEngine.Quaternion::LookRotation_Injected", reinterpret_cast<const void*>(&Quaternion_LookRotation_Injected)},
    // TevraEngine.Random
    {"TevraEngine.Random::Range", reinterpret_cast<const void*>(&Random_Range)},
    {"TevraEngine.Random::RandomRangeInt", reinterpret_cast<const void*>(&Random_RandomRangeInt)},
    {"TevraEngine.Random::get_value", reinterpret_cast<const void*>(&Random_get_value)},
    {"TevraEngine.Random::get_insideUnitSphere_Injected", reinterpret_cast<const void*>(&Random_get_insideUnitSphere_Injected)},
    {"TevraEngine.Random::GetRandomUnitCircle", reinterpret_cast<const void*>(&Random_GetRandomUnitCircle)},
    // TevraEngine.Rendering.GraphicsSettings
    {"TevraEngine.Rendering.GraphicsSettings::get_lightsUseLinearIntensity", reinterpret_cast<const void*>(&GraphicsSettings_get_lightsUseLinearIntensity)},
    // TevraEngine.Resources
    {"TevraEngine.Resources::Load", reinterpret_cast<const void*>(&Resources_Load)},
    // TevraEngine.SceneManagement.Scene
    {"TevraEngine.SceneManagement.Scene::GetNameInternal", reinterpret_cast<const void*>(&Scene_GetNameInternal)},
    // TevraEngine.SceneManagement.SceneManager
    {"TevraEngine.SceneManagement.SceneManager::GetActiveScene_Injected", reinterpret_cast<const void*>(&SceneManager_GetActiveScene_Injected)},
    {"TevraEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected", reinterpret_cast<const void*>(&SceneManager_LoadSceneAsyncNameIndexInternal_Injected)},
    // TevraEngine.Screen
    {"TevraEngine.Screen::get_width", reinterpret_cast<const void*>(&Screen_get_width)},
    {"TevraEngine.Screen::get_height", reinterpret_cast<const void*>(&Screen_get_height)},
    {"TevraEngine.Screen::get_safeArea_Injected", reinterpret_cast<const void*>(&Screen_get_safeArea_Injected)},
    // TevraEngine.ScriptableObject
    {"TevraEngine.ScriptableObject::CreateScriptableObject", reinterpret_cast<const void*>(&ScriptableObject_CreateScriptableObject)},
    {"TevraEngine.ScriptableObject::CreateScriptableObjectInstanceFromType", reinterpret_cast<const void*>(&ScriptableObject_CreateScriptableObjectInstanceFromType)},
    // TevraEngine.ScriptBehaviour
    {"TevraEngine.ScriptBehaviour::StopCoroutine", reinterpret_cast<const void*>(&ScriptBehaviour_StopCoroutine)},
    {"TevraEngine.ScriptBehaviour::StopAllCoroutines", reinterpret_cast<const void*>(&ScriptBehaviour_StopAllCoroutines)},
    {"TevraEngine.ScriptBehaviour::get_useGUILayout", reinterpret_cast<const void*>(&ScriptBehaviour_get_useGUILayout)},
    {"TevraEngine.ScriptBehaviour::set_useGUILayout", reinterpret_cast<const void*>(&ScriptBehaviour_set_useGUILayout)},
    {"TevraEngine.ScriptBehaviour::Internal_CancelInvokeAll", reinterpret_cast<const void*>(&ScriptBehaviour_Internal_CancelInvokeAll)},
    {"TevraEngine.ScriptBehaviour::Internal_IsInvokingAll", reinterpret_cast<const void*>(&ScriptBehaviour_Internal_IsInvokingAll)},
    {"TevraEngine.ScriptBehaviour::InvokeDelayed", reinterpret_cast<const void*>(&ScriptBehaviour_InvokeDelayed)},
    {"TevraEngine.ScriptBehaviour::CancelInvoke", reinterpret_cast<const void*>(&ScriptBehaviour_CancelInvoke)},
    {"TevraEngine.ScriptBehaviour::IsInvoking", reinterpret_cast<const void*>(&ScriptBehaviour_IsInvoking)},
    {"TevraEngine.ScriptBehaviour::IsObjectScriptBehaviour", reinterpret_cast<const void*>(&ScriptBehaviour_IsObjectScriptBehaviour)},
    {"TevraEngine.ScriptBehaviour::StartCoroutineManaged", reinterpret_cast<const void*>(&ScriptBehaviour_StartCoroutineManaged)},
    {"TevraEngine.ScriptBehaviour::StartCoroutineManaged2", reinterpret_cast<const void*>(&ScriptBehaviour_StartCoroutineManaged2)},
    {"TevraEngine.ScriptBehaviour::StopCoroutineManaged", reinterpret_cast<const void*>(&ScriptBehaviour_StopCoroutineManaged)},
    {"TevraEngine.ScriptBehaviour::StopCoroutineFromEnumeratorManaged", reinterpret_cast<const void*>(&ScriptBehaviour_StopCoroutineFromEnumeratorManaged)},
    {"TevraEngine.ScriptBehaviour::GetScriptClassName", reinterpret_cast<const void*>(&ScriptBehaviour_GetScriptClassName)},
    // TevraEngine.Shader
    {"TevraEngine.Shader::PropertyToID", reinterpret_cast<const void*>(&Shader_PropertyToID)},
    // TevraEngine.SystemInfo
    {"TevraEngine.SystemInfo::SupportsTextureFormatNative", reinterpret_cast<const void*>(&SystemInfo_SupportsTextureFormatNative)},
    {"TevraEngine.SystemInfo::IsFormatSupported", reinterpret_cast<const void*>(&SystemInfo_IsFormatSupported)},
    {"TevraEngine.SystemInfo::GetCompatibleFormat", reinterpret_cast<const void*>(&SystemInfo_GetCompatibleFormat)},
    {"TevraEngine.SystemInfo::GetGraphicsFormat", reinterpret_cast<const void*>(&SystemInfo_GetGraphicsFormat)},
    // TevraEngine.TevraLogWriter
    {"TevraEngine.TevraLogWriter::WriteStringToTevraLogImpl", reinterpret_cast<const void*>(&TevraLogWriter_WriteStringToTevraLogImpl)},
    // TevraEngine.TextAsset
    {"TevraEngine.TextAsset::get_text", reinterpret_cast<const void*>(&TextAsset_get_text)},
    // TevraEngine.Time
    {"TevraEngine.Time::get_time", reinterpret_cast<const void*>(&Time_get_time)},
    {"TevraEngine.Time::get_deltaTime", reinterpret_cast<const void*>(&Time_get_deltaTime)},
    {"TevraEngine.Time::set_timeScale", reinterpret_cast<const void*>(&Time_set_timeScale)},
    {"TevraEngine.Time::get_realtimeSinceStartup", reinterpret_cast<const void*>(&Time_get_realtimeSinceStartup)},
    // TevraEngine.Transform
    {"TevraEngine.Transform::get_position_Injected", reinterpret_cast<const void*>(&Transform_get_position_Injected)},
    {"TevraEngine.Transform::set_position_Injected", reinterpret_cast<const void*>(&Transform_set_position_Injected)},
    {"TevraEngine.Transform::get_localPosition_Injected", reinterpret_cast<const void*>(&Transform_get_localPosition_Injected)},
    {"TevraEngine.Transform::set_localPosition_Injected", reinterpret_cast<const void*>(&Transform_set_localPosition_Injected)},
    {"TevraEngine.Transform::get_rotation_Injected", reinterpret_cast<const void*>(&Transform_get_rotation_Injected)},
    {"TevraEngine.Transform::set_rotation_Injected", reinterpret_cast<const void*>(&Transform_set_rotation_Injected)},
    {"TevraEngine.Transform::get_localRotation_Injected", reinterpret_cast<const void*>(&Transform_get_localRotation_Injected)},
    {"TevraEngine.Transform::set_localRotation_Injected", reinterpret_cast<const void*>(&Transform_set_localRotation_Injected)},
    {"TevraEngine.Transform::get_localScale_Injected", reinterpret_cast<const void*>(&Transform_get_localScale_Injected)},
    {"TevraEngine.Transform::set_localScale_Injected", reinterpret_cast<const void*>(&Transform_set_localScale_Injected)},
    {"TevraEngine.Transform::GetParent", reinterpret_cast<const void*>(&Transform_GetParent)},
    {"TevraEngine.Transform::SetParent", reinterpret_cast<const void*>(&Transform_SetParent)},
    {"TevraEngine.Transform::get_worldToLocalMatrix_Injected", reinterpret_cast<const void*>(&Transform_get_worldToLocalMatrix_Injected)},
    {"TevraEngine.Transform::get_localToWorldMatrix_Injected", reinterpret_cast<const void*>(&Transform_get_localToWorldMatrix_Injected)},
    {"TevraEngine.Transform::Internal_LookAt_Injected", reinterpret_cast<const void*>(&Transform_Internal_LookAt_Injected)},
    {"TevraEngine.Transform::InverseTransformDirection_Injected", reinterpret_cast<const void*>(&Transform_InverseTransformDirection_Injected)},
    {"TevraEngine.Transform::TransformPoint_Injected", reinterpret_cast<const void*>(&Transform_TransformPoint_Injected)},
    {"TevraEngine.Transform::InverseTransformPoint_Injected", reinterpret_cast<const void*>(&Transform_InverseTransformPoint_Injected)},
    {"TevraEngine.Transform::get_childCount", reinterpret_cast<const void*>(&Transform_get_childCount)},
    {"TevraEngine.Transform::GetChild", reinterpret_cast<const void*>(&Transform_GetChild)},
    // TevraEngine.UnhandledExceptionHandler
    {"TevraEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler", reinterpret_cast<const void*>(&UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler)},
    // TevraEngine.Vector3
    {"TevraEngine.Vector3::Slerp_Injected", reinterpret_cast<const void*>(&Vector3_Slerp_Injected)},
};
} // namespace

// Gives a read-only view of the table, not a copy. The array has static storage and its names are
// string literals, so the span and the pointers in its entries stay usable for the rest of the
// program, and a caller has nothing to free. Names are told apart by their class part: SendMessage
// appears under both GameObject and PlayerConnectionInternal, and GetComponentFastPath under both
// Component and GameObject, so a search must compare the full string. A name carries no parameter
// list, which is why StartCoroutineManaged and StartCoroutineManaged2 need different method names
// to have a row each.
std::span<const InternalCallEntry> GetInternalCallList()
{
    // The array converts to a span that takes its length from the array type, so a new row is
    // picked up without a count to maintain. A row's string and function are paired by hand: the
    // compiler checks that the function exists, not that the string names it, so a misspelt name
    // still builds. Taking the address also ties the build to each body, and removing a body means
    // removing its row too. Because the cast gives no target signature to choose by, a body must
    // not be an overloaded function.
    return kInternalCalls;
}

// Passes the list on from first row to last, starting with UnsafeUtility::Free and
// JobHandle::ScheduleBatchedJobs and ending with Vector3::Slerp_Injected. It keeps no record of
// having run, so a second call would hand over every row again; calling it once is up to the
// start-up code. It returns nothing and looks at no result, so a caller learns nothing here about
// single rows. A script method whose name is not in the table gets no native body from this
// function.
void RegisterAllInternalCalls()
{
    // Going through the accessor keeps what is registered identical to what other readers of the
    // list see. The loop does not depend on the sort order, which serves people looking for a row,
    // but new rows should keep it. Compared without case, "Tevra.Jobs" comes before "TevraEngine"
    // because a dot sorts below a letter, "iOS.NotificationHelper" falls between Gradient and
    // Mathf, and ScriptableObject precedes ScriptBehaviour because a sorts before b. Within one
    // class the rows follow that class's own registration list, so Animation has Play before
    // GetStateCount.
    for (const InternalCallEntry& entry : GetInternalCallList())
        Scripting::RegisterInternalCall(entry.name, entry.function);
}

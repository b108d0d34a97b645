#include "Runtime/Scripting/CoreScriptMethodCalls.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Every call below: the method from the table, refused when the build did not find it.
bool Found(ScriptingMethodPtr method, const char* className, const char* methodName)
{
    return CheckScriptingClassTableMethod(method, className, methodName);
}

bool InvokeReturningBool(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = SCRIPTING_NULL;
    if (exception != nullptr)
        invocation.logException = false;
    else
        exception = &local;
    return invocation.InvokeBool(exception);
}
} // namespace

namespace Scripting::TevraEngine::ApplicationProxy
{
bool Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().applicationInternal_ApplicationWantsToQuit;
    if (!Found(method, "TevraEngine.Application", "Internal_ApplicationWantsToQuit"))
        return false;
    ScriptingInvocation invocation(method);
    return InvokeReturningBool(invocation, exception);
}

void Internal_ApplicationQuit(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().applicationInternal_ApplicationQuit;
    if (!Found(method, "TevraEngine.Application", "Internal_ApplicationQuit"))
        return;
    ScriptingInvocation invocation(method);
    InvokeWithExceptionSlot(invocation, exception);
}

void InvokeDeepLinkActivated(const core::string& url, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().applicationInvokeDeepLinkActivated;
    if (!Found(method, "TevraEngine.Application", "InvokeDeepLinkActivated"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddString(url.c_str());
    InvokeWithExceptionSlot(invocation, exception);
}

void InvokeFocusChanged(bool focus, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().applicationInvokeFocusChanged;
    if (!Found(method, "TevraEngine.Application", "InvokeFocusChanged"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddBoolean(focus);
    InvokeWithExceptionSlot(invocation, exception);
}

void InvokeOnBeforeRender(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().applicationInvokeOnBeforeRender;
    if (!Found(method, "TevraEngine.Application", "InvokeOnBeforeRender"))
        return;
    ScriptingInvocation invocation(method);
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::ApplicationProxy

namespace Scripting::TevraEngine::Networking::PlayerConnection::PlayerConnectionProxy
{
void MessageCallbackInternal(const void* data, uint64_t size, int32_t playerId, const core::string& messageId,
                             ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().playerConnectionMessageCallbackInternal;
    if (!Found(method, "TevraEngine.Networking.PlayerConnection.PlayerConnection", "MessageCallbackInternal"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(data));
    invocation.AddUInt64(size);
    invocation.AddInt(playerId);
    invocation.AddString(messageId);
    InvokeWithExceptionSlot(invocation, exception);
}

void ConnectedCallbackInternal(int32_t playerId, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().playerConnectionConnectedCallbackInternal;
    if (!Found(method, "TevraEngine.Networking.PlayerConnection.PlayerConnection", "ConnectedCallbackInternal"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(playerId);
    InvokeWithExceptionSlot(invocation, exception);
}

void DisconnectedCallback(int32_t playerId, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().playerConnectionDisconnectedCallback;
    if (!Found(method, "TevraEngine.Networking.PlayerConnection.PlayerConnection", "DisconnectedCallback"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(playerId);
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Networking::PlayerConnection::PlayerConnectionProxy

namespace Scripting::TevraEngine::Profiling::Memory::Experimental::MemoryProfilerProxy
{
ScriptingArrayPtr PrepareMetadata(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().memoryProfilerPrepareMetadata;
    if (!Found(method, "TevraEngine.Profiling.Memory.Experimental.MemoryProfiler", "PrepareMetadata"))
        return nullptr;
    ScriptingInvocation invocation(method);
    return ScriptingArrayPtr(reinterpret_cast<osk::Array*>(InvokeWithExceptionSlot(invocation, exception).Get()));
}

void FinalizeSnapshot(const core::string& path, bool result, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().memoryProfilerFinalizeSnapshot;
    if (!Found(method, "TevraEngine.Profiling.Memory.Experimental.MemoryProfiler", "FinalizeSnapshot"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddString(path);
    invocation.AddBoolean(result);
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Profiling::Memory::Experimental::MemoryProfilerProxy

namespace Scripting::TevraEngine::DebugProxy
{
bool CallOverridenDebugHandler(ScriptingObjectPtr scriptException, ScriptingObjectPtr context,
                               ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().debugCallOverridenDebugHandler;
    if (!Found(method, "TevraEngine.Debug", "CallOverridenDebugHandler"))
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddObject(scriptException);
    invocation.AddObject(context);
    return InvokeReturningBool(invocation, exception);
}
} // namespace Scripting::TevraEngine::DebugProxy

namespace Scripting::TevraEngine::Experimental::GlobalIllumination::LightmappingProxy
{
void RequestLights(ScriptingArrayPtr lights, void* outLights, int32_t count, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().lightmappingRequestLights;
    if (!Found(method, "TevraEngine.Experimental.GlobalIllumination.Lightmapping", "RequestLights"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddArray(lights);
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(outLights));
    invocation.AddInt(count);
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Experimental::GlobalIllumination::LightmappingProxy

namespace Scripting::TevraEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystemProxy
{
ScriptingObjectPtr Internal_BuiltinRuntimeReflectionSystem_New(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method =
        GetCoreScriptingClasses().builtinRuntimeReflectionSystemInternal_BuiltinRuntimeReflectionSystem_New;
    if (!Found(method, "TevraEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem",
               "Internal_BuiltinRuntimeReflectionSystem_New"))
        return SCRIPTING_NULL;
    ScriptingInvocation invocation(method);
    return InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystemProxy

namespace Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettingsProxy
{
void set_Internal_ScriptableRuntimeReflectionSystemSettings_system(ScriptingObjectPtr system,
                                                                   ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method =
        GetCoreScriptingClasses()
            .scriptableRuntimeReflectionSystemSettingsSet_Internal_ScriptableRuntimeReflectionSystemSettings_system;
    if (!Found(method, "TevraEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings",
               "set_Internal_ScriptableRuntimeReflectionSystemSettings_system"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(system);
    InvokeWithExceptionSlot(invocation, exception);
}

ScriptingObjectPtr get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method =
        GetCoreScriptingClasses()
            .scriptableRuntimeReflectionSystemSettingsGet_Internal_ScriptableRuntimeReflectionSystemSettings_instance;
    if (!Found(method, "TevraEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings",
               "get_Internal_ScriptableRuntimeReflectionSystemSettings_instance"))
        return SCRIPTING_NULL;
    ScriptingInvocation invocation(method);
    return InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettingsProxy

namespace Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy
{
void Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(ScriptingObjectPtr wrapper, bool& changed,
                                                                          ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method =
        GetCoreScriptingClasses()
            .scriptableRuntimeReflectionSystemWrapperInternal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes;
    if (!Found(method, "TevraEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemWrapper",
               "Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes"))
        return;
    ScriptingInvocation invocation(wrapper, method);
    invocation.AddBoolean(changed);
    InvokeWithExceptionSlot(invocation, exception);
    // The script wrote through its reference into the argument's slot.
    changed = invocation.GetBoolean(0);
}
} // namespace Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy

namespace Scripting::TevraEngine::Rendering::BatchRendererGroupProxy
{
void InvokeOnPerformCulling(ScriptingObjectPtr group, void* cullingOutput, const void* lodParameters,
                            ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().batchRendererGroupInvokeOnPerformCulling;
    if (!Found(method, "TevraEngine.Rendering.BatchRendererGroup", "InvokeOnPerformCulling"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(group);
    invocation.AddStruct(cullingOutput);
    // The script takes the parameters by reference and only reads them.
    invocation.AddStruct(const_cast<void*>(lodParameters));
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Rendering::BatchRendererGroupProxy

namespace Scripting::TevraEngine::Rendering::SupportedRenderingFeaturesProxy
{
void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, bool* result, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().supportedRenderingFeaturesIsLightmapBakeTypeSupportedByRef;
    if (!Found(method, "TevraEngine.Rendering.SupportedRenderingFeatures", "IsLightmapBakeTypeSupportedByRef"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddEnum(bakeType);
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(result));
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::Rendering::SupportedRenderingFeaturesProxy

namespace Scripting::TevraEngine::TevraSynchronizationContextProxy
{
void ExecuteTasks(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().tevraSynchronizationContextExecuteTasks;
    if (!Found(method, "TevraEngine.TevraSynchronizationContext", "ExecuteTasks"))
        return;
    ScriptingInvocation invocation(method);
    InvokeWithExceptionSlot(invocation, exception);
}

void InitializeSynchronizationContext(ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().tevraSynchronizationContextInitializeSynchronizationContext;
    if (!Found(method, "TevraEngine.TevraSynchronizationContext", "InitializeSynchronizationContext"))
        return;
    ScriptingInvocation invocation(method);
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::TevraSynchronizationContextProxy

namespace
{
// Batch renderer groups made from script code are culled by their script object's delegate; an
// exception it raises is logged and leaves the group's batches without visible instances.
void PerformScriptBatchCulling(ScriptingObjectPtr group, BatchCullingContext& context,
                               const LODParameters& lodParameters)
{
    Scripting::TevraEngine::Rendering::BatchRendererGroupProxy::InvokeOnPerformCulling(group, &context,
                                                                                      &lodParameters);
}

// The hook's invokers: the calls that engine code below the scripting host makes.
void DeepLinkActivated(const core::string& url)
{
    Scripting::TevraEngine::ApplicationProxy::InvokeDeepLinkActivated(url);
}

void SendReapplyDrivenProperties(ScriptingObjectPtr rectTransform)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().rectTransformSendReapplyDrivenProperties;
    if (!Found(method, "TevraEngine.RectTransform", "SendReapplyDrivenProperties"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(rectTransform);
    invocation.Invoke();
}

void InvokeCompletionEvent(ScriptingObjectPtr asyncOperation)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().asyncOperationInvokeCompletionEvent;
    if (!Found(method, "TevraEngine.AsyncOperation", "InvokeCompletionEvent"))
        return;
    ScriptingInvocation invocation(asyncOperation, method);
    invocation.Invoke();
}

void SceneLoaded(int32_t sceneHandle, int32_t loadMode)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().sceneManagerInternal_SceneLoaded;
    if (!Found(method, "TevraEngine.SceneManagement.SceneManager", "Internal_SceneLoaded"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(sceneHandle);
    invocation.AddEnum(loadMode);
    invocation.Invoke();
}

void SceneUnloaded(int32_t sceneHandle)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().sceneManagerInternal_SceneUnloaded;
    if (!Found(method, "TevraEngine.SceneManagement.SceneManager", "Internal_SceneUnloaded"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(sceneHandle);
    invocation.Invoke();
}

void ActiveSceneChanged(int32_t previousSceneHandle, int32_t newSceneHandle)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().sceneManagerInternal_ActiveSceneChanged;
    if (!Found(method, "TevraEngine.SceneManagement.SceneManager", "Internal_ActiveSceneChanged"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(previousSceneHandle);
    invocation.AddInt(newSceneHandle);
    invocation.Invoke();
}
bool ApplicationWantsToQuit()
{
    // A build whose scripts have no quit handlers never cancels a quit.
    if (GetCoreScriptingClasses().applicationInternal_ApplicationWantsToQuit == nullptr)
        return true;
    return Scripting::TevraEngine::ApplicationProxy::Internal_ApplicationWantsToQuit();
}

void ApplicationQuit()
{
    Scripting::TevraEngine::ApplicationProxy::Internal_ApplicationQuit();
}

void ApplicationFocusChanged(bool focused)
{
    Scripting::TevraEngine::ApplicationProxy::InvokeFocusChanged(focused);
}

void ApplicationLowMemory()
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().applicationCallLowMemory;
    if (!Found(method, "TevraEngine.Application", "CallLowMemory"))
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

// The two calls made every frame stay quiet when the build's scripts lack them: building the
// classes table reported it once already.
void ApplicationBeforeRender()
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().applicationInvokeOnBeforeRender;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

void ExecuteSynchronizationContextTasks()
{
    if (GetCoreScriptingClasses().tevraSynchronizationContextExecuteTasks == nullptr)
        return;
    Scripting::TevraEngine::TevraSynchronizationContextProxy::ExecuteTasks();
}
// Sent at launch and after display changes: quiet, like the per-frame calls, when the build's
// scripts have no Display class.
void RecreateDisplayList(const void* const* displays, int32_t count)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().displayRecreateDisplayList;
    const CommonScriptingClasses* common = GetCommonScriptingClasses();
    if (method == nullptr || common == nullptr || common->intPtr == nullptr)
        return;
    ScriptingArrayPtr array = Scripting::NewArray(common->intPtr, sizeof(void*), count);
    if (array == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        *static_cast<const void**>(Scripting::GetArrayElementPtr(array, i, sizeof(void*))) = displays[i];
    ScriptingInvocation invocation(method);
    invocation.AddArray(array);
    invocation.Invoke();
}

void FireDisplaysUpdated()
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().displayFireDisplaysUpdated;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}
} // namespace

void InstallCoreScriptMethodInvokers()
{
    CoreScriptMethodInvokers invokers = {};
    invokers.deepLinkActivated = &DeepLinkActivated;
    invokers.sendReapplyDrivenProperties = &SendReapplyDrivenProperties;
    invokers.invokeCompletionEvent = &InvokeCompletionEvent;
    invokers.sceneLoaded = &SceneLoaded;
    invokers.sceneUnloaded = &SceneUnloaded;
    invokers.activeSceneChanged = &ActiveSceneChanged;
    invokers.applicationWantsToQuit = &ApplicationWantsToQuit;
    invokers.applicationQuit = &ApplicationQuit;
    invokers.applicationFocusChanged = &ApplicationFocusChanged;
    invokers.applicationLowMemory = &ApplicationLowMemory;
    invokers.applicationBeforeRender = &ApplicationBeforeRender;
    invokers.executeSynchronizationContextTasks = &ExecuteSynchronizationContextTasks;
    invokers.recreateDisplayList = &RecreateDisplayList;
    invokers.fireDisplaysUpdated = &FireDisplaysUpdated;
    SetCoreScriptMethodInvokers(invokers);
    BatchRendererGroup::SetScriptCullingFunc(&PerformScriptBatchCulling);
}

void RemoveCoreScriptMethodInvokers()
{
    SetCoreScriptMethodInvokers(CoreScriptMethodInvokers{});
    BatchRendererGroup::SetScriptCullingFunc(nullptr);
}

#pragma once
// Core script methods that engine code below the scripting host invokes. The host installs an
// invoker for each here while its core scripting classes table exists (CoreScriptMethodCalls.h);
// without one, invoking does nothing and reports false.
//
//   if (GetManagerFromContext(ManagerContext::kManagedCodeManager) != nullptr)
//       InvokeDeepLinkActivated(url);
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptMethodInvokers
{
    // Runs the static script method "InvokeDeepLinkActivated" with the URL as its one string
    // argument; script exceptions are handled by the invocation.
    void (*deepLinkActivated)(const core::string& url);
    // Runs the script method "SendReapplyDrivenProperties" of the script class RectTransform
    // with the rect transform's script object as its one argument.
    void (*sendReapplyDrivenProperties)(ScriptingObjectPtr rectTransform);
    // Runs the script method "InvokeCompletionEvent" (no arguments) of a script "AsyncOperation"
    // object; script exceptions are handled by the invocation.
    void (*invokeCompletionEvent)(ScriptingObjectPtr asyncOperation);
    // Run the static methods "Internal_SceneLoaded" (scene handle, load mode),
    // "Internal_SceneUnloaded" (scene handle) and "Internal_ActiveSceneChanged" (previous scene
    // handle or 0, new scene handle) of the script class SceneManager of the namespace
    // "TevraEngine.SceneManagement".
    void (*sceneLoaded)(int32_t sceneHandle, int32_t loadMode);
    void (*sceneUnloaded)(int32_t sceneHandle);
    void (*activeSceneChanged)(int32_t previousSceneHandle, int32_t newSceneHandle);
    // Runs the static script method "InvokeOnBeforeRender" of the script class Application (no
    // arguments): the scripts' callbacks ahead of the frame's rendering.
    void (*beforeRender)();
};

void SetCoreScriptMethodInvokers(const CoreScriptMethodInvokers& invokers);
const CoreScriptMethodInvokers& GetCoreScriptMethodInvokers();

// Invokes "InvokeDeepLinkActivated" with a copy of the URL. False when no invoker is installed.
bool InvokeDeepLinkActivated(const core::string& url);
// Invokes "SendReapplyDrivenProperties" for the rect transform's script object. False when no
// invoker is installed.
bool InvokeSendReapplyDrivenProperties(ScriptingObjectPtr rectTransform);
// Invokes "InvokeCompletionEvent" on the script "AsyncOperation" object. False when no invoker
// is installed.
bool InvokeAsyncOperationCompletionEvent(ScriptingObjectPtr asyncOperation);
// The scene events; each false when no invoker is installed.
bool InvokeSceneLoaded(int32_t sceneHandle, int32_t loadMode);
bool InvokeSceneUnloaded(int32_t sceneHandle);
bool InvokeActiveSceneChanged(int32_t previousSceneHandle, int32_t newSceneHandle);
// Invokes "InvokeOnBeforeRender". False when no invoker is installed.
bool InvokeBeforeRender();

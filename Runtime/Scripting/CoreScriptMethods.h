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
    // The static methods of the script class Application that the player calls: whether the
    // scripts let a quit that is not forced go ahead ("Internal_ApplicationWantsToQuit"), the quit
    // itself ("Internal_ApplicationQuit"), a focus change ("InvokeFocusChanged" with the focus),
    // low memory ("CallLowMemory") and the frame about to render ("InvokeOnBeforeRender").
    bool (*applicationWantsToQuit)();
    void (*applicationQuit)();
    void (*applicationFocusChanged)(bool focused);
    void (*applicationLowMemory)();
    void (*applicationBeforeRender)();
    // The static method "ExecuteTasks" of the script class TevraSynchronizationContext: the work
    // posted to the main thread's synchronization context.
    void (*executeSynchronizationContextTasks)();
    // The static methods of the script class Display: "RecreateDisplayList" with an array of
    // the shell's display handles (pointer-sized values), and "FireDisplaysUpdated".
    void (*recreateDisplayList)(const void* const* displays, int32_t count);
    void (*fireDisplaysUpdated)();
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
// The player's calls into Application and the synchronization context; each false when no
// invoker is installed. outAllowed receives the scripts' answer (true without an invoker).
bool InvokeApplicationWantsToQuit(bool& outAllowed);
bool InvokeApplicationQuit();
bool InvokeApplicationFocusChanged(bool focused);
bool InvokeApplicationLowMemory();
bool InvokeApplicationBeforeRender();
bool InvokeExecuteSynchronizationContextTasks();
bool InvokeRecreateDisplayList(const void* const* displays, int32_t count);
bool InvokeFireDisplaysUpdated();

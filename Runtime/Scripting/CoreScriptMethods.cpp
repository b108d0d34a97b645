#include "Runtime/Scripting/CoreScriptMethods.h"

namespace
{
CoreScriptMethodInvokers s_Invokers = {};
}

void SetCoreScriptMethodInvokers(const CoreScriptMethodInvokers& invokers)
{
    s_Invokers = invokers;
}

const CoreScriptMethodInvokers& GetCoreScriptMethodInvokers()
{
    return s_Invokers;
}

bool InvokeDeepLinkActivated(const core::string& url)
{
    if (s_Invokers.deepLinkActivated == nullptr)
        return false;
    // The script side gets its own copy: the caller's string may change while the script runs.
    const core::string argument(url, kMemString);
    s_Invokers.deepLinkActivated(argument);
    return true;
}

bool InvokeSendReapplyDrivenProperties(ScriptingObjectPtr rectTransform)
{
    if (s_Invokers.sendReapplyDrivenProperties == nullptr)
        return false;
    s_Invokers.sendReapplyDrivenProperties(rectTransform);
    return true;
}

bool InvokeAsyncOperationCompletionEvent(ScriptingObjectPtr asyncOperation)
{
    if (s_Invokers.invokeCompletionEvent == nullptr)
        return false;
    s_Invokers.invokeCompletionEvent(asyncOperation);
    return true;
}

bool InvokeSceneLoaded(int32_t sceneHandle, int32_t loadMode)
{
    if (s_Invokers.sceneLoaded == nullptr)
        return false;
    s_Invokers.sceneLoaded(sceneHandle, loadMode);
    return true;
}

bool InvokeSceneUnloaded(int32_t sceneHandle)
{
    if (s_Invokers.sceneUnloaded == nullptr)
        return false;
    s_Invokers.sceneUnloaded(sceneHandle);
    return true;
}

bool InvokeActiveSceneChanged(int32_t previousSceneHandle, int32_t newSceneHandle)
{
    if (s_Invokers.activeSceneChanged == nullptr)
        return false;
    s_Invokers.activeSceneChanged(previousSceneHandle, newSceneHandle);
    return true;
}

bool InvokeBeforeRender()
{
    if (s_Invokers.beforeRender == nullptr)
        return false;
    s_Invokers.beforeRender();
    return true;
}

#include "Runtime/Scripting/CoreScriptMethods.h"

namespace
{
CoreScriptMethodInvokers s_Invokers = {nullptr, nullptr, nullptr};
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

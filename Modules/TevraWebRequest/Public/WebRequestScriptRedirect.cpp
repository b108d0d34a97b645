/*
 * Resolves redirect locations through a captured script method, falling back to the native
 * resolver while either that method or the scripting domain is absent. Capture publishes the
 * method pointer in an atomic and forget clears it, so a resolving thread needs no lock to read
 * it. Both routes give their answer through the same target string.
 */
#include "Modules/TevraWebRequest/Public/WebRequestScriptRedirect.h"
#include <atomic>
#include "Modules/TevraWebRequest/Public/WebRequestRedirect.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Scripting/TevraWebRequestScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Shared between the thread that captures or forgets and the threads that resolve. The release
// stores pair with the acquire load in the resolver.
std::atomic<ScriptingMethodPtr> s_WebRequestRedirectToMethod{nullptr};
} // namespace

void CaptureWebRequestRedirectMethod()
{
    s_WebRequestRedirectToMethod.store(GetTevraWebRequestScriptingClasses().webRequestUtilsRedirectTo,
                                       std::memory_order_release);
}

void ForgetWebRequestRedirectMethod()
{
    s_WebRequestRedirectToMethod.store(nullptr, std::memory_order_release);
}

bool ResolveWebRequestRedirectInScripts(const core::string& url, const core::string& location, core::string& target)
{
    // Loaded once into a local, so the null check and the invocation use the same pointer even if
    // the global is cleared in between.
    ScriptingMethodPtr method = s_WebRequestRedirectToMethod.load(std::memory_order_acquire);
    ScriptingDomainPtr domain = Scripting::GetDomain();
    if (method == nullptr || domain == nullptr)
        return ResolveWebRequestRedirect(url, location, target);
    // Declared before the invocation so that the thread is attached first and detached last,
    // locals being destroyed in reverse order.
    ScriptingThreadAttachScope attach(domain);
    ScriptingInvocation invocation(method);
    invocation.logException = false; // logged below, with what failed
    invocation.AddString(url);
    invocation.AddString(location);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != SCRIPTING_NULL)
    {
        Scripting::LogException(exception, 0, "TevraWebRequest redirect failed: ");
        // Clearing removes whatever the caller had in the string. The result is still true, and
        // the native resolver is not tried after a script failure.
        target.clear();
        return true;
    }
    target = Scripting::ScriptingStringToCoreString(static_cast<ScriptingStringPtr>(result));
    return true;
}

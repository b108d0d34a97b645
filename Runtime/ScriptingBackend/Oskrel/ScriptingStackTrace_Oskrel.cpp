// The log's script stack-trace provider: the stack of script frames of the logging thread, as
// the class library's StackTraceUtility.ExtractStackTrace writes it.
#include <cstdio>
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace Scripting
{
namespace
{
// Script code run for the stack trace may log; its entries get no stack trace of their own
// instead of asking for one again.
thread_local bool t_InStackTraceCallback = false;

struct StackTraceCallbackScope
{
    StackTraceCallbackScope() { t_InStackTraceCallback = true; }
    ~StackTraceCallbackScope() { t_InStackTraceCallback = false; }
    StackTraceCallbackScope(const StackTraceCallbackScope&) = delete;
    StackTraceCallbackScope& operator=(const StackTraceCallbackScope&) = delete;
};
} // namespace

void LogStackTraceCallback(const core::string&, core::string& processedStackTrace, core::string& stackTrace,
                           core::string& file, int32_t* line, int32_t*, int32_t mode, int32_t)
{
    if ((mode & kLogModeDontExtractStacktrace) != 0 || !IsThreadAttached() || t_InStackTraceCallback)
        return;
    StackTraceCallbackScope scope;
    // The utility lives in the core module. Looked up by name on each request rather than read
    // from the core class table: the table logs while it is built, and this runs for those entries.
    ScriptingClassPtr klass = GetClassFromName("TevraEngine.CoreModule.dll", "TevraEngine", "StackTraceUtility");
    ScriptingMethodPtr extract = klass != nullptr ? FindMethod(klass, "ExtractStackTrace", 0, 0) : nullptr;
    if (extract == nullptr)
        return;
    ScriptingExceptionPtr raised = SCRIPTING_NULL;
    ScriptingObjectPtr result = InvokeMethod(extract, nullptr, nullptr, &raised);
    if (raised != nullptr)
    {
        ConsolePrintf("Failed to extract oskrel stacktrace from Log message\n");
        return;
    }
    core::string trace = ScriptingStringToCoreString(ScriptingStringPtr(static_cast<osk::String*>(result.Get())));
    if (trace.empty())
        return;
    if ((mode & kLogModeFromScript) == 0)
    {
        char suffix[64];
        snprintf(suffix, sizeof(suffix), " line %d]", line != nullptr ? *line : 0);
        trace += "\n[";
        trace += file;
        trace += suffix;
    }
    stackTrace = trace;
    PostprocessStacktrace(trace.c_str(), processedStackTrace);
}
} // namespace Scripting

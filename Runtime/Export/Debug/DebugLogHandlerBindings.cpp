/*
 * Turns script log calls into engine log entries. A message is converted to UTF-8, given a fixed
 * script-side source position and dispatched from here, while an exception goes to the scripting
 * layer's own logging function. Both pass their context object through the same helper, which
 * reduces it to an instance ID.
 */
#include "Runtime/Export/Debug/DebugLogHandlerBindings.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Where script log entries say they come from: the script-side log call.
constexpr const char* kScriptLogFile = "Runtime/Export/Debug/Debug.bindings";
constexpr int32_t kScriptLogLine = 35;

// The result 0 means that the entry names no object; the wrapper is looked into only after both
// tests have passed.
int32_t ContextInstanceID(osk::Object* context)
{
    if (context == nullptr || !Thread::IsMainThread())
        return 0;
    return Scripting::GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr(context));
}
} // namespace

void DebugLogHandler_Internal_Log(int32_t logType, int32_t logOption, osk::String* message, osk::Object* context)
{
    if (message == nullptr)
        osk::RaiseArgumentNullException("message");
    // The entry stores only the pointer from c_str, so this string has to live until
    // DispatchLogEntry has returned.
    const std::string text = osk::ToUtf8(message);
    LogEntryData entry;
    entry.message = text.c_str();
    entry.file = kScriptLogFile;
    entry.line = kScriptLogLine;
    entry.column = -1;
    entry.mode = LogTypeToModeBits(logType, logOption) | kLogModeFromScript;
    entry.instanceID = ContextInstanceID(context);
    entry.forward = true;
    DispatchLogEntry(entry);
}

void DebugLogHandler_Internal_LogException(osk::Object* exception, osk::Object* context)
{
    Scripting::LogExceptionDirect(ScriptingExceptionPtr(exception), ContextInstanceID(context), nullptr, true);
}

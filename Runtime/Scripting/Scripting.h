#pragma once
// Script exceptions made and raised by native code that serves scripts, and the logging of
// exceptions that escape into engine code, with their stack traces cleaned up for the log.
//
//   if (transform == nullptr)
//       Scripting::RaiseNullReferenceException();
//   Scripting::RaiseArgumentException("Index %d is out of range", index);
//
// Formatted messages are cut to 5119 characters. Raising never returns: it throws the runtime's
// exception into the calling script code.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Scripting
{
inline constexpr int kExceptionMessageBufferSize = 5120;

ScriptingExceptionPtr CreateException(const char* namespaze, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
ScriptingExceptionPtr CreateArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNullReferenceException();
ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName);
ScriptingExceptionPtr CreateTevraException(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void RaiseException(ScriptingExceptionPtr exception);
[[noreturn]] void RaiseSystemException(const char* className, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void RaiseNullReferenceException();
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseTevraException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The pointer unchanged; null raises a NullReferenceException with the message "(null)".
void* RaiseIfNull(void* pointer);

// The texts of an exception, as the class library's stack-trace utility gives them.
struct ScriptingExceptionText
{
    core::string message;
    core::string processedStackTrace;
    core::string stackTrace;
    core::string sourceFile;
    int32_t line = -1;
    int32_t column = -1;
};

// Logs an exception that escaped into engine code: a script-side log handler gets it first
// (Debug.CallOverridenDebugHandler); when none takes it, LogExceptionDirect. instanceID names the
// context object (0 for none); message, when not null, is put before the exception's message.
void LogException(ScriptingExceptionPtr exception, int32_t instanceID, const char* message = nullptr,
                  bool forwardToLogCallbacks = true);
// The engine's own log entry for an exception (mode bits 0x420100), without the script handler.
void LogExceptionDirect(ScriptingExceptionPtr exception, int32_t instanceID, const char* message = nullptr,
                        bool forwardToLogCallbacks = true);
void ExtractExceptionText(ScriptingExceptionPtr exception, ScriptingExceptionText& text);

// The log system's provider of script stack traces for entries logged while script code runs
// (installed when the scripting manager loads).
// Matches StackTraceCallback (Runtime/Logging/LogSystem.h).
void LogStackTraceCallback(const core::string& message, core::string& processedStackTrace, core::string& stackTrace,
                           core::string& file, int32_t* line, int32_t* column, int32_t mode, int32_t instanceID);
// Cleans a raw stack trace for the log: engine and system frames folded, addresses, wrapper
// frames and the project folder removed, "in file:line" written as "(at file:line)".
void PostprocessStacktrace(const char* stackTrace, core::string& output);
bool IsSystemStacktraceLine(const char* line);
// "Unsupported enum type '%s' used for field '%s' in class '%s'".
core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field);
} // namespace Scripting

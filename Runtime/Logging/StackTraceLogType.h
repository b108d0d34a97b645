#pragma once
// Per-log-type stack-trace settings. Two tables indexed by LogType: the mode requested on the
// command line (-1 until set) and the effective mode the log uses. A requested mode wins over
// the defaults that project settings apply later (SetDefaultStackTraceLogType).
#include <cstdint>
#include "Runtime/Logging/LogAssert.h"

enum StackTraceLogType : int32_t
{
    kStackTraceLogTypeNotSet = -1,
    kStackTraceLogTypeNone = 0,
    kStackTraceLogTypeScriptOnly = 1,
    kStackTraceLogTypeFull = 2,
    kStackTraceLogTypeCount = 3,
};

// requested[type] = mode; when mode is not -1, effective[type] = mode too. Out-of-range types
// or modes are refused with an error.
void SetStackTraceLogType(LogType type, StackTraceLogType mode);
void SetAllStackTraceLogTypes(StackTraceLogType mode);
// effective[type] = requested[type] when set, otherwise mode.
void SetDefaultStackTraceLogType(LogType type, StackTraceLogType mode);

StackTraceLogType GetStackTraceLogType(LogType type);
StackTraceLogType GetRequestedStackTraceLogType(LogType type);
// Back to the start-up state: nothing requested, ScriptOnly for every type but Log (None).
void ResetStackTraceLogTypes();

// "Error", "Assert", "Warning", "Log", "Exception", "Debug"; null out of range.
const char* GetLogTypeName(LogType type);
// "None", "ScriptOnly", "Full"; null out of range.
const char* GetStackTraceLogTypeName(StackTraceLogType mode);

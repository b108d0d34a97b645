#pragma once
// The log dispatch's classification, stack-trace provider and listener hook-up. Entries are
// created with the helpers of LogAssert.h and dispatched with DispatchLogEntry.
//
// Listeners: GlobalCallbacks::Get().logMessage receives (entry, log type, on main thread) for
// every forwarded entry that is not itself raised from inside a listener.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Logging/LogAssert.h"

// The type tests run in this order: Exception (0x20000), Error (0x951), Assert (0x200002),
// Warning (0x1280), else Log.
LogType GetLogTypeFromMode(int32_t mode);

// Mode bits for a log type given from script code (any other value counts as Assert); bit 0 of
// the script-side options adds "no stack trace" (0x40000).
int32_t LogTypeToModeBits(int32_t logType, int32_t options = 0);

// Fills the stripped and full script stack traces of an entry; may replace file, line, column.
typedef void (*StackTraceCallback)(const core::string& message, core::string& strippedStackTrace,
                                   core::string& stackTrace, core::string& file, int32_t* line, int32_t* column,
                                   int32_t mode, int32_t instanceID);
void SetStackTraceCallback(StackTraceCallback callback);
StackTraceCallback GetStackTraceCallback();

// Offers the entry to the listeners and prints it as it is (DispatchLogEntry fills the stack
// traces first). Entries raised two levels deep inside listeners or hooks are dropped.
void PrintLogEntry(const LogEntryData& entry);

// Engine shutdown: after the shutdown callbacks the log forgets its listeners.
void CleanupLogListeners();

// The text stack trace of the "Full" setting: there is no native stack walking on this platform.
inline constexpr const char* kStackTraceNotSupported = "Stacktrace is not supported on this platform.";

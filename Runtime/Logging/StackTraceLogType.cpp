/*
 * Holds two tables of atomics indexed by log type: what was explicitly requested and what the log
 * actually uses. Explicit settings write both, later defaults write only the effective table and
 * yield to a request, and the getters read one slot without locking.
 */
#include "Runtime/Logging/StackTraceLogType.h"
#include <atomic>

namespace
{
// Written during start-up, read by every thread that logs; relaxed atomics keep the reads
// lock-free and well-defined.
std::atomic<int32_t> s_Requested[kLogTypeCount] = {-1, -1, -1, -1, -1, -1};
// ResetStackTraceLogTypes repeats these values in its own table; the two must stay equal for a
// reset to restore the start-up state.
std::atomic<int32_t> s_Effective[kLogTypeCount] = {1, 1, 1, 0, 1, 1};

// Indexed by the enum value, so the order must follow the numbering of LogType.
const char* const kLogTypeNames[kLogTypeCount] = {"Error", "Assert", "Warning", "Log", "Exception", "Debug"};
const char* const kStackTraceLogTypeNames[kStackTraceLogTypeCount] = {"None", "ScriptOnly", "Full"};

// Both bounds matter, because callers cast plain integers to the enum and the value is then used
// as an array index.
inline bool IsValidType(LogType type)
{
    return type >= 0 && type < kLogTypeCount;
}

inline bool IsValidMode(StackTraceLogType mode)
{
    return mode >= kStackTraceLogTypeNotSet && mode < kStackTraceLogTypeCount;
}
} // namespace

void SetStackTraceLogType(LogType type, StackTraceLogType mode)
{
    FAIL_IF(!IsValidType(type), "Invalid log type %d for a stack trace setting", static_cast<int>(type));
    FAIL_IF(!IsValidMode(mode), "Invalid stack trace log type %d", static_cast<int>(mode));
    s_Requested[type].store(mode, std::memory_order_relaxed);
    // Passing NotSet withdraws the request but leaves the effective mode as it was until the next
    // default is applied.
    if (mode != kStackTraceLogTypeNotSet)
        s_Effective[type].store(mode, std::memory_order_relaxed);
}

void SetAllStackTraceLogTypes(StackTraceLogType mode)
{
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(static_cast<LogType>(type), mode);
}

void SetDefaultStackTraceLogType(LogType type, StackTraceLogType mode)
{
    FAIL_IF(!IsValidType(type), "Invalid log type %d for a stack trace setting", static_cast<int>(type));
    FAIL_IF(!IsValidMode(mode) || mode == kStackTraceLogTypeNotSet, "Invalid stack trace log type %d",
            static_cast<int>(mode));
    // With Full requested, a default of None leaves Full in effect. With nothing requested the
    // latest default wins, and it is not recorded as a request.
    const int32_t requested = s_Requested[type].load(std::memory_order_relaxed);
    s_Effective[type].store(requested != kStackTraceLogTypeNotSet ? requested : mode, std::memory_order_relaxed);
}

StackTraceLogType GetStackTraceLogType(LogType type)
{
    if (!IsValidType(type))
        return kStackTraceLogTypeNone;
    return static_cast<StackTraceLogType>(s_Effective[type].load(std::memory_order_relaxed));
}

StackTraceLogType GetRequestedStackTraceLogType(LogType type)
{
    if (!IsValidType(type))
        return kStackTraceLogTypeNotSet;
    return static_cast<StackTraceLogType>(s_Requested[type].load(std::memory_order_relaxed));
}

void ResetStackTraceLogTypes()
{
    static const int32_t kInitialEffective[kLogTypeCount] = {1, 1, 1, 0, 1, 1};
    for (int type = 0; type < kLogTypeCount; ++type)
    {
        s_Requested[type].store(kStackTraceLogTypeNotSet, std::memory_order_relaxed);
        s_Effective[type].store(kInitialEffective[type], std::memory_order_relaxed);
    }
}

const char* GetLogTypeName(LogType type)
{
    return IsValidType(type) ? kLogTypeNames[type] : nullptr;
}

const char* GetStackTraceLogTypeName(StackTraceLogType mode)
{
    // NotSet is -1 and has no name, so it gives null like any out-of-range value.
    return mode >= 0 && mode < kStackTraceLogTypeCount ? kStackTraceLogTypeNames[mode] : nullptr;
}

#pragma once
// The one log dispatch every error, warning, assertion and message goes through, and the
// one-line guard helpers that readers and other refusing code use.
#include <cstdint>

struct LogEntryData
{
    const char* message = "";
    const char* secondText = "";         // passed empty everywhere; not read by the dispatch
    const char* strippedStackTrace = ""; // filled by the dispatch
    const char* stackTrace = "";         // filled by the dispatch
    const char* file = "";
    int32_t line = 0;
    int32_t column = -1;
    int32_t mode = 0;
    int32_t instanceID = 0;
    int64_t identifier = 0;
    int64_t reserved = 0;
    bool forward = true;
};

// Mode bits the engine's own sites use.
enum LogModes : int32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeFatalError = 0x11,
    kLogModeScriptingError = 0x100,
    kLogModeWarning = 0x200,
    kLogModeScriptingLog = 0x400,
    kLogModeFromScript = 0x4000,
    kLogModeException = 0x20000,
    kLogModeDontExtractStacktrace = 0x40000,
    kLogModeWarningNoStacktrace = 0x40200,
    kLogModeAssertFromScript = 0x200000,
    kLogModeHasStacktrace = 0x400000,
};

// Log types an entry is classified into (indexes of the stack-trace settings tables).
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeDebug = 5, // present in the settings tables only; no entry is classified as Debug
    kLogTypeCount = 6,
};

void DispatchLogEntry(const LogEntryData& entry);

// Dispatches a plain message with a call site.
void DebugStringToFile(const char* message, const char* file, int line, int32_t mode, int32_t instanceID = 0);

// printf-style variant used by the macros below.
void DebugStringToFileFormat(const char* file, int line, int32_t mode, int32_t instanceID, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

#define TEVRA_LOG_MODE(mode, ...) DebugStringToFileFormat(__FILE__, __LINE__, (mode), 0, __VA_ARGS__)
#define TEVRA_LOG_ERROR(...) TEVRA_LOG_MODE(kLogModeError, __VA_ARGS__)
#define TEVRA_LOG_ERROR_OBJECT(instanceID, ...) \
    DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, (instanceID), __VA_ARGS__)
#define TEVRA_LOG_WARNING(...) TEVRA_LOG_MODE(kLogModeWarning, __VA_ARGS__)
#define TEVRA_LOG_WARNING_OBJECT(instanceID, ...) \
    DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, (instanceID), __VA_ARGS__)
#define TEVRA_LOG(...) TEVRA_LOG_MODE(kLogModeLog, __VA_ARGS__)
#define TEVRA_LOG_FATAL(...) TEVRA_LOG_MODE(kLogModeFatalError, __VA_ARGS__)

#define TEVRA_UNLIKELY(x) __builtin_expect(!!(x), 0)

// Guard helpers: test a condition, log an error with the call site, return the refusal.
//   FAIL_IF(size > remaining, "Truncated block: %zu bytes needed", size);
//   FAIL_IF_V(count > kMax, false, "Too many entries (%u)", count);
#define FAIL_IF(cond, ...) \
    do \
    { \
        if (TEVRA_UNLIKELY(cond)) \
        { \
            TEVRA_LOG_ERROR(__VA_ARGS__); \
            return; \
        } \
    } while (0)
#define FAIL_IF_V(cond, retval, ...) \
    do \
    { \
        if (TEVRA_UNLIKELY(cond)) \
        { \
            TEVRA_LOG_ERROR(__VA_ARGS__); \
            return (retval); \
        } \
    } while (0)
// The same for refusals that name the object they concern.
#define FAIL_IF_OBJECT_V(cond, instanceID, retval, ...) \
    do \
    { \
        if (TEVRA_UNLIKELY(cond)) \
        { \
            TEVRA_LOG_ERROR_OBJECT((instanceID), __VA_ARGS__); \
            return (retval); \
        } \
    } while (0)
#define WARN_IF(cond, ...) \
    do \
    { \
        if (TEVRA_UNLIKELY(cond)) \
        { \
            TEVRA_LOG_WARNING(__VA_ARGS__); \
        } \
    } while (0)

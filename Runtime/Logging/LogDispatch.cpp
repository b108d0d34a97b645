/*
 * Turns a log call into console text. The DebugStringToFile functions build a LogEntryData,
 * DispatchLogEntry settles its stack traces from the per-type setting, and PrintLogEntry offers it
 * to the listeners and then prints it. The entry's mode bits decide its log type, its console
 * output type, the short or long form and whether the process traps afterwards. A thread-local
 * depth counter bounds logging from inside listeners and print hooks.
 */
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
enum : int32_t
{
    kModeMaskException = 0x20000,
    kModeMaskError = 0x951,
    kModeMaskAssert = 0x200002,
    kModeMaskWarning = 0x1280,
    kModeMaskAlwaysLongForm = 0x300,
    kModeMaskOutputLog = 0x404,
    kModeMaskOutputWarning = 0x280,
    kModeMaskOutputAssert = 0x200002,
};

// Entries raised at this depth or deeper (a log from a hook of a log from a listener) are
// dropped, so a listener that logs cannot recurse without end.
const int kMaxLogDepth = 2;

// Per thread, so a log on one thread does not use up the nesting depth of another.
thread_local int t_LogDepth = 0;

std::atomic<StackTraceCallback> s_StackTraceCallback{nullptr};

// The destructor undoes the count on every way out of PrintLogEntry, the early return for dropped
// entries included. The outermost entry sees depth 1.
struct LogDepthScope
{
    LogDepthScope() { depth = ++t_LogDepth; }
    ~LogDepthScope() { --t_LogDepth; }
    int depth;
};

inline const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Chosen apart from the log type, with its own masks and order: 0x202 has the type Assert but
// prints as Warning, and mode 0 has the type Log but falls through to the Error output.
int OutputTypeFromMode(int32_t mode)
{
    if (mode & kModeMaskOutputLog)
        return kConsoleOutputLog;
    if (mode & kModeMaskOutputWarning)
        return kConsoleOutputWarning;
    if (mode & kModeMaskOutputAssert)
        return kConsoleOutputAssert;
    return kConsoleOutputError;
}

bool UsesLongForm(int32_t mode, LogType type)
{
    // With extraction switched off the per-type setting no longer counts: 0x40200 stays long
    // because of 0x200, while 0x40001 is short even under Full.
    if (mode & kLogModeDontExtractStacktrace)
        return (mode & kModeMaskAlwaysLongForm) != 0;
    return GetStackTraceLogType(type) != kStackTraceLogTypeNone || (mode & kModeMaskAlwaysLongForm) != 0;
}
} // namespace

LogType GetLogTypeFromMode(int32_t mode)
{
    if (mode & kModeMaskException)
        return kLogTypeException;
    if (mode & kModeMaskError)
        return kLogTypeError;
    if (mode & kModeMaskAssert)
        return kLogTypeAssert;
    if (mode & kModeMaskWarning)
        return kLogTypeWarning;
    return kLogTypeLog;
}

// GetLogTypeFromMode maps each of these bits back to the type it came from, so the masks and this
// table must change together.
int32_t LogTypeToModeBits(int32_t logType, int32_t options)
{
    int32_t mode;
    switch (logType)
    {
        case kLogTypeError: mode = 0x100; break;
        case kLogTypeAssert: mode = 0x200000; break;
        case kLogTypeWarning: mode = 0x200; break;
        case kLogTypeLog: mode = 0x400; break;
        case kLogTypeException: mode = 0x20000; break;
        default: mode = 0x200000; break;
    }
    if (options & 1)
        mode |= kLogModeDontExtractStacktrace;
    return mode;
}

void SetStackTraceCallback(StackTraceCallback callback)
{
    // Release here pairs with the acquire load, so whatever was written before the callback was
    // set is visible to a thread that picks it up.
    s_StackTraceCallback.store(callback, std::memory_order_release);
}

StackTraceCallback GetStackTraceCallback()
{
    return s_StackTraceCallback.load(std::memory_order_acquire);
}

void CleanupLogListeners()
{
    GlobalCallbacks::Get().logMessage.Clear();
}

void PrintLogEntry(const LogEntryData& entry)
{
    LogDepthScope scope;
    if (scope.depth > kMaxLogDepth)
        return;

    const int32_t mode = entry.mode;
    const LogType type = GetLogTypeFromMode(mode);
    // Listeners run before the print, so text they log comes out ahead of this entry's own.
    if (scope.depth == 1 && entry.forward)
        GlobalCallbacks::Get().logMessage.Invoke(entry, type, Thread::IsMainThread());

    const int outputType = OutputTypeFromMode(mode);
    const char* message = OrEmpty(entry.message);
    if (UsesLongForm(mode, type))
    {
        core::string text(message, kMemTempAlloc);
        if (entry.stackTrace != nullptr)
        {
            text.append("\n", 1);
            text.append(entry.stackTrace);
        }
        // A non-null but empty trace still counts as multi-line: DispatchLogEntry fills in "", so
        // "msg" prints as "msg\n \n(Filename: ...".
        const bool multiLine = entry.stackTrace != nullptr || text.find('\n') != core::string::npos;
        ConsolePrintfWithType(outputType, "%s %s(Filename: %s Line: %i)%s", text.c_str(), multiLine ? "\n" : "",
                              OrEmpty(entry.file), static_cast<int>(entry.line), multiLine ? "\n\n" : "\n");
    }
    else
    {
        ConsolePrintfWithType(outputType, "%s\n", message);
    }

    // Comes last, so the text has been handed to the console before the signal is raised.
    if (mode & kLogModeFatal)
        raise(SIGTRAP);
}

void DispatchLogEntry(const LogEntryData& entry)
{
    const int32_t mode = entry.mode;
    const LogType type = GetLogTypeFromMode(mode);
    const StackTraceLogType setting =
        (mode & kLogModeDontExtractStacktrace) ? kStackTraceLogTypeNone : GetStackTraceLogType(type);
    // Under the setting None even an entry with its own trace goes on below, where empty traces
    // replace it.
    if ((mode & kLogModeHasStacktrace) && setting != kStackTraceLogTypeNone)
    {
        PrintLogEntry(entry);
        return;
    }

    LogEntryData copy = entry;
    // The copy holds raw pointers into these strings, so they must live until PrintLogEntry
    // returns.
    core::string stackTrace(kMemTempAlloc);
    core::string strippedStackTrace(kMemTempAlloc);
    core::string file(kMemTempAlloc);
    switch (setting)
    {
        case kStackTraceLogTypeFull:
            stackTrace.assign(kStackTraceNotSupported);
            strippedStackTrace.assign(stackTrace.c_str(), stackTrace.size());
            break;
        case kStackTraceLogTypeScriptOnly:
            if (StackTraceCallback callback = GetStackTraceCallback())
            {
                file.assign(OrEmpty(entry.file));
                const core::string message(OrEmpty(entry.message), kMemTempAlloc);
                callback(message, strippedStackTrace, stackTrace, file, &copy.line, &copy.column, mode,
                         entry.instanceID);
                // Taken only after the callback, which may have changed the string and moved its
                // buffer. Line and column were written straight into the copy, leaving the
                // caller's entry untouched.
                copy.file = file.c_str();
            }
            break;
        default: break;
    }
    copy.stackTrace = stackTrace.c_str();
    copy.strippedStackTrace = strippedStackTrace.c_str();
    PrintLogEntry(copy);
}

void DebugStringToFile(const char* message, const char* file, int line, int32_t mode, int32_t instanceID)
{
    LogEntryData entry;
    entry.message = OrEmpty(message);
    entry.file = OrEmpty(file);
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    DispatchLogEntry(entry);
}

void DebugStringToFileFormat(const char* file, int line, int32_t mode, int32_t instanceID, const char* format, ...)
{
    char stackBuffer[1024];
    va_list args;
    va_start(args, format);
    va_list measureArgs;
    // vsnprintf uses up the list it is given, so measuring works on a copy and args stays fresh
    // for the second pass.
    va_copy(measureArgs, args);
    const int length = vsnprintf(stackBuffer, sizeof(stackBuffer), OrEmpty(format), measureArgs);
    va_end(measureArgs);

    char* message = stackBuffer;
    if (length < 0)
    {
        stackBuffer[0] = '\0';
    }
    else if (static_cast<size_t>(length) >= sizeof(stackBuffer))
    {
        // Long messages are printed whole; when even that memory is missing, the cut text is
        // better than none.
        char* heap = static_cast<char*>(TEVRA_MALLOC_NULL(kMemTempAlloc, static_cast<size_t>(length) + 1));
        if (heap != nullptr)
        {
            // A null format measured as length 0 and cannot get here. The returned length excludes
            // the terminator: 1023 characters fit the stack buffer, 1024 need this block.
            vsnprintf(heap, static_cast<size_t>(length) + 1, format, args);
            message = heap;
        }
    }
    va_end(args);

    DebugStringToFile(message, file, line, mode, instanceID);
    if (message != stackBuffer)
        TEVRA_FREE(kMemTempAlloc, message);
}

// Temporary stand-in for the log dispatch: prints the short form to standard output and traps
// on fatal entries. The real dispatch (types, stack-trace settings, listeners, long form)
// replaces this file.
#include "Runtime/Logging/LogAssert.h"
#include <csignal>
#include <cstdarg>
#include <cstdio>

void DispatchLogEntry(const LogEntryData& entry)
{
    printf("%s\n", entry.message);
    fflush(stdout);
    if (entry.mode & kLogModeFatal)
        raise(SIGTRAP);
}

void DebugStringToFile(const char* message, const char* file, int line, int32_t mode, int32_t instanceID)
{
    LogEntryData entry;
    entry.message = message;
    entry.file = file;
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    DispatchLogEntry(entry);
}

void DebugStringToFileFormat(const char* file, int line, int32_t mode, int32_t instanceID, const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    DebugStringToFile(buffer, file, line, mode, instanceID);
}

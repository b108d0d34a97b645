#include "Modules/XR/XRLog.h"
#include <cstdarg>
#include <cstdio>
#include "Runtime/Logging/LogAssert.h"

void LogXRMessage(const char* sourceFile, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    LogEntryData entry;
    entry.message = text;
    entry.file = sourceFile;
    entry.line = 0;
    entry.mode = kLogModeWarningNoStacktrace;
    DispatchLogEntry(entry);
}

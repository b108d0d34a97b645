#pragma once
// The console output that all printf-style engine output goes through: an optional hook (the
// platform layer forwards console text to the system log), then standard output.
#include <cstdarg>

// Output types handed to the hook: the log's types for log entries, kConsoleOutputPlain for
// plain engine output.
enum ConsoleOutputType : int
{
    kConsoleOutputError = 0,
    kConsoleOutputAssert = 1,
    kConsoleOutputWarning = 2,
    kConsoleOutputLog = 3,
    kConsoleOutputPlain = 5,
};

// Returns 0 when it consumed the text; anything else lets the text also go to standard output.
typedef int (*ConsolePrintHook)(int outputType, const char* format, va_list args);

void SetConsolePrintHook(ConsolePrintHook hook);
ConsolePrintHook GetConsolePrintHook();

// The hook first (when installed); unless it returned 0, vfprintf to standard output and flush.
void ConsoleVPrintf(int outputType, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
void ConsolePrintfWithType(int outputType, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Plain engine console output (output type 5).
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text (shader sources and the like) in pieces: leading line ends are skipped;
// each piece runs to the next line end but holds at most chunk characters (1023 when chunk is
// -1 or not positive) and is printed with "%s\n"; a run of line ends after a piece is skipped.
void ConsolePrintLong(const char* text, int chunk = -1);

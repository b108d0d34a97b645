#pragma once
// The process's first step, before the engine's pre-initialisation: the handler of exceptions
// nothing caught, the flags of the system versions other shell code tests, and whether a
// debugger traces the process.
//
//   ShellEarlyInit();
//   if (IsOSVersionAtLeast(kOSVersion10_3)) ...
#include <string>

enum ShellOSVersion
{
    kOSVersion8_1,
    kOSVersion8_2,
    kOSVersion8_3,
    kOSVersion9_0,
    kOSVersion9_1,
    kOSVersion10_0,
    kOSVersion10_1,
    kOSVersion10_2,
    kOSVersion10_3,
    kOSVersion11_0,
    kOSVersion11_1,
    kOSVersion11_2,
    kOSVersionCount
};

// Installs the uncaught-exception handler, sets the system-version flags from the device's system
// version and notes whether a debugger is attached; without one, the engine's console lines go
// to the system log (NSLogv) instead of standard output.
void ShellEarlyInit();

// Whether the running system's version is at least the given one (false before ShellEarlyInit).
bool IsOSVersionAtLeast(ShellOSVersion version);
// Sets every flag from a version text, compared numerically ("9.10" is above "9.1").
void SetOSVersionFlags(const std::string& systemVersion);
// Compares two version texts the way a numeric search does: runs of digits by their value, other
// characters one by one. Negative, 0 or positive.
int CompareVersionsNumerically(const std::string& a, const std::string& b);

// True when a debugger traces the process (read at ShellEarlyInit).
bool IsDebuggerAttachedToConsole();
// The tracer's process id in the text of "/proc/<pid>/status"; 0 when there is none.
long TracerPidFromStatus(const std::string& statusText);

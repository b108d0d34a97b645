#pragma once
// Small platform services that engine subsystems call instead of asking the shell themselves:
// the system facts that analytics and the graphics back ends record, the path of a framework
// bundle, and the native end of a script exception that nothing caught.
//
//   if (GetOperatingSystemVersionNumber() >= 130000) ...   // 13.0 or later
//
// Main thread, except where said.
#include "Runtime/Core/CoreString.h"

// The system name and version joined with one blank ("iOS 13.4").
core::string GetOperatingSystemText();
// Major * 10000 + minor * 100 + patch of the system version ("13.4" gives 130400); a missing
// part counts 0. Kept once known; 0 (unknown) is asked again next time.
int GetOperatingSystemVersionNumber();
// Forgets the kept number (tests, and the shell after it changes the device facts).
void ResetOperatingSystemVersionNumber();
// The same number for a version text; 0 when the text does not start with a number.
int ParseOperatingSystemVersion(const char* version);
// Any loaded image of the process has "ARKit" in its path.
bool UsesARFramework();
// The name the system gives the machine's architecture, or "UNKNOWN".
core::string GetProcessorArchitectureName();
// The next power of two at or above the physical memory in MiB, divided by 4.
int GetGraphicsMemoryEstimateMB();
int GraphicsMemoryEstimateForMB(int physicalMemoryMB);

// "<application>/Frameworks/<name>.bundle" when that names an existing entry that is not a
// folder, else the name unchanged.
core::string GetFrameworkBundlePath(const core::string& name);

// The native side of a script exception that nothing caught: on the main thread keeps the
// three texts for the crash report and ends the process at once with a breakpoint trap; on
// another thread nothing happens.
void HandleNativeUnhandledException(const char* name, const char* message, const char* stackTrace);

#pragma once
// The XR module's reports of plug-in misuse: warnings without a stack trace (mode 0x40200),
// naming the module's source file they come from.
//
//   LogXRMessage(kXRStatsSourceFile, "XRStats::RegisterStatDefinition Failed. The name was invalid.");
void LogXRMessage(const char* sourceFile, const char* format, ...) __attribute__((format(printf, 2, 3)));

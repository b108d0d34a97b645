#pragma once
// The start-up pauses that let a developer attach a debugger, each shown at most once per
// process.

// When the boot option "wait-for-native-debugger" is true: shows "You can attach a native
// debugger now if you want" (ShowDebugAlert). True when the alert was shown by this call.
bool WaitForNativeDebugger();
// When the environment variable "TEVRA_GIVE_CHANCE_TO_ATTACH_DEBUGGER" exists (any value) or the
// boot option "wait-for-managed-debugger" is true: shows "You can attach a managed debugger now
// if you want". True when the alert was shown by this call.
bool WaitForManagedDebugger();

// Forgets that the waits were shown (tests).
void ResetDebuggerWaits();

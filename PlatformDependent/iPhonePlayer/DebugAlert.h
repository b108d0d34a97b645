#pragma once
// The alert of the start-up pauses that let a developer attach a debugger.

// How long a debug alert waits, on the main run loop's clock, before it confirms itself: nobody
// taps alerts on this platform.
constexpr double kDebugAlertTimeoutSeconds = 10.0;

typedef void (*DebugAlertIdleCallback)();

// Shows a "Debug" alert with the message and one "Ok" action, then spins the main run loop in
// steps of 0.1 seconds, calling idle (when not null) at every step, until "Ok" is taken: tapped,
// confirmed after kDebugAlertTimeoutSeconds, or as soon as a debugger is attached to the process.
void ShowDebugAlert(const char* message, DebugAlertIdleCallback idle);

// True when a debugger (any tracer) is attached to the process.
bool IsDebuggerAttached();
